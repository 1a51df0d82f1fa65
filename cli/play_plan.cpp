/*
 * Fills a PlayRequest from the options and picks the plan builder: a launch argument wins and is
 * planned with the site settings, otherwise the files are planned without them.
 */
#include "cli/play_plan.h"

namespace sondrel::play {

PlanRead MakePlayPlan(const PlayOptions& options, const SiteSettings& settings) {
    PlayRequest request;
    request.to = options.to;
    request.routes = options.routes;
    request.pollSeconds = options.pollSeconds;
    request.speed = options.speed;
    request.startAtMs = options.startAtMs;
    request.once = options.once;
    request.nmea = options.nmea;
    request.format = options.format;
    request.category = options.category;
    if (options.launchArgument) return PlanLaunch(*options.launchArgument, settings, request);
    return PlanPaths(options.files, request);
}

}  // namespace sondrel::play
