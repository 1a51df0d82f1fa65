// The feeds a launch argument selects, chosen as Sondrel's replay of a launch argument chooses
// them, without a dialog: each file's category is looked for in the category list, the first
// file's time stamp in the time stamp list, both by the list search (app/widgets/list_search.h:
// a prefix without regard to case, from the second item on and then the first), and every
// category selected plays its file of that time stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/catalogue.h"
#include "session/launch_argument.h"

namespace sondrel::play {

struct LaunchFeeds {
    std::string port;      // "COM3"; empty when the argument's port number names no port
    std::string portText;  // the argument's port, as written
    std::int32_t pollInterval = 0;
    std::string timeStamp;
    std::vector<std::string> categories;  // the categories selected, in list order
    std::vector<std::int32_t> keys;       // the files to play, one per category that has one
    std::vector<std::string> missing;     // "<category>_<time stamp>.raw" of those that have none
};

struct LaunchFeedsRead {
    LaunchFeeds feeds;
    // Empty, or what stopped the replay: its cause, and the file name at fault
    // ("GYRO_T0115.raw"; empty when the fault is the argument's as a whole).
    std::string fault;
    std::string faultName;
};

// Chooses the feeds of `argument` among `catalogue` (read from `dataDirectory`, which only
// names it in messages).
LaunchFeedsRead ChooseLaunchFeeds(const batch::LaunchArgument& argument, const Catalogue& catalogue,
                                  const std::string& dataDirectory);

}  // namespace sondrel::play
