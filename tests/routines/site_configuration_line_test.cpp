#include <gtest/gtest.h>

#include "routines/site_configuration.h"

namespace sondrel {
namespace {

TEST(ParseSiteConfigurationLine, TrimsCutsTheCommentAndSplitsAtTheFirstEquals) {
    struct Case {
        const char* line;
        std::optional<SiteAssignment> expected;
    } cases[] = {
        {"ZYLSHIP=/data/ship/", SiteAssignment{"ZYLSHIP", "/data/ship/"}},
        {"ZYLShip=/data/Ship/", SiteAssignment{"ZYLSHIP", "/data/Ship/"}},  // value keeps case
        {" \t ZYLExe=/opt/zyl/ \t", SiteAssignment{"ZYLEXE", "/opt/zyl/"}},
        {"A = b ", SiteAssignment{"A ", " b"}},  // blanks around "=" stay
        {"A=b  ; comment", SiteAssignment{"A", "b  "}},
        {"A=   ; comment", SiteAssignment{"A", "   "}},
        {"A=   ", std::nullopt},  // trimmed to nothing
        {"A=", std::nullopt},
        {"A=;x", std::nullopt},
        {"=5", std::nullopt},
        {" \t=5", std::nullopt},  // the blanks go before the name is taken
        {"A;B=1", std::nullopt},  // "=" only in the comment
        {"; A=1", std::nullopt},
        {"A=b=c", SiteAssignment{"A", "b=c"}},
        {"A=1;x=2", SiteAssignment{"A", "1"}},
        {"[site]", std::nullopt},
        {"free text", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"a=x\ty", SiteAssignment{"A", "x\ty"}},
        {"\vA=1", SiteAssignment{"\vA", "1"}},  // only spaces and tabs are blanks
        {"A=1\r", SiteAssignment{"A", "1\r"}},  // a CR not before LF is an ordinary character
        {"sondrel_com3=/dev/ttyUSB0", SiteAssignment{"SONDREL_COM3", "/dev/ttyUSB0"}},
        {"caf\xe9=1", SiteAssignment{"CAF\xe9", "1"}},  // only a-z change case
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSiteConfigurationLine(c.line), c.expected) << '"' << c.line << '"';
    }
}

}  // namespace
}  // namespace sondrel
