#include "cli/play_plan.h"

#include "cli/play_files.h"
#include "cli/play_launch.h"
#include "engine/raw_file_name.h"
#include "session/catalogue.h"
#include "session/launch_argument.h"
#include "session/message_texts.h"

namespace sondrel::play {
namespace {

PlanRead Fault(std::string line) {
    PlanRead read;
    read.faults.push_back(std::move(line));
    return read;
}

PlanRead PlanForPaths(const PlayOptions& options) {
    PlanRead read;
    for (const std::string& path : options.files) {
        if (const auto fault = RawFileFault(path)) read.faults.push_back(path + ": " + *fault);
    }
    if (!read.faults.empty()) return read;

    PathFeeds feeds = IndexPaths(options.files);
    PlayPlan plan;
    plan.files = std::move(feeds.files);
    plan.directory = "";
    plan.keys = std::move(feeds.keys);
    plan.target = options.to.value_or(std::string(kStandardOutput));
    plan.pollSeconds = options.pollSeconds.value_or(0);
    read.plan = std::move(plan);
    return read;
}

PlanRead PlanForLaunch(const PlayOptions& options, const std::string& launch,
                       const SiteSettings& settings) {
    const auto argument = batch::ParseLaunchArgument(launch);
    if (!argument) return Fault(launch + ": " + kNoSerialPortSettingText);
    if (!settings.dataRoot) return Fault("ZYLSHIP: " + kNoDataRootText);

    const std::string directory = DataDirectory(*settings.dataRoot);
    const Catalogue catalogue = BuildCatalogue(directory);
    LaunchFeedsRead chosen = ChooseLaunchFeeds(*argument, catalogue, directory);
    if (!chosen.fault.empty()) {
        return Fault((chosen.faultName.empty() ? launch : chosen.faultName) + ": " + chosen.fault);
    }
    LaunchFeeds& feeds = chosen.feeds;

    PlayPlan plan;
    for (const std::string& name : feeds.missing) {
        plan.notices.push_back(name + ": not among the recordings in " + directory +
                               ", that feed is left out");
    }
    if (feeds.keys.empty()) return Fault(launch + ": none of its files is among the recordings");

    if (options.to) {
        plan.target = *options.to;
    } else if (!feeds.port.empty()) {
        plan.target = feeds.port;
    } else {
        return Fault(feeds.portText + ": no such port (COM1 to COM" + std::to_string(kHighestPort) +
                     "; or give --to)");
    }

    if (options.pollSeconds) {
        plan.pollSeconds = *options.pollSeconds;
    } else if (feeds.pollInterval < 0) {
        // Sondrel asks about such an entry and, answered OK, plays at the recorded pace.
        plan.notices.push_back(launch + ": poll interval " + std::to_string(feeds.pollInterval) +
                               " is no interval, the records keep their recorded pace");
    } else {
        plan.pollSeconds = feeds.pollInterval;
    }
    plan.files = catalogue.files;
    plan.keys = std::move(feeds.keys);
    PlanRead read;
    read.plan = std::move(plan);
    return read;
}

}  // namespace

PlanRead MakePlayPlan(const PlayOptions& options, const SiteSettings& settings) {
    if (options.launchArgument) return PlanForLaunch(options, *options.launchArgument, settings);
    return PlanForPaths(options);
}

}  // namespace sondrel::play
