#include "stage/movie/svg/fill_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::movie {
namespace {

// A closed polygon, as a fill receives it: the last segment returns to the start.
Contour Polygon(std::vector<Vec2> points) {
  Contour c{points.front(), {}, true};
  for (std::size_t i = 1; i < points.size(); ++i) c.segments.push_back({false, {}, points[i]});
  c.segments.push_back({false, {}, points.front()});
  return c;
}

// The square [x0, x1] x [y0, y1], from (x0, y0) one way round or the other.
Contour Square(double x0, double y0, double x1, double y1, bool reversed = false) {
  if (reversed) return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

TEST(FillRule, NonzeroRegroupsForEvenOddOrSaysWhyNot) {
  const Contour outer = Square(0, 0, 10, 10);
  const Contour bow_tie = Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    FillRule rule;
    bool opaque;
    // By index into `contours`; empty when refused.
    std::vector<std::vector<std::size_t>> groups;
    std::string refusal;
  };
  const Case cases[] = {
      {"a hole running the other way is kept",
       {outer, Square(3, 3, 7, 7, true)},
       FillRule::kNonZero,
       true,
       {{0, 1}},
       ""},
      // Inside the inner square the winding is 2: still filled, so the inner edge goes.
      {"a subpath inside one running the same way is dropped",
       {outer, Square(3, 3, 7, 7)},
       FillRule::kNonZero,
       true,
       {{0}},
       ""},
      {"even-odd keeps every subpath as drawn",
       {outer, Square(3, 3, 7, 7)},
       FillRule::kEvenOdd,
       true,
       {{0, 1}},
       ""},
      // Starting on the outer's edge, the notch must still count as inside it.
      {"a hole touching the outer edge from inside",
       {outer, Square(0, 2, 5, 8, true)},
       FillRule::kNonZero,
       true,
       {{0, 1}},
       ""},
      {"squares side by side touch without crossing",
       {outer, Square(10, 0, 20, 10)},
       FillRule::kNonZero,
       false,
       {{0, 1}},
       ""},
      {"squares touching at a corner",
       {outer, Square(10, 10, 20, 20)},
       FillRule::kNonZero,
       false,
       {{0, 1}},
       ""},
      {"opaque crossing subpaths one way round fill one by one",
       {outer, Square(5, 5, 15, 15)},
       FillRule::kNonZero,
       true,
       {{0}, {1}},
       ""},
      {"translucent crossing subpaths",
       {outer, Square(5, 5, 15, 15)},
       FillRule::kNonZero,
       false,
       {},
       "the translucent nonzero fill of crossing subpaths"},
      {"crossing subpaths running both ways",
       {outer, Square(5, 5, 15, 15, true)},
       FillRule::kNonZero,
       true,
       {},
       "the nonzero fill of crossing subpaths running both ways round"},
      {"a subpath crossing itself under nonzero",
       {bow_tie},
       FillRule::kNonZero,
       true,
       {},
       "the nonzero fill of a subpath that crosses itself"},
      {"a subpath crossing itself under even-odd", {bow_tie}, FillRule::kEvenOdd, false, {{0}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto groups = FillGroups(c.contours, c.rule, c.opaque);
    if (!c.refusal.empty()) {
      ASSERT_FALSE(groups.ok());
      EXPECT_EQ(groups.error().what, c.refusal);
      continue;
    }
    ASSERT_TRUE(groups.ok()) << groups.error().what;
    ASSERT_EQ(groups->size(), c.groups.size());
    for (std::size_t g = 0; g < c.groups.size(); ++g) {
      ASSERT_EQ((*groups)[g].size(), c.groups[g].size()) << "group " << g;
      for (std::size_t i = 0; i < c.groups[g].size(); ++i) {
        const Contour& got = (*groups)[g][i];
        const Contour& want = c.contours[c.groups[g][i]];
        EXPECT_EQ(got.start.x, want.start.x);
        EXPECT_EQ(got.start.y, want.start.y);
        EXPECT_EQ(got.segments.size(), want.segments.size());
      }
    }
  }
}

TEST(FillRule, OpaqueOnlyWhenEveryColourIs) {
  swf::GradientFill gradient;
  gradient.gradient.stops = {{0, {0, 0, 0, 255}}, {255, {0, 0, 0, 255}}};
  EXPECT_TRUE(IsOpaque(gradient));
  gradient.gradient.stops[1].color.a = 254;
  EXPECT_FALSE(IsOpaque(gradient));
  EXPECT_TRUE(IsOpaque(swf::SolidFill{{1, 2, 3, 255}}));
  EXPECT_FALSE(IsOpaque(swf::SolidFill{{1, 2, 3, 0}}));
}

}  // namespace
}  // namespace velmora::movie
