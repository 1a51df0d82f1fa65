// The options a help text names ("--speed=X", "-q", ...), wherever it names them, for the tests
// that hold a tool's help to the options its parser knows.
#pragma once

#include <regex>
#include <set>
#include <string>

namespace sondrel::test {

inline std::set<std::string> OptionsNamedIn(const std::string& text) {
    std::set<std::string> named;
    // An option begins a word: "sondrel-play" and "tcp-listen://" name none.
    const std::regex option(R"((^|[\s,(\[|])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it) {
        named.insert((*it)[2].str());
    }
    return named;
}

}  // namespace sondrel::test
