/*
 * Checks the conversion between shape records and drawable paths in both directions. ShapeToLayers
 * turns relative edges, each with a fill on either side, into contours per fill and strokes per
 * line style, and starts a layer whenever new style arrays appear. PathsToRecords goes the other
 * way, and its output is mostly checked by feeding it back through ShapeToLayers. Small helpers
 * build records and paths, and Describe turns a path into text for comparison.
 */
#include "stage/swf/shape_geometry.h"

#include <gtest/gtest.h>

namespace velmora::swf {
namespace {

using Kind = PathCommand::Kind;

// Path commands hold absolute points, whereas the record helpers Line and CurvedEdge hold steps
// from the pen.
PathCommand M(int32_t x, int32_t y) { return {Kind::kMoveTo, {}, {x, y}}; }
PathCommand L(int32_t x, int32_t y) { return {Kind::kLineTo, {}, {x, y}}; }
PathCommand Q(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  return {Kind::kQuadTo, {cx, cy}, {x, y}};
}

// An unset member leaves the current style as it is, 0 turns it off, and higher numbers count from
// 1 into the style arrays.
struct Styles {
  std::optional<uint32_t> fill0, fill1, line;
};
ShapeRecord Style(Styles s, std::optional<Point> move = std::nullopt) {
  StyleChange c;
  c.move_to = move;
  c.fill_style0 = s.fill0;
  c.fill_style1 = s.fill1;
  c.line_style = s.line;
  return c;
}
// Lifts the pen and keeps the current styles, so edges after it still belong to the same fill.
ShapeRecord Move(int32_t x, int32_t y) { return Style({}, Point{x, y}); }
ShapeRecord Line(int32_t dx, int32_t dy) { return StraightEdge{dx, dy}; }

std::vector<ShapeLayer> LayersOf(StyleCounts counts, const std::vector<ShapeRecord>& records) {
  auto layers = ShapeToLayers(counts, records);
  EXPECT_TRUE(layers.ok()) << layers.error().message();
  return layers.ok() ? *layers : std::vector<ShapeLayer>{};
}

// Every command ends with a space, the last one included, so the expected strings do too.
std::string Describe(const Path& path) {
  std::string s;
  for (const auto& c : path) {
    const char* k = c.kind == Kind::kMoveTo ? "M" : c.kind == Kind::kLineTo ? "L" : "Q";
    s += k;
    if (c.kind == Kind::kQuadTo)
      s += std::to_string(c.control.x) + "," + std::to_string(c.control.y) + " ";
    s += std::to_string(c.to.x) + "," + std::to_string(c.to.y) + " ";
  }
  return s;
}

// Two squares side by side; the shared border is one edge with fill 1 on its right and
// fill 2 on its left, as drawing tools store it.
TEST(ShapeToLayers, SharedBorderClosesBothFills) {
  auto layers =
      LayersOf({2, 0}, {Style({0, 1, {}}, Point{0, 0}), Line(20, 0), Style({2, {}, {}}),
                        Line(0, 20), Style({0, {}, {}}), Line(-20, 0), Line(0, -20),
                        Style({0, 2, {}}, Point{20, 0}), Line(20, 0), Line(0, 20), Line(-20, 0)});
  ASSERT_EQ(layers.size(), 1u);
  ASSERT_EQ(layers[0].fills.size(), 2u);
  EXPECT_EQ(Describe(layers[0].fills[0].path), "M0,0 L20,0 L20,20 L0,20 L0,0 ");
  EXPECT_EQ(layers[0].fills[1].fill_style, 2u);
  // The shared edge was drawn from (20, 0) to (20, 20) with fill 2 on its left, so for this fill
  // it is turned round and runs up from (20, 20).
  EXPECT_EQ(Describe(layers[0].fills[1].path), "M20,20 L20,0 L40,0 L40,20 L20,20 ");
}

// A square with a square hole: the hole's edges carry the fill on their left, so they
// come out reversed, as a second contour of the same fill.
TEST(ShapeToLayers, HoleBecomesAReversedContour) {
  auto layers = LayersOf({1, 0}, {Style({0, 1, {}}, Point{0, 0}), Line(60, 0), Line(0, 60),
                                  Line(-60, 0), Line(0, -60), Style({1, 0, {}}, Point{20, 20}),
                                  Line(20, 0), Line(0, 20), Line(-20, 0), Line(0, -20)});
  ASSERT_EQ(layers[0].fills.size(), 1u);
  // The hole was drawn through (40, 20), (40, 40) and (20, 40); turned round, it visits them in
  // the opposite order from the same start.
  EXPECT_EQ(Describe(layers[0].fills[0].path),
            "M0,0 L60,0 L60,60 L0,60 L0,0 M20,20 L20,40 L40,40 L40,20 L20,20 ");
}

TEST(ShapeToLayers, EdgesOutOfOrderAreLinkedEndToStart) {
  auto layers =
      LayersOf({1, 0}, {Style({{}, 1, {}}, Point{20, 0}), Line(0, 20), Move(0, 0), Line(20, 0),
                        Move(0, 20), Line(0, -20), Move(20, 20), Line(-20, 0)});
  // Starts with the first edge recorded and then looks for one that begins where the last ended:
  // (20, 20), (0, 20), (0, 0) and back to (20, 0).
  EXPECT_EQ(Describe(layers[0].fills[0].path), "M20,0 L20,20 L0,20 L0,0 L20,0 ");
}

TEST(ShapeToLayers, LineStyleChangeMidContourKeepsTheFillWhole) {
  auto layers = LayersOf({1, 2}, {Style({{}, 1, 1}, Point{0, 0}), Line(20, 0), Line(0, 20),
                                  Style({{}, {}, 2}), Line(-20, 0), Line(0, -20)});
  // Fills are gathered by fill style and strokes by line style, so a change of line splits the
  // stroke and not the fill.
  EXPECT_EQ(Describe(layers[0].fills[0].path), "M0,0 L20,0 L20,20 L0,20 L0,0 ");
  ASSERT_EQ(layers[0].strokes.size(), 2u);
  EXPECT_EQ(Describe(layers[0].strokes[0].path), "M0,0 L20,0 L20,20 ");
  EXPECT_EQ(Describe(layers[0].strokes[1].path), "M20,20 L0,20 L0,0 ");
}

TEST(ShapeToLayers, CurvesStayQuadraticAndReverseWithTheirSide) {
  auto layers = LayersOf(
      {1, 0}, {Style({1, {}, {}}, Point{0, 0}), CurvedEdge{10, -10, 10, 10}, Line(-20, 0)});
  // The fill is on the left, so the order of the edges and the direction of each are reversed. The
  // curve ran from (0, 0) to (20, 0); swapping its ends leaves the control point at (10, -10).
  EXPECT_EQ(Describe(layers[0].fills[0].path), "M0,0 L20,0 Q10,-10 0,0 ");
}

TEST(ShapeToLayers, NewStyleArraysStartANewLayer) {
  StyleChange next;
  // Two fills replace the single one, so the new arrays must take effect before index 2 in the
  // same record is checked. The index stored in a layer refers to that layer's own arrays.
  next.new_styles = ShapeStyles{{SolidFill{}, SolidFill{}}, {}};
  next.fill_style1 = 2;
  next.move_to = Point{100, 100};
  auto layers = LayersOf({1, 0}, {Style({{}, 1, {}}, Point{0, 0}), Line(10, 0), Line(0, 10),
                                  Line(-10, -10), next, Line(10, 0), Line(-10, 10)});
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].fills[0].fill_style, 1u);
  ASSERT_EQ(layers[1].fills.size(), 1u);
  EXPECT_EQ(layers[1].fills[0].fill_style, 2u);
  EXPECT_EQ(Describe(layers[1].fills[0].path), "M100,100 L110,100 L100,110 ");
}

