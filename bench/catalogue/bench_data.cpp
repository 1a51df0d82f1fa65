/*
 * Fills a data directory with empty recordings and counts those already there, so that a caller
 * can skip the writing when the number fits. Counting goes by MatchesRawPattern from the catalogue
 * code. Writing stops at the first file that fails and hands back its error text.
 */
#include "bench/catalogue/bench_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "session/catalogue.h"

namespace sondrel::bench {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// "20150101" for day 0, then one calendar day further per step.
std::string DateText(std::size_t day) {
    using namespace std::chrono;
    // Day arithmetic on sys_days takes care of month lengths and leap years: day 59 is 31 + 28
    // days after 1 January 2015 and gives "20150301".
    const year_month_day date{sys_days{2015y / January / 1} + days{static_cast<int>(day)}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace

std::size_t CountRawEntries(const std::string& directory) {
    const std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir) return 0;
    std::size_t count = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (MatchesRawPattern(entry->d_name)) ++count;
    }
    return count;
}

std::string WriteDataDirectory(const std::string& dataDirectory, const DataShape& shape) {
    // A directory that exists already is filled up; mkdir makes one level only, so the parent must
    // be there.
    if (mkdir(dataDirectory.c_str(), 0755) != 0 && errno != EEXIST) {
        return "cannot create " + dataDirectory + ": " + std::strerror(errno);
    }
    const int dirFd = open(dataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "cannot open " + dataDirectory + ": " + std::strerror(errno);
    std::string error;
    char category[32];
    for (std::size_t t = 0; t < shape.timeStamps && error.empty(); ++t) {
        const std::string date = DateText(t);
        for (std::size_t c = 0; c < shape.categories; ++c) {
            std::snprintf(category, sizeof category, "SENSOR%02zu", c);
            const std::string name = std::string(category) + "_" + date + ".raw";
            // With neither O_EXCL nor O_TRUNC, a file already there keeps its content, so a partly
            // filled directory can be completed.
            const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) {
                error = "cannot create " + dataDirectory + name + ": " + std::strerror(errno);
                // Leaves the inner loop only; the outer one ends on the error text, and dirFd is
                // still closed.
                break;
            }
            close(fd);
        }
    }
    close(dirFd);
    return error;
}

}  // namespace sondrel::bench
