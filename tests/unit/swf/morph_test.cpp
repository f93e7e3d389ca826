/*
 * Blends morph shapes at ratios from 0 to 65535 and checks the corners, styles and records that
 * come out. GrowingBar supplies the usual input, and Corners passes the blended shape through
 * ShapeToLayers, so those tests also show that the result can be drawn. Start and end edges are
 * paired by their place in the lists.
 */
#include "stage/swf/morph.h"

#include <gtest/gtest.h>

#include "stage/swf/shape_geometry.h"

namespace velmora::swf {
namespace {

// The progress bar's growing mask: a one-pixel sliver that becomes a wide bar, each
// corner moving in a straight line.
DefineMorphShape GrowingBar() {
  DefineMorphShape m;
  m.fills = {MorphSolidFill{{255, 0, 0, 255}, {0, 0, 255, 0}}};
  m.lines = {MorphLineStyle{20, 60, {0, 0, 0, 255}, {0, 0, 0, 255}}};
  StyleChange start;
  start.move_to = Point{-5256, -216};
  start.fill_style1 = 1;
  m.start_edges = {start, StraightEdge{20, 0}, StraightEdge{0, 400}, StraightEdge{-20, 0},
                   StraightEdge{0, -400}};
  // The end list gives a position and no styles; the fill is chosen by the start list.
  StyleChange end;
  end.move_to = Point{-5235, -215};
  m.end_edges = {end, StraightEdge{10479, 0}, StraightEdge{0, 400}, StraightEdge{-10479, 0},
                 StraightEdge{0, -400}};
  return m;
}

std::vector<Point> Corners(const Shape& shape) {
  auto layers = ShapeToLayers(shape);
  EXPECT_TRUE(layers.ok());
  std::vector<Point> out;
  // Takes each command's end point, so four edges give five points, the last of them repeating the
  // first on a closed contour.
  for (const auto& c : (*layers)[0].fills[0].path) out.push_back(c.to);
  return out;
}

TEST(MorphShapeAt, EndsGiveTheStartAndEndShapes) {
  auto m = GrowingBar();
  const Shape at0 = MorphShapeAt(m, 0);
  EXPECT_EQ(Corners(at0),
            (std::vector<Point>{
                {-5256, -216}, {-5236, -216}, {-5236, 184}, {-5256, 184}, {-5256, -216}}));
  // The right side is at -5235 + 10479 = 5244.
  const Shape at1 = MorphShapeAt(m, 65535);
  EXPECT_EQ(
      Corners(at1),
      (std::vector<Point>{{-5235, -215}, {5244, -215}, {5244, 185}, {-5235, 185}, {-5235, -215}}));
  EXPECT_EQ(std::get<SolidFill>(at1.styles.fills[0]).color, (Rgba{0, 0, 255, 0}));
}

TEST(MorphShapeAt, MiddleBlendsCornersStylesAndStaysClosed) {
  const Shape at = MorphShapeAt(GrowingBar(), 32768);
  auto points = Corners(at);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points.front(), points.back()) << "the contour closes at every ratio";
  // The corner itself is blended, not the edge: the first corner rounds to -5245 and the blended
  // edge length to 5250, which would add up to 5 instead of 4.
  EXPECT_EQ(points[1], (Point{4, -215}));  // halfway between -5236 and 5244, rounded
  EXPECT_EQ(std::get<SolidFill>(at.styles.fills[0]).color,
            (Rgba{127, 0, 128, 127}));  // 32768 is just past half
  // Halfway between 20 and 60.
  EXPECT_EQ(at.styles.lines[0].width, 40);
}

TEST(MorphShapeAt, StraightPairedWithCurvedBlendsAsACurve) {
  DefineMorphShape m;
  m.fills = {MorphSolidFill{}};
  StyleChange s;
  s.move_to = Point{0, 0};
  s.fill_style1 = 1;
  m.start_edges = {s, StraightEdge{100, 0}};
  StyleChange e;
  e.move_to = Point{0, 0};
  m.end_edges = {e, CurvedEdge{50, 100, 50, -100}};
  const Shape at = MorphShapeAt(m, 65535);
  EXPECT_EQ(std::get<CurvedEdge>(at.records[1]), (CurvedEdge{50, 100, 50, -100}));
  const Shape half = MorphShapeAt(m, 32768);
  // The straight edge counts as a curve with its control point in the middle, (50, 0) then (50,
  // 0). Halfway to (50, 100) then (50, -100) gives these values.
  EXPECT_EQ(std::get<CurvedEdge>(half.records[1]), (CurvedEdge{50, 50, 50, -50}));
}

// Hostile tags must still give a drawable shape: a short end list, style arrays a morph
// cannot have, and deltas whose sum leaves the record range.
TEST(MorphShapeAt, MalformedEdgeListsStillGiveADrawableShape) {
  auto short_end = GrowingBar();
  short_end.end_edges.pop_back();
  const Shape at = MorphShapeAt(short_end, 65535);
  auto points = Corners(at);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[3], (Point{-5235, 185}));
  EXPECT_EQ(points[4], (Point{-5256, -216})) << "the unpaired edge stays where the start has it";

  auto new_styles = GrowingBar();
  std::get<StyleChange>(new_styles.start_edges[0]).new_styles = ShapeStyles{};
  const Shape dropped = MorphShapeAt(new_styles, 0);
  // Had the empty arrays been kept, they would have replaced the bar's styles and left fill 1
  // pointing at nothing.
  EXPECT_FALSE(std::get<StyleChange>(dropped.records[0]).new_styles.has_value());
  EXPECT_EQ(Corners(dropped), Corners(MorphShapeAt(GrowingBar(), 0)));

  DefineMorphShape far;
  far.fills = {MorphSolidFill{}};
  StyleChange s;
  s.move_to = Point{INT32_MAX - 10, 0};
  s.fill_style1 = 1;
  far.start_edges = {s, StraightEdge{INT32_MAX, 0}, StraightEdge{INT32_MIN, 0}};
  far.end_edges = far.start_edges;
  // The first edge takes the pen to 4294967284, which 32 bits cannot hold. Both lists are the
  // same, so the deltas must come back unchanged, at the two ends of the 32-bit range.
  const Shape clamped = MorphShapeAt(far, 0);  // the pen passes 2^31 on the way
  EXPECT_EQ(std::get<StraightEdge>(clamped.records[1]).dx, INT32_MAX);
  EXPECT_EQ(std::get<StraightEdge>(clamped.records[2]).dx, INT32_MIN);
}

}  // namespace
}  // namespace velmora::swf