TEST(ShapeToLayers, StyleIndexBeyondTheArraysIsAnError) {
  auto layers = ShapeToLayers({1, 0}, {Style({{}, 2, {}}, Point{0, 0}), Line(1, 0)});
  ASSERT_FALSE(layers.ok());
  EXPECT_NE(layers.error().what.find("fill style index 2"), std::string::npos);
  // No edge follows, so the index has to be checked when the style is set, not when it is first
  // drawn with.
  auto lines = ShapeToLayers({1, 0}, {Style({{}, {}, 1})});
  EXPECT_FALSE(lines.ok());
}

TEST(ShapeToLayers, CoordinateOverflowIsAnError) {
  std::vector<ShapeRecord> records = {Style({{}, 1, {}}, Point{0, 0})};
  // 40000 steps of 65535 reach 2621400000, beyond the 32-bit limit of 2147483647; the sum passes
  // it at step 32769.
  for (int i = 0; i < 40000; ++i) records.push_back(Line(65535, 0));
  EXPECT_FALSE(ShapeToLayers({1, 0}, records).ok());
}

// The builder's direction: contours with styles become records and read back the same.
TEST(PathsToRecords, RecordsReadBackAsTheSamePaths) {
  std::vector<StyledPath> paths = {
      {1,
       1,
       {M(0, 0), L(60, 0), Q(80, 30, 60, 60), L(0, 60), L(0, 0), M(20, 20), L(20, 40), L(40, 40),
        L(20, 20)}},
      {2, 0, {M(100, 0), L(120, 0), L(120, 20), L(100, 0)}},
  };
  auto records = PathsToRecords(paths);
  auto layers = LayersOf({2, 1}, records);
  ASSERT_EQ(layers[0].fills.size(), 2u);
  EXPECT_EQ(Describe(layers[0].fills[0].path), Describe(paths[0].path));
  EXPECT_EQ(Describe(layers[0].fills[1].path), Describe(paths[1].path));
  ASSERT_EQ(layers[0].strokes.size(), 1u);
  EXPECT_EQ(Describe(layers[0].strokes[0].path), Describe(paths[0].path));
}

