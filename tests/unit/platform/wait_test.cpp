#include "app/platform/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace velmora::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(Wait, NothingOrLessReturnsAtOnceWithoutProcessing) {
  for (int ms : {0, -1, -1500}) {
    int pumps = 0;
    WaitProcessingEvents(ms, [&](int) { ++pumps; });
    EXPECT_EQ(pumps, 0) << ms;
  }
}

TEST(Wait, LastsAtLeastTheTimeAskedWhileEventsKeepComing) {
  // A pump that returns at once stands for a queue that is never empty: the wait must not
  // end early because events keep it busy.
  int pumps = 0;
  const auto start = Clock::now();
  WaitProcessingEvents(40, [&](int) { ++pumps; });
  EXPECT_GE(Clock::now() - start, milliseconds(40));
  EXPECT_GT(pumps, 1);
}

TEST(Wait, BlocksOnTheQueueWithTheTimeLeftAndHandlesTheDeadlineLast) {
  std::vector<int> timeouts;
  const auto start = Clock::now();
  WaitProcessingEvents(60, [&](int timeout) {
    timeouts.push_back(timeout);
    // An event arrives 15 ms into each block, or the timeout runs out first.
    std::this_thread::sleep_for(milliseconds(std::min(timeout, 15)));
  });
  EXPECT_GE(Clock::now() - start, milliseconds(60));
  ASSERT_GE(timeouts.size(), 3u);
  EXPECT_LE(timeouts.front(), 60);
  EXPECT_GT(timeouts.front(), 50);
  for (std::size_t i = 0; i + 1 < timeouts.size(); ++i) {
    EXPECT_GT(timeouts[i], 0) << "a zero timeout before the deadline would spin";
    if (i + 2 < timeouts.size()) {
      EXPECT_GE(timeouts[i], timeouts[i + 1]);
    }
  }
  EXPECT_EQ(timeouts.back(), 0) << "the events pending at the deadline are handled";
}

TEST(Wait, EndsOnceThereIsNothingLeftToWaitFor) {
  // The window closed in the third round: no more rounds, not even the last one at 0.
  std::vector<int> timeouts;
  const auto start = Clock::now();
  WaitProcessingEvents(
      10000, [&](int timeout) { timeouts.push_back(timeout); },
      [&] { return timeouts.size() == 3; });
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
  EXPECT_EQ(timeouts.size(), 3u);
  EXPECT_GT(timeouts.back(), 0);
}

}  // namespace
}  // namespace velmora::platform
