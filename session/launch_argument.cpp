/*
 * Finds the launch argument and cuts it into fields from left to right. ParseLaunchArgument takes
 * the port before "@", then shortens one view past each comma as it goes, handing numbers to
 * ReadNumber and file names to SplitFileName. The results own their text, so they outlive the
 * argument.
 */
#include "session/launch_argument.h"

#include <limits>

namespace sondrel::batch {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "GPS_1200.raw" gives "GPS" and "1200"; "GPS_1200" keeps its category but has an empty time
// stamp. A dot before the underscore belongs to the category.
LaunchFile SplitFileName(std::string_view name) {
    LaunchFile file;
    file.name = std::string(name);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return file;
    file.category = std::string(name.substr(0, underscore));
    const std::size_t dot = name.find('.', underscore + 1);
    if (dot != std::string_view::npos) {
        file.timeStamp = std::string(name.substr(underscore + 1, dot - underscore - 1));
    }
    return file;
}

}  // namespace

std::int32_t ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude that stops growing once past the range, so no digit string
    // however long can overflow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The check comes before the multiplication, so the magnitude ends at no more than
        // 21474836489, which 64 bits hold easily. Later digits are still consumed but change
        // nothing.
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) {
        // The limit is 2147483648, one past the largest positive value: "-2147483648" is exact,
        // while "2147483648" reads as 2147483647.
        return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::min()
                                   : static_cast<std::int32_t>(-magnitude);
    }
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(magnitude);
}

std::optional<std::string> FindLaunchArgument(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // The test for empty must come first, as front() needs a character.
        if (argument.empty() || argument.front() == '-' || argument.front() == '/') continue;
        return argument;
    }
    return std::nullopt;
}

// "COM3@,5,GPS_1200.raw," gives port text "COM3", port number 3, interval 5 and one file. For
// "COM3@" the start is clamped to the end, because substr throws beyond it; the interval is then 0
// and there are no files.
std::optional<LaunchArgument> ParseLaunchArgument(std::string_view argument) {
    const std::size_t at = argument.find('@');
    if (at == std::string_view::npos || at == 0) return std::nullopt;

    LaunchArgument parsed;
    parsed.portText = std::string(argument.substr(0, at));
    // The character after "@" is the "," of a saved line; it goes whatever it is.
    std::string_view rest = argument.substr(std::min(at + 2, argument.size()));

    std::string_view pollText;
    // Without a comma the poll text stays empty and reads as 0, and the loop below finds no file
    // either.
    if (const std::size_t comma = rest.find(','); comma != std::string_view::npos) {
        pollText = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
    }
    parsed.pollInterval = ReadNumber(pollText);

    const std::string_view portDigits = parsed.portText.size() > 3
                                            ? std::string_view(parsed.portText).substr(3)
                                            : std::string_view();
    parsed.portNumber = ReadNumber(portDigits);

    // Two commas in a row still add an entry, with all its texts empty.
    for (std::size_t comma = rest.find(','); comma != std::string_view::npos;
         comma = rest.find(',')) {
        parsed.files.push_back(SplitFileName(rest.substr(0, comma)));
        rest.remove_prefix(comma + 1);
    }
    return parsed;
}

}  // namespace sondrel::batch
