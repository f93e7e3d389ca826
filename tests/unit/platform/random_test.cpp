#include "app/platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace velmora::platform {
namespace {

TEST(RandomGenerator, FollowsTheCRuntimeSequence) {
  // The well-known first outputs of the C runtime's rand() after srand(1).
  RandomGenerator r;
  r.Seed(1);
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
    EXPECT_EQ(r.Next(), expected);
  }
}

TEST(RandomGenerator, UnseededStartsLikeSeedOne) {
  RandomGenerator r;
  EXPECT_EQ(r.Next(), 41);
}

TEST(RandomGenerator, BetweenTakesTheRemainderOfTheNextOutput) {
  RandomGenerator r;
  r.Seed(1);
  // 41 % 6 = 5, 18467 % 6 = 5, 6334 % 6 = 4, 26500 % 6 = 4
  EXPECT_EQ(r.Between(1, 6), 6);
  EXPECT_EQ(r.Between(1, 6), 6);
  EXPECT_EQ(r.Between(1, 6), 5);
  EXPECT_EQ(r.Between(1, 6), 5);
}

TEST(RandomGenerator, BoundsRules) {
  struct Case {
    int low, high;
    int expect_low, expect_high;
  };
  const Case cases[] = {
      {6, 1, 1, 6},    // reversed bounds are swapped
      {-5, 3, 0, 3},   // a negative bound counts as 0
      {3, -5, 0, 3},   // ... on either side, then swapped
      {-5, -1, 0, 0},  // both negative: always 0
      {7, 7, 7, 7},    // one value
      {0, 32767, 0, 32767},
  };
  for (const Case& c : cases) {
    RandomGenerator a;
    RandomGenerator b;
    a.Seed(12345);
    b.Seed(12345);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = a.Between(c.low, c.high);
      EXPECT_GE(v, c.expect_low) << c.low << ".." << c.high;
      EXPECT_LE(v, c.expect_high) << c.low << ".." << c.high;
      // The normalised call draws the same numbers.
      EXPECT_EQ(v, b.Between(c.expect_low, c.expect_high));
      seen.insert(v);
    }
    if (c.expect_high - c.expect_low < 10) {
      EXPECT_EQ(static_cast<int>(seen.size()), c.expect_high - c.expect_low + 1)
          << "every value of a small range comes up";
    }
  }
}

TEST(RandomGenerator, WidestRangeDoesNotOverflow) {
  RandomGenerator r;
  r.Seed(1);
  EXPECT_EQ(r.Between(0, 2147483647), 41);
}

TEST(ClockSeeder, OffsetGrowsByTheSeedsLowByteAndAHundred) {
  ClockSeeder s;
  EXPECT_EQ(s.SeedFor(1000), 1000u);
  EXPECT_EQ(s.offset(), 332u);  // 1000 % 256 = 232, + 100
  EXPECT_EQ(s.SeedFor(1000), 1332u);
  EXPECT_EQ(s.offset(), 484u);  // 1332 % 256 = 52, + 100
  EXPECT_EQ(s.SeedFor(2000), 2484u);
}

TEST(ClockSeeder, SameTickTwiceGivesDifferentSequences) {
  ClockSeeder s;
  RandomGenerator a;
  RandomGenerator b;
  a.Seed(s.SeedFor(77));
  b.Seed(s.SeedFor(77));
  EXPECT_NE(a.Next(), b.Next());
}

TEST(ClockSeeder, SeedWrapsAt32Bits) {
  ClockSeeder s;
  s.SeedFor(0);  // offset 100
  EXPECT_EQ(s.SeedFor(0xFFFFFFFFu), 99u);
}

}  // namespace
}  // namespace velmora::platform
