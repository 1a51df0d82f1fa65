// sondrel-import: writes logs of other tools as RAW recordings (see ImportUsage for the use).
//
// The start-up path is the only place that reads the environment (ZYLSHIP) and the only place
// that ends the process.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/import_options.h"
#include "cli/log_import.h"
#include "platform/failure.h"
#include "routines/environment_variables.h"
#include "sondrel/version.h"

namespace {

constexpr int kRuntimeError = 1;
// Also the status when no directory is given and ZYLSHIP yields none, since that is a matter of
// how the tool was started.
constexpr int kOptionError = 2;
// Files at least this large show a progress bar on a terminal.
constexpr std::uint64_t kBarFrom = 4 << 20;
constexpr int kBarWidth = 30;

void Say(const std::string& text) {
    std::fprintf(stderr, "sondrel-import: %s\n", text.c_str());
    std::fflush(stderr);
}

// A bar redrawn in place on standard error: "FILE [#####.....]  45%".
class Bar {
  public:
    explicit Bar(std::string name) : name_(std::move(name)) {}
    // Show leaves the cursor on the bar's line, so the line is ended here, once the file is done,
    // and only if a bar was drawn.
    ~Bar() {
        if (drawn_) std::fputs("\n", stderr);
    }
    Bar(const Bar&) = delete;
    Bar& operator=(const Bar&) = delete;

    void Show(std::uint64_t read, std::uint64_t size) {
        // This also keeps a size of zero away from the division below.
        if (size < kBarFrom) return;
        // With 3 MiB of 8 MiB read this is 37, and 37 * 30 / 100 fills 11 of the 30 cells, leaving
        // 19 dots.
        const int percent = static_cast<int>(read * 100 / size);
        // Progress that does not change the whole percentage writes nothing, however often it is
        // reported.
        if (drawn_ && percent == percent_) return;
        percent_ = percent;
        drawn_ = true;
        const int filled = percent * kBarWidth / 100;
        // The bar and the %3d keep the text equally long at each draw, so going back with '\r' is
        // enough to overwrite the last one.
        std::fprintf(stderr, "\r%s [%s%s] %3d%%", name_.c_str(), std::string(filled, '#').c_str(),
                     std::string(kBarWidth - filled, '.').c_str(), percent);
        std::fflush(stderr);
    }

  private:
    std::string name_;
    int percent_ = -1;
    bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace sondrel;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const import::ImportOptionsRead read = import::ReadImportOptions(arguments);
    // Help and version are looked at before the error, so they are answered even if the reader
    // reports a fault too.
    if (read.options.help) {
        std::fputs(import::ImportUsage().c_str(), stdout);
        return 0;
    }
    if (read.options.version) {
        std::printf("sondrel-import %s\n", kVersion);
        return 0;
    }
    if (!read.error.empty()) {
        Say(read.error);
        return kOptionError;
    }
    const import::ImportOptions& options = read.options;
    std::string directory;
    if (options.into) {
        directory = *options.into;
    } else {
        auto fallback = import::DefaultImportDirectory(env::Get("ZYLSHIP"));
        if (!fallback) {
            Say(fallback.Fault().reason);
            return kOptionError;
        }
        directory = fallback.Value();
        // The data directory of a fresh data root is made, as the recorder makes it.
        if (::mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
            Say(SystemFailure(errno, "cannot make " + directory).reason);
            return kRuntimeError;
        }
    }
    // Needed for both branches: a directory given by option is not made here, and EEXIST above may
    // have come from an entry that is no directory.
    struct stat entry {};
    if (::stat(directory.c_str(), &entry) != 0) {
        Say(SystemFailure(errno, directory).reason);
        return kRuntimeError;
    }
    if (!S_ISDIR(entry.st_mode)) {
        Say(directory + ": not a directory");
        return kRuntimeError;
    }

    // Standard error is tested because the bar is drawn there; standard output may be redirected
    // without losing it.
    const bool terminal = ::isatty(STDERR_FILENO) == 1 && !options.quiet;
    int status = 0;
    for (const std::string& file : options.files) {
        Bar bar(file);
        const auto imported = import::ImportLog(file, directory, options.format, options.reading,
                                                [&](std::uint64_t done, std::uint64_t size) {
                                                    if (terminal) bar.Show(done, size);
                                                });
        if (!imported) {
            Say(imported.Fault().reason);
            // One failed file does not stop the others, and the status stays 1 even if later files
            // succeed.
            status = kRuntimeError;
            continue;
        }
        // Notes are shown even with `quiet`, which silences only the bar and the listing below.
        for (const std::string& note : import::ImportNotes(file, imported.Value())) Say(note);
        if (options.quiet) continue;
        std::printf("%s: %s log\n", file.c_str(),
                    std::string(LogFormName(imported.Value().form)).c_str());
        for (const import::WrittenFile& written : imported.Value().files) {
            std::printf("  %s  %llu records\n", written.path.c_str(),
                        static_cast<unsigned long long>(written.records));
        }
        // A pipe or file buffers standard output, so without this the listing would lag behind the
        // files already done.
        std::fflush(stdout);
    }
    return status;
}
