/*
 * Checks the box type through tables of cases: growing by boxes and points, building from a Rect,
 * widening, overlap, containment and mapping. The empty flag decides alone whether a box counts,
 * whatever its four values say, and kStaleEmpty carries that rule through the tests. Overlap
 * leaves touching edges out, whereas containment takes them in.
 */
#include "stage/swf/bounds.h"

#include <gtest/gtest.h>

namespace velmora::swf {
namespace {

// Takes both corners as x0, y0, x1, y1, an order that differs from Rect's.
Bounds Box(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1, false}; }

// An empty box whose four values are left over from elsewhere: they must not count.
constexpr Bounds kStaleEmpty{-50, -50, 50, 50, true};

TEST(Bounds, GrowsToHoldWhatIsAdded) {
  struct Case {
    const char* what;
    Bounds box;
    Bounds added;
    Bounds want;
  } cases[] = {
      {"an empty box becomes the other, origin left out",
       {},
       Box(10, 20, 30, 40),
       Box(10, 20, 30, 40)},
      {"stale values of an empty box are dropped", kStaleEmpty, Box(10, 20, 30, 40),
       Box(10, 20, 30, 40)},
      {"adding an empty box changes nothing", Box(10, 20, 30, 40), kStaleEmpty,
       Box(10, 20, 30, 40)},
      {"two empty boxes stay empty", {}, kStaleEmpty, {}},
      {"a box reaching out on two sides", Box(10, 20, 30, 40), Box(-5, 25, 35, 30),
       Box(-5, 20, 35, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Add changes the box in place, so it works on a copy of the const case.
    Bounds b = c.box;
    b.Add(c.added);
    EXPECT_EQ(b, c.want);
  }

  Bounds points;
  points.Add(-3, 7);
  // Merging the first point with zeros would give (-3, 0) to (0, 7) instead.
  EXPECT_EQ(points, Box(-3, 7, -3, 7)) << "the first point is the whole box";
  points.Add(4, -2);
  points.Add(1, 1);
  EXPECT_EQ(points, Box(-3, -2, 4, 7));
}

TEST(Bounds, FromARectInEitherCornerOrder) {
  // Rect lists both x values before both y values, so this is x from -20 to 100 and y from 40 to
  // 60. The next line swaps the two x values and must give the same box.
  EXPECT_EQ(Bounds::From(Rect{-20, 100, 40, 60}), Box(-20, 40, 100, 60));
  EXPECT_EQ(Bounds::From(Rect{100, -20, 60, 40}), Box(-20, 40, 100, 60));
}

TEST(Bounds, GrownWidensEverySideAndLeavesAnEmptyBoxEmpty) {
  EXPECT_EQ(Box(10, 20, 30, 40).Grown(5), Box(5, 15, 35, 45));
  EXPECT_TRUE(Bounds{}.Grown(5).empty);
  // Zeros widened by 5 would run from -5 to 5 and hold the origin.
  EXPECT_FALSE(Bounds{}.Grown(5).Contains(0, 0)) << "no box around the origin";
}

TEST(Bounds, IntersectsOnlyWhereTheyShareAnArea) {
  const Bounds box = Box(0, 0, 10, 10);
  struct Case {
    const char* what;
    Bounds other;
    bool want;
  } cases[] = {
      {"overlapping a corner", Box(5, 5, 15, 15), true},
      {"inside", Box(2, 2, 3, 3), true},
      {"touching the right edge", Box(10, 0, 20, 10), false},
      {"touching the bottom edge", Box(0, 10, 10, 20), false},
      {"touching a corner", Box(10, 10, 20, 20), false},
      {"beside, overlapping in x only", Box(2, 11, 8, 20), false},
      {"empty, though its values overlap", kStaleEmpty, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(box.Intersects(c.other), c.want);
    // Swapping the operands also tests an empty box on the left-hand side.
    EXPECT_EQ(c.other.Intersects(box), c.want) << "the other way round";
  }
}

TEST(Bounds, ContainsItsEdgesAndAnEmptyBoxNothing) {
  const Bounds box = Box(0, 0, 10, 20);
  struct Case {
    double x, y;
    bool want;
  } cases[] = {
      {5, 5, true},   {0, 0, true},   {10, 20, true}, {10, 0, true},
      {-1, 5, false}, {11, 5, false}, {5, -1, false}, {5, 21, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.Contains(c.x, c.y), c.want) << c.x << ", " << c.y;
  }
  // Its stale values do surround the origin, so the flag must be looked at first.
  EXPECT_FALSE(kStaleEmpty.Contains(0, 0));
}

// A map that turns the box an eighth round (and scales it): every corner lands somewhere
// else, two of them outside the box the other two would make, and the box holds all four.
TEST(Bounds, MappedCornersHoldEveryMappedCorner) {
  const auto turn = [](double& x, double& y) {
    // x is overwritten before y is worked out, so the old value has to be kept.
    const double was_x = x;
    x = was_x - y;
    y = was_x + y;
  };
  // The corners land on (-10, 30), (10, 50), (-30, 90) and (-50, 70). Mapping just the first and
  // last of the box's corners, (10, 20) and (30, 60), would give x from -30 to -10 and lose both
  // outer sides.
  EXPECT_EQ(Box(10, 20, 30, 60).MappedCorners(turn), Box(-50, 30, 10, 90));
  EXPECT_EQ(kStaleEmpty.MappedCorners(turn), Bounds{});
}

}  // namespace
}  // namespace velmora::swf
