// sondrel-record: records an instrument's lines as RAW records (see RecordHelp for the use).
//
// The start-up path is the only place that reads the environment (ZYLSHIP) and the only place
// that ends the process; everything below it returns its faults.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/record_options.h"
#include "platform/exit_request_signals.h"
#include "platform/ignored_signals.h"
#include "platform/standard_descriptors.h"
#include "platform/thread_scheduling.h"
#include "recorder/make_source.h"
#include "recorder/raw_file_writer.h"
#include "recorder/recording.h"
#include "recorder/wall_clock.h"
#include "routines/environment_variables.h"
#include "sondrel/version.h"

namespace {

constexpr int kRuntimeError = 1;
constexpr int kOptionError = 2;

void Say(const std::string& text) {
    std::fprintf(stderr, "sondrel-record: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sondrel;
    // Before anything is opened: a source opened on descriptor 2 would be sent the status line.
    HoldStandardDescriptorsOpen();

    // A file size limit must end in a clear message and a whole last record, not in a kill
    // part-way through one; the source is never written to, so a broken pipe is no reason to
    // die either.
    IgnoreFileSizeLimit();
    IgnoreBrokenPipe();
    // Taken before anything else, so a SIGTERM from now on ends the recording cleanly.
    auto stop = ExitRequestSignals::Open();
    if (!stop) {
        Say(stop.Fault().reason);
        return kRuntimeError;
    }

    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    auto parsed = cli::ParseRecordOptions(arguments);
    if (!parsed) {
        Say(parsed.Fault().reason);
        return kOptionError;
    }
    const cli::RecordOptions& options = parsed.Value();
    if (options.help) {
        std::fputs(cli::RecordHelp().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("sondrel-record %s\n", kVersion);
        return 0;
    }

    std::string directory;
    if (options.directory) {
        directory = *options.directory;
    } else {
        auto fallback = cli::DefaultRecordDirectory(env::Get("ZYLSHIP"));
        if (!fallback) {
            Say(fallback.Fault().reason);
            return kOptionError;
        }
        directory = fallback.Value();
    }
    auto opened = recorder::OpenRecordDirectory(directory);
    if (!opened) {
        Say(opened.Fault().reason);
        return kRuntimeError;
    }

    recorder::RawFileWriter writer(std::move(opened).Value(), directory, options.category);
    const auto source = recorder::MakeSource(options.source, options.baud);
    const recorder::SystemWallClock clock;
    // The thread that reads and stamps waits for its lines at real-time priority where the
    // system permits it; without the permission it stays as it is, and nothing is said.
    PosixThreadScheduling scheduling;
    recorder::Recording::Settings settings;
    settings.scheduling = &scheduling;
    recorder::Recording recording(*source, writer, clock, options.zone, Say, settings);
    if (auto failure = recording.Run(stop.Value().Descriptor())) {
        Say(failure->reason);
        return kRuntimeError;
    }
    return 0;
}