TEST(PathsToRecords, StylesAreSetOnlyWhereTheyChange) {
  std::vector<StyledPath> paths = {
      {1, 0, {M(0, 0), L(10, 0), L(0, 10), L(0, 0)}},
      {1, 0, {M(0, 0), L(0, 0), L(-10, 0), L(0, -10), L(0, 0)}},  // a zero-length edge
  };
  auto records = PathsToRecords(paths);
  // The second contour has the same fill and starts where the pen already is, so it adds neither a
  // style change nor a move, and its zero-length edge is dropped.
  std::vector<ShapeRecord> expected = {Style({{}, 1, {}}, Point{0, 0}),
                                       Line(10, 0),
                                       Line(-10, 10),
                                       Line(0, -10),
                                       Line(-10, 0),
                                       Line(10, -10),
                                       Line(0, 10)};
  EXPECT_TRUE(records == expected);
}

TEST(PathsToRecords, LongEdgesAreSplitToFitTheRecord) {
  auto records = PathsToRecords({{1, 0, {M(0, 0), L(200000, 0), L(0, 0)}}});
  for (const auto& r : records) {
    if (auto* e = std::get_if<StraightEdge>(&r)) {
      // A step of 200000 needs at least four pieces.
      EXPECT_LE(std::abs(e->dx), 65535);
    }
  }
  auto layers = LayersOf({1, 0}, records);
  auto path = layers[0].fills[0].path;
  // The pieces must add up exactly in both directions, or the contour would not end at its start.
  EXPECT_EQ(path.back().to, (Point{0, 0}));
}

}  // namespace
}  // namespace velmora::swf
