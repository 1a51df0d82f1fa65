/*
 * Turns a parsed launch argument into the recordings to play. ChooseLaunchFeeds resolves each
 * file's category and the first file's time stamp against the catalogue's lists, has the selection
 * as a whole checked, and then looks up one recording for each selected category. The first fault
 * ends the work and comes back as text in the result.
 */
#include "cli/play_launch.h"

#include <set>

#include "app/widgets/list_search.h"
#include "engine/raw_file_name.h"
#include "session/raw_file_lookup.h"
#include "session/selection_check.h"
#include "session/site_settings.h"

namespace sondrel::play {
namespace {

// The dialog's FindString(0, text): the search starts after item 0.
int FindItem(const std::vector<std::string>& items, const std::string& text) {
    return controls::FindListItem(static_cast<int>(items.size()), 0, text,
                                  [&items](int index) -> const std::string& {
                                      return items[static_cast<std::size_t>(index)];
                                  });
}

// A box's text as one sentence: its first line, without the "Click OK" advice that follows.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

}  // namespace

LaunchFeedsRead ChooseLaunchFeeds(const batch::LaunchArgument& argument, const Catalogue& catalogue,
                                  const std::string& dataDirectory) {
    LaunchFeedsRead read;
    LaunchFeeds& feeds = read.feeds;
    feeds.portText = argument.portText;
    feeds.pollInterval = argument.pollInterval;
    if (argument.portNumber >= 1 && argument.portNumber <= kHighestPort) {
        feeds.port = "COM" + std::to_string(argument.portNumber);
    }
    // Returns a copy of read as filled so far, so a result with a fault may hold partly chosen
    // feeds; look at fault first.
    const auto fail = [&read](const std::string& name, std::string cause) {
        read.faultName = name;
        read.fault = std::move(cause);
        return read;
    };

    // List indexes, in order and without duplicates: files whose categories sit at 4, 1 and 4
    // leave 1 and 4, so no index is played twice and the argument's own order is lost.
    std::set<int> selected;
    bool first = true;
    for (const batch::LaunchFile& file : argument.files) {
        const int category = FindItem(catalogue.categories, file.category);
        if (category < 0) {
            return fail(file.name, "no category \"" + file.category +
                                       "\" among the recordings in " + dataDirectory);
        }
        selected.insert(category);
        if (first) {
            first = false;
            // The time stamps of later files are not read, so they may differ without a fault.
            feeds.timeStamp = file.timeStamp;
            if (FindItem(catalogue.timeStamps, file.timeStamp) < 0) {
                return fail(file.name, "no time stamp \"" + file.timeStamp +
                                           "\" among the recordings in " + dataDirectory);
            }
        }
    }
    if (const auto problem = SelectionProblem(feeds.timeStamp, static_cast<int>(selected.size()))) {
        return fail({}, FirstLine(*problem));
    }

    for (const int index : selected) {
        const std::string& category = catalogue.categories[static_cast<std::size_t>(index)];
        feeds.categories.push_back(category);
        const std::string name = RawFileName(category, feeds.timeStamp);
        if (const auto key = FindRawFileKey(catalogue.files, name)) {
            feeds.keys.push_back(*key);
        } else {
            // A recording that is not there is no fault here: its name is kept and the other
            // categories go on.
            feeds.missing.push_back(name);
        }
    }
    return read;
}

}  // namespace sondrel::play
