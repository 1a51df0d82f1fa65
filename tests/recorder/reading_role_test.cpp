#include "recorder/reading_role.h"

#include <gtest/gtest.h>

#include <vector>

namespace sondrel::recorder {
namespace {

constexpr auto kMoment = ThreadRole::kMoment;
constexpr auto kOrdinary = ThreadRole::kOrdinary;

// Keeps every role asked for; grants real-time priority or not.
class AskedScheduling final : public ThreadScheduling {
  public:
    explicit AskedScheduling(bool grantsMoments) : grantsMoments_(grantsMoments) {}
    bool Assume(ThreadRole role) override {
        asked.push_back(role);
        return role != kMoment || grantsMoments_;
    }
    std::vector<ThreadRole> asked;

  private:
    bool grantsMoments_;
};

enum class Turn { kIdle, kFlood };

struct RoleCase {
    const char* name;
    bool grantsMoments;
    std::vector<Turn> turns;
    std::vector<ThreadRole> asked;  // of the system, the end of the reading included
};

class ReadingRoleTable : public testing::TestWithParam<RoleCase> {};

TEST_P(ReadingRoleTable, TheRoleFollowsTheSource) {
    const RoleCase& c = GetParam();
    AskedScheduling scheduling(c.grantsMoments);
    {
        ReadingRole role(&scheduling);
        for (const Turn turn : c.turns) {
            if (turn == Turn::kIdle) {
                role.Waiting();
            } else {
                role.Flooded();
            }
        }
    }
    EXPECT_EQ(scheduling.asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingRoleTable,
    testing::Values(
        // Asked once while the line stays quiet between lines; ordinary again at the end.
        RoleCase{"QuietLine", true, {Turn::kIdle, Turn::kIdle, Turn::kIdle}, {kMoment, kOrdinary}},
        // A flood steps down until the source is idle again, then real-time once more.
        RoleCase{"FloodThenQuiet",
                 true,
                 {Turn::kIdle, Turn::kFlood, Turn::kFlood, Turn::kIdle},
                 {kMoment, kOrdinary, kMoment, kOrdinary}},
        // Refused once: never asked again, and nothing to undo.
        RoleCase{"Refused", false, {Turn::kIdle, Turn::kFlood, Turn::kIdle}, {kMoment}}),
    [](const testing::TestParamInfo<RoleCase>& each) { return each.param.name; });

}  // namespace
}  // namespace sondrel::recorder
