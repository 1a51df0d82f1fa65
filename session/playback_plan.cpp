#include "session/playback_plan.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "engine/log_sample.h"
#include "engine/raw_file_name.h"
#include "platform/failure.h"
#include "platform/text.h"
#include "platform/unique_fd.h"
#include "session/list_search.h"
#include "session/message_texts.h"
#include "session/playback_switches.h"
#include "session/raw_file_lookup.h"
#include "session/selection_check.h"
#include "session/sentence_list.h"
#include "session/typed_port.h"

namespace sondrel {
namespace {

// The list box's FindString(0, text): the search starts after item 0.
int FindItem(const std::vector<std::string>& items, const std::string& text) {
    return controls::FindListItem(static_cast<int>(items.size()), 0, text,
                                  [&items](int index) -> const std::string& {
                                      return items[static_cast<std::size_t>(index)];
                                  });
}

// A box's text as one line: its first, without the "Click OK" advice that follows.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

PlanRead Refused(std::string why) {
    PlanRead read;
    read.refusals.push_back(std::move(why));
    return read;
}

// `text` without blanks around it.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives each feed the lines its category is routed to (`names[i]` naming feed i), or refuses a
// route that names no feed.
std::optional<std::string> TakeRoutes(PlaybackPlan& plan, const std::vector<std::string>& names,
                                      const std::vector<LineRoute>& routes) {
    for (const LineRoute& route : routes) {
        bool found = false;
        for (std::size_t i = 0; i < plan.feeds.size(); ++i) {
            if (!text::EqualsNoCase(names[i], route.category)) continue;
            found = true;
            std::vector<std::string>& lines = plan.feeds[i].lines;
            if (std::ranges::find(lines, route.output) == lines.end()) {
                lines.push_back(route.output);
            }
        }
        if (!found) {
            std::string played;
            for (const std::string& name : names) played += (played.empty() ? "" : ", ") + name;
            return "--to " + route.category + "=" + route.output + ": " + route.category +
                   " is none of the feeds played (" + played + ")";
        }
    }
    return std::nullopt;
}

bool EveryFeedRouted(const PlaybackPlan& plan) {
    return std::ranges::all_of(plan.feeds,
                               [](const PlannedFeed& feed) { return !feed.lines.empty(); });
}

PlanRead RefusedRequest(std::string why) {
    PlanRead read = Refused(std::move(why));
    read.requestRefused = true;
    return read;
}

// The settings the dialog's entries give (start time, then sentence list) into `settings`; or the
// box that refuses the first that cannot be read.
std::optional<std::string> ReadEntries(const PlaybackSelection& selection, RunSettings& settings) {
    if (const std::string entry = Trimmed(selection.startAtEntry); !entry.empty()) {
        settings.startAtMs = ParseTimeOfDay(entry);
        if (!settings.startAtMs) return InvalidStartTimeText(selection.startAtEntry);
    }
    const SentenceListRead sentences =
        ReadSentenceList(selection.sentenceMode, selection.sentenceEntry);
    if (!sentences.filter) return sentences.error;
    settings.nmea = {selection.retime, *sentences.filter};
    return std::nullopt;
}

}  // namespace

PollEntry ReadPollEntry(std::int32_t entry) {
    if (entry < 0) return {0, true};
    return {entry, false};
}

PlanRead PlanSelection(const PlaybackSelection& selection, const RawFileIndex& files,
                       std::int32_t pollInForce, double speed) {
    if (const auto problem =
            SelectionProblem(selection.timeStamp, static_cast<int>(selection.categories.size()))) {
        return Refused(*problem);
    }
    PlaybackPlan plan;
    RunSettings& settings = plan.settings;
    if (auto refusal = ReadEntries(selection, settings)) return Refused(std::move(*refusal));
    settings.speed = speed;
    settings.pollSeconds = pollInForce;
    if (selection.pollEntry) {
        // A negative entry counts as none, so the operator is asked as for an empty one.
        settings.pollSeconds = ReadPollEntry(*selection.pollEntry).seconds;
        plan.asksPollInterval = settings.pollSeconds == 0;
    }
    // The selected item names the port; typed text names it when it reads as a port, a device
    // path or an address. Other text is no output: Start fails on it as on a port that cannot
    // be opened, with the reason, after the questions that come before the port.
    if (selection.portSelected) {
        plan.output = selection.port;
    } else if (auto typed = ReadTypedPort(selection.port)) {
        plan.output = std::move(typed).Value();
    } else {
        plan.outputRefusal = typed.Fault().reason;
    }
    for (const std::string& category : selection.categories) {
        // A category without a file of the time stamp gets no feed, and no word about it.
        if (const auto key = FindRawFileKey(files, RawFileName(category, selection.timeStamp))) {
            plan.feeds.push_back({category, *key, {}});
        }
    }
    PlanRead read;
    read.plan = std::move(plan);
    return read;
}

SaveRead PlanSave(const PlaybackSelection& selection, double speed) {
    SaveRead read;
    if (auto problem =
            SelectionProblem(selection.timeStamp, static_cast<int>(selection.categories.size()))) {
        read.refusal = std::move(*problem);
        return read;
    }
    // A port of the list typed into the box is saved as if picked.
    const std::optional<std::string> port =
        selection.portSelected ? selection.port : SavablePort(selection.port);
    if (!port) {
        read.refusal = SavedPortRefusalText(selection.port);
        return read;
    }
    if (auto refusal = ReadEntries(selection, read.switches)) {
        read.refusal = std::move(*refusal);
        return read;
    }
    read.switches.speed = speed;
    batch::LaunchSelection launch;
    launch.port = *port;
    launch.pollInterval =
        batch::SavedPollInterval(selection.pollEntry.has_value(), selection.pollEntry.value_or(0));
    launch.timeStamp = selection.timeStamp;
    launch.categories = selection.categories;
    if (const auto name = batch::NameTheLineCannotCarry(launch)) {
        read.refusal = batch::NameTheLineCannotCarryText(*name);
        return read;
    }
    read.launch = std::move(launch);
    return read;
}

LaunchItems ChooseLaunchItems(const batch::LaunchArgument& argument,
                              const std::vector<std::string>& categories,
                              const std::vector<std::string>& timeStamps) {
    LaunchItems items;
    if (argument.portNumber >= 1 && argument.portNumber <= kHighestPort) {
        items.portItem = argument.portNumber - 1;
    }
    std::set<int> selected;
    bool first = true;
    for (const batch::LaunchFile& file : argument.files) {
        const int category = FindItem(categories, file.category);
        if (category < 0) {
            items.fault = LaunchItems::Fault::kCategory;
            items.faultValue = file.category;
            items.faultFile = file.name;
            break;
        }
        selected.insert(category);
        if (first) {
            first = false;
            items.timeStamp = file.timeStamp;
            items.timeStampItem = FindItem(timeStamps, file.timeStamp);
            if (items.timeStampItem < 0) {
                items.fault = LaunchItems::Fault::kTimeStamp;
                items.faultValue = file.timeStamp;
                items.faultFile = file.name;
                break;
            }
        }
    }
    items.categoryItems.assign(selected.begin(), selected.end());
    return items;
}

std::string LaunchFaultBoxText(const LaunchItems& items) {
    switch (items.fault) {
        case LaunchItems::Fault::kCategory:
            return "Cannot find the category name:" + items.faultValue + ".";
        case LaunchItems::Fault::kTimeStamp:
            return "The timestamp (" + items.faultValue + ") does not exist on the list.";
        case LaunchItems::Fault::kNone:
            break;
    }
    return {};
}

PlanRead PlanLaunch(const std::string& launch, const SiteSettings& settings,
                    const PlayRequest& request) {
    if (!batch::ParseLaunchArgument(launch))
        return Refused(launch + ": " + kNoSerialPortSettingText);
    if (!settings.dataRoot) return Refused("ZYLSHIP: " + kNoDataRootText);
    const std::string directory = DataDirectory(*settings.dataRoot);
    return PlanLaunch(launch, BuildCatalogue(directory), directory, request);
}

PlanRead PlanLaunch(const std::string& launch, const Catalogue& catalogue,
                    const std::string& dataDirectory, const PlayRequest& request) {
    PlanRead read = PlanLaunch(launch, catalogue.categories, catalogue.timeStamps, catalogue.files,
                               dataDirectory, request);
    if (read.plan) read.plan->files = catalogue.files;
    return read;
}

PlanRead PlanLaunch(const std::string& launch, const std::vector<std::string>& categories,
                    const std::vector<std::string>& timeStamps, const RawFileIndex& files,
                    const std::string& dataDirectory, const PlayRequest& request) {
    const auto argument = batch::ParseLaunchArgument(launch);
    if (!argument) return Refused(launch + ": " + kNoSerialPortSettingText);

    const LaunchItems items = ChooseLaunchItems(*argument, categories, timeStamps);
    // Every refusal from here on comes with the look-up, which the dialog shows before its box.
    const auto withItems = [&items](PlanRead read) {
        read.launchItems = items;
        return read;
    };
    switch (items.fault) {
        case LaunchItems::Fault::kCategory:
            return withItems(Refused(items.faultFile + ": no category \"" + items.faultValue +
                                     "\" among the recordings in " + dataDirectory));
        case LaunchItems::Fault::kTimeStamp:
            return withItems(Refused(items.faultFile + ": no time stamp \"" + items.faultValue +
                                     "\" among the recordings in " + dataDirectory));
        case LaunchItems::Fault::kNone:
            break;
    }
    if (auto problem =
            SelectionProblem(items.timeStamp, static_cast<int>(items.categoryItems.size()))) {
        PlanRead read = Refused(launch + ": " + FirstLine(*problem));
        read.box = std::move(*problem);
        return withItems(std::move(read));
    }

    PlaybackPlan plan;
    for (const int index : items.categoryItems) {
        const std::string& category = categories[static_cast<std::size_t>(index)];
        const std::string name = RawFileName(category, items.timeStamp);
        if (const auto key = FindRawFileKey(files, name)) {
            plan.feeds.push_back({category, *key, {}});
        } else {
            plan.notices.push_back(name + ": not among the recordings in " + dataDirectory +
                                   ", that feed is left out");
        }
    }
    if (plan.feeds.empty()) {
        return withItems(Refused(launch + ": none of its files is among the recordings"));
    }
    std::vector<std::string> names;
    for (const PlannedFeed& feed : plan.feeds) names.push_back(feed.category);
    if (auto refusal = TakeRoutes(plan, names, request.routes)) {
        return withItems(RefusedRequest(std::move(*refusal)));
    }

    if (request.to) {
        plan.output = *request.to;
    } else if (items.portItem >= 0) {
        plan.output = "COM" + std::to_string(items.portItem + 1);
    } else if (request.portAsTyped) {
        // As Start takes text typed for the port: text that names no line is no output, and the
        // run fails on it as on a port that cannot be opened.
        if (auto typed = ReadTypedPort(argument->portText)) {
            plan.output = std::move(typed).Value();
        } else {
            plan.outputRefusal = typed.Fault().reason;
        }
    } else if (!EveryFeedRouted(plan)) {
        return withItems(Refused(argument->portText + ": no such port (COM1 to COM" +
                                 std::to_string(kHighestPort) + "; or give --to)"));
    }

    plan.settings = request.settings;
    if (!request.pollGiven) {
        const PollEntry poll = ReadPollEntry(argument->pollInterval);
        plan.settings.pollSeconds = poll.seconds;
        if (poll.negative) {
            // The dialog asks as for any entry that is no interval; a headless player says so.
            plan.asksPollInterval = true;
            plan.notices.push_back(launch + ": poll interval " +
                                   std::to_string(argument->pollInterval) +
                                   " is no interval, the records keep their recorded pace");
        }
    }
    PlanRead read;
    read.plan = std::move(plan);
    read.launchItems = items;
    return read;
}

PlanRead PlanPaths(const std::vector<std::string>& paths, const PlayRequest& request) {
    PlanRead read;
    std::vector<LogSample> samples;
    for (const std::string& path : paths) {
        if (const auto fault = RawFileFault(path)) {
            read.refusals.push_back(path + ": " + *fault);
            continue;
        }
        const auto sample = SampleLog(path);
        if (!sample) {
            read.refusals.push_back(path + ": " + ErrnoText(errno));
        } else if (sample->binary) {
            read.refusals.push_back(path + ": a binary file, not a log or RAW recording");
        } else if (request.format && *request.format != sample->form) {
            read.refusals.push_back(path + ": its first lines are " +
                                    std::string(LogFormName(sample->form)) + ", not " +
                                    std::string(LogFormName(*request.format)));
        } else {
            samples.push_back(*sample);
        }
    }
    if (!read.refusals.empty()) return read;

    PlaybackPlan plan;
    plan.files.emplace();
    plan.directory = "";
    // Each path's key leaves a gap after it: a chain runs on through the next key while it shares
    // the file's prefix, so "a/GPS_1.raw" and "a/GPS_2.raw" given together would otherwise play
    // as one chain.
    std::int32_t key = 0;
    std::vector<std::string> names;  // each file's category, as routes name it
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        plan.files->emplace(key, path);
        plan.feeds.push_back({std::string(ChainPrefix(path)), key, {}});
        const std::string_view base = std::string_view(path).substr(path.rfind('/') + 1);
        if (samples[i].form == LogForm::kRaw) {
            names.emplace_back(SplitRawFileName(base).category);
        } else if (request.category) {
            names.push_back(*request.category);
        } else if (!samples[i].category.empty()) {
            names.push_back(samples[i].category);
        } else {
            names.emplace_back(SplitRawFileName(base).category);
        }
        key += 2;
    }
    if (auto refusal = TakeRoutes(plan, names, request.routes)) {
        return RefusedRequest(std::move(*refusal));
    }
    plan.output = request.to.value_or(std::string(kStandardOutputAddress));
    plan.settings = request.settings;  // no launch argument: no other poll interval
    read.plan = std::move(plan);
    return read;
}

std::vector<std::string> FeedOutputs(const PlaybackPlan& plan, const PlannedFeed& feed) {
    if (feed.lines.empty()) return {plan.output};
    return feed.lines;
}

std::vector<std::string> PlanLines(const PlaybackPlan& plan) {
    std::vector<std::string> lines;
    const auto add = [&lines](const std::string& line) {
        if (std::ranges::find(lines, line) == lines.end()) lines.push_back(line);
    };
    for (const PlannedFeed& feed : plan.feeds) {
        for (const std::string& line : FeedOutputs(plan, feed)) add(line);
    }
    // A plan without feeds still opens its output (the dialog's Start with no file found).
    if (plan.feeds.empty()) add(plan.output);
    return lines;
}

std::optional<std::string> RawFileFault(const std::string& path) {
    // Opened without waiting, so a FIFO under the name is refused instead of awaited.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) return ErrnoText(errno);
    struct stat entry {};
    if (::fstat(file.Get(), &entry) != 0) return ErrnoText(errno);
    if (!S_ISREG(entry.st_mode)) return "not a regular file";
    if (entry.st_size == 0) return "empty file, nothing to play";
    return std::nullopt;
}

}  // namespace sondrel
