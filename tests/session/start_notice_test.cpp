// The status line's notice for a start time that some recordings never reach.
#include "session/start_notice.h"

#include <gtest/gtest.h>

namespace sondrel {
namespace {

TEST(StartNotice, NamesEveryFeedThatPlaysFromItsBeginning) {
    // 08:30:05 as milliseconds since midnight: 510 minutes are 30600 seconds, plus 5, times 1000
    // gives 30605000.
    const std::int64_t at = ((8 * 60 + 30) * 60 + 5) * 1000LL;
    // One category is named again as the subject, while two or more become "they". Commas separate
    // all but the last two names, which are joined by "or".
    const struct {
        std::vector<std::string> categories;
        std::string text;
    } cases[] = {
        {{"WIND"},
         "Start at 08:30:05: no recording of WIND reaches it; WIND plays from its beginning."},
        {{"GPS", "WIND"},
         "Start at 08:30:05: no recording of GPS or WIND reaches it; they play from their "
         "beginning."},
        {{"GPS", "DEPTH", "WIND"},
         "Start at 08:30:05: no recording of GPS, DEPTH or WIND reaches it; they play from their "
         "beginning."},
    };
    for (const auto& c : cases) EXPECT_EQ(StartNotReachedText(c.categories, at), c.text);
}

}  // namespace
}  // namespace sondrel
