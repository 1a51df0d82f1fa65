#include "cli/play_plan.h"

namespace sondrel::play {

PlanRead MakePlayPlan(const PlayOptions& options, const SiteSettings& settings) {
    if (options.launchArgument) return PlanLaunch(*options.launchArgument, settings, options);
    return PlanPaths(options.files, options);
}

}  // namespace sondrel::play
