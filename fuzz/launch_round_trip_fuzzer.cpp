// A selection the catalogue can list, saved as a batch line and read back as the replay reads
// it.
//
// The names come from the fuzz input as a directory could hold them (no "/" and no zero byte,
// each once, ending in ".raw"); the catalogue lists them; the selection takes a port item
// (COM1-COM60), a poll interval as a save writes it, one to five categories in list order and
// one time stamp. Properties:
// - the batch line is two shell words that a shell reads back as the executable path and the
//   launch argument, whatever the names hold;
// - the argument is found on the command line and parses back to the same port, poll interval,
//   file names and categories, and to the time stamp up to its first "." (the parse's rule);
// - the list search finds the saved items again, except where the prefix rule says it does
//   not: a text that another listed item begins with may find that item instead, and a time
//   stamp cut at its "." finds an item that begins with the cut text.
// A name holding "," is left out: the launch line has no way to carry one, as the parse splits
// file names at every ",".
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "platform/text.h"
#include "session/catalogue.h"
#include "session/launch_argument.h"
#include "session/launch_line.h"
#include "session/list_search.h"

namespace sondrel::fuzz {
namespace {

using Texts = std::vector<std::string>;

// Names a data directory could hold, all matching the "*.raw" search.
Texts DirectoryNames(FuzzedDataProvider& input) {
    Texts names;
    std::set<std::string> seen;
    const int count = input.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        std::string name = input.ConsumeRandomLengthString(24);
        if (name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) continue;
        if (!MatchesRawPattern(name)) name += ".raw";
        if (seen.insert(name).second) names.push_back(name);
    }
    return names;
}

// The words a POSIX shell makes of `line`, for the quoting ShellWord writes: blanks between
// words, '...' taken literally, a backslash outside quotes taking the next character.
Texts ShellWords(std::string_view line) {
    Texts words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            FUZZ_CHECK(close != std::string_view::npos);  // an unclosed quote is a broken line
            word += line.substr(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == '\\') {
            FUZZ_CHECK(i + 1 < line.size());
            word += line[++i];
            inWord = true;
        } else {
            // Anything a shell would act on must have been quoted.
            FUZZ_CHECK(std::string_view("|&;<>()$`\"*?[]#~=%!{}").find(c) ==
                       std::string_view::npos);
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Where the list search takes `text` in `items` (start index 0), and whether the prefix rule
// allows it to be another item than `items[saved]`: when another item begins with the text.
struct Found {
    int index;
    bool mayDiffer;
};

Found FindAgain(const Texts& items, std::size_t saved, const std::string& text) {
    Found found{
        controls::FindListItem(static_cast<int>(items.size()), 0, text,
                               [&items](int i) { return items[static_cast<std::size_t>(i)]; }),
        false};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != saved && !text.empty() && text::StartsWithNoCase(items[i], text)) {
            found.mayDiffer = true;
        }
    }
    return found;
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);

    const Texts names = DirectoryNames(input);
    if (names.empty()) return 0;
    const Catalogue catalogue = BuildCatalogueFromNames(names);

    batch::LaunchSelection selection;
    const int portNumber = input.ConsumeIntegralInRange(1, 60);
    selection.port = "COM" + std::to_string(portNumber);
    const bool ticked = input.ConsumeBool();
    selection.pollInterval =
        batch::SavedPollInterval(ticked, input.ConsumeIntegral<std::int32_t>());
    // Selected categories, taken as the save takes them: ascending list indices.
    std::vector<std::size_t> unpicked(catalogue.categories.size());
    for (std::size_t i = 0; i < unpicked.size(); ++i) unpicked[i] = i;
    std::vector<std::size_t> picked;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(
        1, std::min<std::size_t>(5, catalogue.categories.size()));
    while (picked.size() < count) {
        const auto at = input.ConsumeIntegralInRange<std::size_t>(0, unpicked.size() - 1);
        picked.push_back(unpicked[at]);
        unpicked.erase(unpicked.begin() + static_cast<std::ptrdiff_t>(at));
    }
    std::sort(picked.begin(), picked.end());
    for (const std::size_t i : picked) selection.categories.push_back(catalogue.categories[i]);
    const auto stampIndex =
        input.ConsumeIntegralInRange<std::size_t>(0, catalogue.timeStamps.size() - 1);
    selection.timeStamp = catalogue.timeStamps[stampIndex];
    const auto hasComma = [](const std::string& text) {
        return text.find(',') != std::string::npos;
    };
    if (hasComma(selection.timeStamp) ||
        std::any_of(selection.categories.begin(), selection.categories.end(), hasComma)) {
        return 0;
    }
    const std::string executableDirectory = input.ConsumeRandomLengthString(32);

    // The batch line, as a shell splits it.
    const std::string argument = batch::FormatLaunchArgument(selection);
    const Texts words = ShellWords(batch::FormatBatchLine(executableDirectory, selection));
    FUZZ_CHECK(words.size() == 2);
    FUZZ_CHECK(words[0] == executableDirectory + "Sondrel");
    FUZZ_CHECK(words[1] == argument);

    // The command line, and the parse.
    FUZZ_CHECK(batch::FindLaunchArgument({"--speed=2", "/x", argument}) == argument);
    const auto parsed = batch::ParseLaunchArgument(argument);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(parsed->portText == selection.port);
    FUZZ_CHECK(parsed->portNumber == portNumber);
    FUZZ_CHECK(parsed->pollInterval == selection.pollInterval);
    FUZZ_CHECK(parsed->files.size() == selection.categories.size());
    for (std::size_t i = 0; i < parsed->files.size(); ++i) {
        const std::string& category = selection.categories[i];
        FUZZ_CHECK(parsed->files[i].name == category + "_" + selection.timeStamp + ".raw");
        FUZZ_CHECK(parsed->files[i].category == category);
    }
    const std::string readStamp = selection.timeStamp.substr(0, selection.timeStamp.find('.'));
    FUZZ_CHECK(parsed->files.front().timeStamp == readStamp);

    // The replay's list searches.
    for (std::size_t i = 0; i < parsed->files.size(); ++i) {
        const Found found = FindAgain(catalogue.categories, picked[i], parsed->files[i].category);
        FUZZ_CHECK(found.index >= 0);
        FUZZ_CHECK(found.mayDiffer || static_cast<std::size_t>(found.index) == picked[i]);
    }
    const Found stamp = FindAgain(catalogue.timeStamps, stampIndex, readStamp);
    if (readStamp == selection.timeStamp) {
        FUZZ_CHECK(stamp.index >= 0);
        FUZZ_CHECK(stamp.mayDiffer || static_cast<std::size_t>(stamp.index) == stampIndex);
    } else if (!readStamp.empty()) {
        FUZZ_CHECK(stamp.index >= 0);  // the saved item begins with the cut text, if no other
    }
    return 0;
}
