/*
 * Runs gpsd on a source and turns its JSON report stream into position fixes. The constructor
 * launches the process on a free loopback port; Watch connects there, subscribes and hands the
 * socket to reports_, which ReadUntil fills. ReportedFixes then parses the collected text, using
 * Field to pick values out of each line. Reports() dereferences reports_, so Watch must succeed
 * before it is called.
 */
#include "tests/e2e/gpsd_consumer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/loopback.h"

namespace sondrel::test {

namespace {

constexpr Loopback kIpv4 = kLoopbacks[0];

// The text of `"name":"..."` or the number of `"name":123.4` in one JSON line.
std::optional<std::string> Field(const std::string& line, const std::string& name) {
    // The quotes and colon make the match exact: "lat" finds "lat":51.5 and returns 51.5, but does
    // not match "latitude":51.5.
    const std::string key = "\"" + name + "\":";
    const auto at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + key.size();
    if (line.compare(start, 1, "\"") == 0) {
        const auto end = line.find('"', start + 1);
        if (end == std::string::npos) return std::nullopt;
        return line.substr(start + 1, end - start - 1);
    }
    const auto end = line.find_first_of(",}", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<std::string> GpsdConsumer::Program() {
    // gpsd lives in an sbin folder, which a plain user's PATH may leave out.
    std::string folders = std::getenv("PATH") ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/usr/local/sbin";
    std::istringstream each(folders);
    for (std::string folder; std::getline(each, folder, ':');) {
        // An unset PATH leaves a leading colon, hence an empty first entry; without the skip it
        // would be tried as "/gpsd".
        if (folder.empty()) continue;
        const std::string candidate = folder + "/gpsd";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

GpsdConsumer::GpsdConsumer(const std::string& program, const TempDir& directory,
                           const std::string& source)
    : port_(UnusedPort(kIpv4)),
      // -N foreground, -n open the source now rather than when a client asks, -b never write to
      // the source, -S the report port, -F the control socket.
      process_({program, "-N", "-n", "-b", "-S", std::to_string(port_), "-F",
                (directory.Path() / "gpsd.sock").string(), source},
               {}, directory.Path().string()) {}

bool GpsdConsumer::Watch(std::chrono::milliseconds timeout) {
    UniqueFd client = ConnectWithin(kIpv4, port_, timeout);
    if (!client.Valid()) return false;
    const std::string request = "?WATCH={\"enable\":true,\"json\":true};\n";
    // MSG_NOSIGNAL turns a connection closed by gpsd into a failed send instead of a SIGPIPE that
    // would kill the test.
    if (::send(client.Get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return false;
    }
    reports_.emplace(std::move(client));
    return ReadUntil(
        {&*reports_},
        [&] { return reports_->Text().find("\"class\":\"DEVICES\"") != std::string::npos; },
        timeout);
}

std::vector<ReportedFix> ReportedFixes(const std::string& reports) {
    std::vector<ReportedFix> fixes;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);) {
        // getline reaches end of file only when the last line has no line feed yet, so a
        // half-received number is never parsed.
        if (lines.eof() || Field(line, "class") != "TPV") continue;
        const auto latitude = Field(line, "lat");
        const auto longitude = Field(line, "lon");
        if (!latitude || !longitude) continue;
        fixes.push_back({Field(line, "time"), std::strtod(latitude->c_str(), nullptr),
                         std::strtod(longitude->c_str(), nullptr)});
    }
    return fixes;
}

}  // namespace sondrel::test
