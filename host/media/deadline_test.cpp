#include "host/media/deadline.h"

#include <gtest/gtest.h>

#include <chrono>

namespace mirl::media {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

struct LeftCase {
  const char* name;
  milliseconds budget;
  microseconds elapsed;
  milliseconds limit;
  milliseconds left;
  bool passed;
};

class DeadlineTest : public testing::TestWithParam<LeftCase> {};

TEST_P(DeadlineTest, EachStepGetsWhatIsLeftOfTheOneBudget) {
  const auto& param = GetParam();
  SteadyTime now{};
  const auto deadline = Deadline::after(param.budget, [&now] { return now; });
  now += param.elapsed;
  EXPECT_EQ(deadline.left(param.limit), param.left);
  EXPECT_EQ(deadline.passed(), param.passed);
}

// A player that answers each step after 4.8 s: the second step gets the 0.2 s that are left of the
// command's 5 s, not a time-out of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeadlineTest,
    testing::Values(LeftCase{"FreshCommandGetsTheStepLimit",
                             control_deadline,
                             {},
                             milliseconds(2000),
                             milliseconds(2000),
                             false},
                    LeftCase{"FreshCommandGetsItsBudgetWhenTheStepAllowsMore",
                             control_deadline,
                             {},
                             milliseconds(25000),
                             control_deadline,
                             false},
                    LeftCase{"SecondStepAfterASlowFirst", control_deadline, milliseconds(4800),
                             milliseconds(5000), milliseconds(200), false},
                    LeftCase{"ArtworkDownloadAfterASlowRead", artwork_deadline, milliseconds(4800),
                             milliseconds(10000), milliseconds(3200), false},
                    LeftCase{"APartOfAMillisecondCountsAsOne", control_deadline,
                             microseconds(4'999'700), milliseconds(5000), milliseconds(1), false},
                    LeftCase{"NothingAtTheEnd", control_deadline, milliseconds(5000),
                             milliseconds(5000), milliseconds(0), true},
                    LeftCase{"NothingPastTheEnd", control_deadline, milliseconds(90'000),
                             milliseconds(5000), milliseconds(0), true}),
    [](const testing::TestParamInfo<LeftCase>& info) { return info.param.name; });

TEST(DeadlineTest, CopiesSpendOneBudget) {
  SteadyTime now{};
  const auto deadline = Deadline::after(control_deadline, [&now] { return now; });
  // The copy is what is tested.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const auto copy = deadline;
  now += milliseconds(3000);
  EXPECT_EQ(copy.left(milliseconds(5000)), milliseconds(2000));
  EXPECT_EQ(deadline.left(milliseconds(5000)), milliseconds(2000));
}

TEST(DeadlineTest, NoneLeavesEachStepItsOwnLimitAndNeverPasses) {
  const auto none = Deadline::none();
  EXPECT_EQ(none.left(milliseconds(2000)), milliseconds(2000));
  EXPECT_FALSE(none.passed());
}

TEST(DeadlineTest, TheBudgetsOfTheCommands) {
  EXPECT_EQ(control_deadline, milliseconds(5000));
  EXPECT_EQ(artwork_deadline, milliseconds(8000));
}

}  // namespace
}  // namespace mirl::media
