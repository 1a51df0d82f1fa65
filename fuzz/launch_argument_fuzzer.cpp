// Any text as a command line and as a launch argument: the search for the launch argument among
// the arguments, the argument's parse and its number reading.
//
// The parse is checked against the replay's steps done plainly on a string consumed from the
// front; the number reading against the C library's strtol with the value held at the ends of
// the 32-bit range.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "session/launch_argument.h"

namespace sondrel::fuzz {
namespace {

using batch::LaunchArgument;
using batch::LaunchFile;

std::int32_t ReferenceNumber(std::string_view text) {
    const std::string terminated(text);
    errno = 0;
    const long value = std::strtol(terminated.c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

std::optional<LaunchArgument> ReferenceParse(std::string rest) {
    const std::size_t at = rest.find('@');
    if (at == std::string::npos || at == 0) return std::nullopt;
    LaunchArgument parsed;
    parsed.portText = rest.substr(0, at);
    rest.erase(0, at + 2);  // the port, the "@" and the character after it
    std::string pollText;
    if (const std::size_t comma = rest.find(','); comma != std::string::npos) {
        pollText = rest.substr(0, comma);
        rest.erase(0, comma + 1);
    }
    parsed.pollInterval = ReferenceNumber(pollText);
    parsed.portNumber =
        ReferenceNumber(parsed.portText.size() > 3 ? parsed.portText.substr(3) : std::string());
    while (rest.find(',') != std::string::npos) {
        LaunchFile file;
        file.name = rest.substr(0, rest.find(','));
        rest.erase(0, file.name.size() + 1);
        if (const std::size_t underscore = file.name.find('_'); underscore != std::string::npos) {
            file.category = file.name.substr(0, underscore);
            const std::string after = file.name.substr(underscore + 1);
            if (const std::size_t dot = after.find('.'); dot != std::string::npos) {
                file.timeStamp = after.substr(0, dot);
            }
        }
        parsed.files.push_back(file);
    }
    return parsed;
}

bool SameParse(const std::optional<LaunchArgument>& a, const std::optional<LaunchArgument>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    if (a->portText != b->portText || a->pollInterval != b->pollInterval ||
        a->portNumber != b->portNumber || a->files.size() != b->files.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a->files.size(); ++i) {
        const LaunchFile& x = a->files[i];
        const LaunchFile& y = b->files[i];
        if (x.name != y.name || x.category != y.category || x.timeStamp != y.timeStamp) {
            return false;
        }
    }
    return true;
}

// The arguments of a command line, as the bytes split at each zero byte.
std::vector<std::string> Arguments(std::string_view bytes) {
    std::vector<std::string> arguments;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.emplace_back(bytes.substr(start, end - start));
        if (end == bytes.size()) break;
        start = end + 1;
    }
    return arguments;
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> arguments = Arguments(bytes);
    std::optional<std::string> expected;
    for (const std::string& argument : arguments) {
        if (!argument.empty() && argument[0] != '-' && argument[0] != '/') {
            expected = argument;
            break;
        }
    }
    FUZZ_CHECK(batch::FindLaunchArgument(arguments) == expected);

    for (const std::string& argument : arguments) {
        FUZZ_CHECK(batch::ReadNumber(argument) == ReferenceNumber(argument));
        FUZZ_CHECK(SameParse(batch::ParseLaunchArgument(argument), ReferenceParse(argument)));
    }
    // A zero byte is an ordinary character to the parse, which takes any text.
    FUZZ_CHECK(SameParse(batch::ParseLaunchArgument(bytes), ReferenceParse(std::string(bytes))));
    return 0;
}
