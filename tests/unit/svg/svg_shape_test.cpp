#include "stage/movie/svg/svg_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/unit/svg/svg_test_support.h"

namespace velmora::movie {
namespace {

using swf::PathCommand;
using test::Convert;
using test::Covers;
using test::LayersOf;
using Kind = PathCommand::Kind;

PathCommand M(int32_t x, int32_t y) { return {Kind::kMoveTo, {}, {x, y}}; }
PathCommand L(int32_t x, int32_t y) { return {Kind::kLineTo, {}, {x, y}}; }
PathCommand Q(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  return {Kind::kQuadTo, {cx, cy}, {x, y}};
}

swf::Rgba Solid(const swf::FillStyle& f) { return std::get<swf::SolidFill>(f).color; }

TEST(SvgShape, RectAndPathGiveTheirEdgesInTwips) {
  struct Case {
    const char* element;
    swf::Path path;
    swf::Rect bounds;
  };
  const Case cases[] = {
      {R"~(<rect x="1" y="2" width="3" height="4" fill="#f00"/>)~",
       {M(20, 40), L(80, 40), L(80, 120), L(20, 120), L(20, 40)},
       {20, 80, 40, 120}},
      // relative moves, H and V, and an implicit line after a move
      {R"~(<path fill="#ff0000" d="m10 10 5 0 v5 H10 z"/>)~",
       {M(200, 200), L(300, 200), L(300, 300), L(200, 300), L(200, 200)},
       {200, 300, 200, 300}},
      {R"~(<polygon fill="red" points="0,0 2.5,0 0,1.25"/>)~",
       {M(0, 0), L(50, 0), L(0, 25), L(0, 0)},
       {0, 50, 0, 25}},
      // T reflects the previous control point; the fill closes the open path
      {R"~(<path fill="#ff0000" d="M0 0 Q 10 10 20 0 T 40 0"/>)~",
       {M(0, 0), Q(200, 200, 400, 0), Q(600, -200, 800, 0), L(0, 0)},
       {0, 800, -100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    auto tag = Convert(c.element);
    EXPECT_EQ(tag.version, 3);
    EXPECT_EQ(tag.bounds, c.bounds);
    ASSERT_EQ(tag.shape.styles.fills.size(), 1u);
    EXPECT_EQ(Solid(tag.shape.styles.fills[0]), (swf::Rgba{255, 0, 0, 255}));
    auto layers = LayersOf(tag);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].fills.size(), 1u);
    EXPECT_EQ(layers[0].fills[0].path, c.path);
    EXPECT_TRUE(layers[0].strokes.empty());
  }
}

TEST(SvgShape, TransformsNestAndStrokesScaleWithThem) {
  struct Case {
    const char* outer;
    const char* inner;
    swf::Rect bounds;  // of the unit square at (1, 1), unstroked
  };
  const Case cases[] = {
      {"translate(10)", "scale(2)", {240, 280, 40, 80}},
      {"scale(2 3)", "translate(1 1)", {80, 120, 120, 180}},
      {"rotate(90)", "translate(1 0)", {-40, -20, 40, 60}},
      {"rotate(90 5 5)", "", {160, 180, 20, 40}},
      {"matrix(1 0 0 1 5 5)", "skewX(45)", {140, 180, 120, 140}},
      {"skewY(45)", "", {20, 40, 40, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.outer) + " / " + c.inner);
    auto tag = Convert(std::string("<g transform=\"") + c.outer + "\"><g transform=\"" + c.inner +
                       "\"><rect x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></g></g>");
    EXPECT_EQ(tag.bounds, c.bounds);
  }
  // A stroke's width follows the transform (the mean scale), and the bounds include it.
  auto tag = Convert(R"~(<g transform="scale(2)" stroke="#000" stroke-width="1.5" fill="none">
                          <path d="M 1 1 L 5 1"/></g>)~");
  ASSERT_EQ(tag.shape.styles.lines.size(), 1u);
  EXPECT_EQ(tag.shape.styles.lines[0].width, 60);
  EXPECT_EQ(tag.bounds, (swf::Rect{10, 230, 10, 70}));
}

TEST(SvgShape, CubicsAndArcsBecomeQuadraticsWithinTheTolerance) {
  auto cubic = [](double t) {
    // M 10 80 C 40 10 65 10 95 80, then S 150 150 180 80 (reflected first control)
    Vec2 p[2][4] = {{{10, 80}, {40, 10}, {65, 10}, {95, 80}},
                    {{95, 80}, {125, 150}, {150, 150}, {180, 80}}};
    int k = t < 1 ? 0 : 1;
    double u = t - k;
    const Vec2* q = p[k];
    double a = (1 - u) * (1 - u) * (1 - u), b = 3 * (1 - u) * (1 - u) * u, c = 3 * (1 - u) * u * u,
           d = u * u * u;
    return Vec2{a * q[0].x + b * q[1].x + c * q[2].x + d * q[3].x,
                a * q[0].y + b * q[1].y + c * q[2].y + d * q[3].y};
  };
  for (double tolerance : {0.05, 0.5}) {
    SCOPED_TRACE(tolerance);
    SvgShapeOptions options;
    options.tolerance = tolerance;
    auto tag = Convert(
        R"~(<path fill="none" stroke="#000" d="M 10 80 C 40 10 65 10 95 80 S 150 150 180 80"/>)~",
        options);
    auto layers = LayersOf(tag);
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].strokes.size(), 1u);
    auto lines = test::Polylines(layers[0].strokes[0].path);
    // Rounding to whole twips adds up to half a twip on each axis.
    double allowed = tolerance + 0.5 / 20 * std::sqrt(2.0);
    double worst = 0;
    for (int i = 0; i <= 400; ++i)
      worst = std::max(worst, test::DistanceTo(lines, cubic(i / 200.0)));
    EXPECT_LE(worst, allowed);
    std::size_t curves = 0;
    for (const auto& c : layers[0].strokes[0].path) curves += c.kind == Kind::kQuadTo;
    EXPECT_GE(curves, 2u);
    EXPECT_LE(curves, tolerance < 0.1 ? 24u : 8u);
  }
  // Arcs: a half circle of radius 40 about (50, 50) drawn with A, and a full circle.
  for (const char* element :
       {R"~(<path fill="none" stroke="#000" d="M 10 50 A 40 40 0 0 1 90 50"/>)~",
        R"~(<path fill="none" stroke="#000" d="M10 50a40 40 0 0180 0"/>)~",
        R"~(<circle fill="none" stroke="#000" cx="50" cy="50" r="40"/>)~"}) {
    SCOPED_TRACE(element);
    auto layers = LayersOf(Convert(element));
    ASSERT_EQ(layers.size(), 1u);
    double worst = 0;
    for (const auto& line : test::Polylines(layers[0].strokes[0].path))
      for (Vec2 p : line) worst = std::max(worst, std::abs(std::hypot(p.x - 50, p.y - 50) - 40));
    EXPECT_LE(worst, 0.05 + 0.04);
    // The arc sweeps through the top (y 10), not the bottom.
    auto box = Convert(element).bounds;
    EXPECT_NEAR(box.y_min, 10 * 20 - 10, 2);
  }
}

// Where the SWF gradient square puts a point of the gradient: u along -16384..16384.
Vec2 SquarePoint(const swf::Matrix& m, double u, double v) {
  double a = m.scale_x / 65536.0, b = m.rotate_skew0 / 65536.0, c = m.rotate_skew1 / 65536.0,
         d = m.scale_y / 65536.0;
  return {(a * u + c * v + m.translate_x) / 20, (b * u + d * v + m.translate_y) / 20};
}

TEST(SvgShape, GradientStopsLandWhereTheSvgPutsThem) {
  // Linear: stops at 0, 0.25 and 1 from (10, 0) to (30, 0) in gradient space, moved by the
  // gradient transform (scale 2 then translate 5) and the group (translate 100 50, rotate 90).
  auto tag = Convert(R"~(
      <defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="10" y1="0" x2="30" y2="0"
                            gradientTransform="translate(5 0) scale(2)" spreadMethod="reflect">
        <stop offset="0" stop-color="#ff0000"/>
        <stop offset="25%" stop-color="#00ff00" stop-opacity="0.5"/>
        <stop offset="1" stop-color="#0000ff"/></linearGradient></defs>
      <g transform="translate(100 50) rotate(90)"><rect x="0" y="-20" width="80" height="40" fill="url(#g)"/></g>)~");
  ASSERT_EQ(tag.shape.styles.fills.size(), 1u);
  const auto& fill = std::get<swf::GradientFill>(tag.shape.styles.fills[0]);
  EXPECT_EQ(fill.kind, swf::GradientFill::Kind::kLinear);
  EXPECT_EQ(fill.gradient.spread_mode, 1);
  ASSERT_EQ(fill.gradient.stops.size(), 3u);
  EXPECT_EQ(fill.gradient.stops[1].ratio, 64);
  EXPECT_EQ(fill.gradient.stops[1].color, (swf::Rgba{0, 255, 0, 128}));
  // Gradient space x maps to user x 5 + 2x; rotate(90) sends (x, y) to (-y, x).
  for (double offset : {0.0, 0.25, 1.0}) {
    double gx = 5 + 2 * (10 + 20 * offset);
    Vec2 want{100 - 0, 50 + gx};
    Vec2 got = SquarePoint(fill.matrix, -16384 + offset * 32768, 0);
    EXPECT_NEAR(got.x, want.x, 0.05) << offset;
    EXPECT_NEAR(got.y, want.y, 0.05) << offset;
  }
  // Radial in bounding-box units: centre at the box's middle, radius half its width and
  // half its height along each axis (an ellipse on a 40 × 20 box).
  auto radial = Convert(R"~(
      <radialGradient id="r"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#000" stop-opacity="0"/></radialGradient>
      <radialGradient id="r2" xlink:href="#r" cx="0.5" cy="0.5" r="0.5"/>
      <rect x="10" y="20" width="40" height="20" fill="url(#r2)"/>)~");
  const auto& rf = std::get<swf::GradientFill>(radial.shape.styles.fills[0]);
  EXPECT_EQ(rf.kind, swf::GradientFill::Kind::kRadial);
  ASSERT_EQ(rf.gradient.stops.size(), 2u);  // inherited through xlink:href
  EXPECT_EQ(rf.gradient.stops[1].color.a, 0);
  Vec2 centre = SquarePoint(rf.matrix, 0, 0);
  Vec2 right = SquarePoint(rf.matrix, 16384, 0);
  Vec2 bottom = SquarePoint(rf.matrix, 0, 16384);
  EXPECT_NEAR(centre.x, 30, 0.05);
  EXPECT_NEAR(centre.y, 30, 0.05);
  EXPECT_NEAR(right.x, 50, 0.05);
  EXPECT_NEAR(right.y, 30, 0.05);
  EXPECT_NEAR(bottom.x, 30, 0.05);
  EXPECT_NEAR(bottom.y, 40, 0.05);
}

TEST(SvgShape, OpacitiesMultiplyIntoAlpha) {
  auto tag = Convert(R"~(
      <g opacity="0.5" fill-opacity="0.5">
        <rect width="1" height="1" fill="#102030"/>
        <g opacity="0.5"><rect x="2" width="1" height="1" fill="#102030" fill-opacity="1"
                               stroke="#fff" stroke-opacity="0.8"/></g>
        <rect x="4" width="1" height="1" fill="url(#g)"/>
      </g>
      <linearGradient id="g" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="1" y2="0">
        <stop offset="0" stop-color="#000" stop-opacity="0.5"/><stop offset="1" stop-color="#000"/>
      </linearGradient>)~");
  const auto& fills = tag.shape.styles.fills;
  const auto& lines = tag.shape.styles.lines;
  // The two squares come to the same colour (0.5 × 0.5 and 0.25 × 1) and share it.
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(Solid(fills[0]), (swf::Rgba{0x10, 0x20, 0x30, 64}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].color, (swf::Rgba{255, 255, 255, 51}));  // 0.25 × 0.8
  const auto& g = std::get<swf::GradientFill>(fills[1]);
  EXPECT_EQ(g.gradient.stops[0].color.a, 32);  // 0.5 × 0.25
  EXPECT_EQ(g.gradient.stops[1].color.a, 64);
}

TEST(SvgShape, FillRulesHoldAsEvenOddShapeFills) {
  // An outer square 0..10 and an inner one 3..7, the inner drawn either way round.
  const char* same = "M 0 0 L 10 0 L 10 10 L 0 10 Z M 3 3 L 7 3 L 7 7 L 3 7 Z";
  const char* reversed = "M 0 0 L 10 0 L 10 10 L 0 10 Z M 3 3 L 3 7 L 7 7 L 7 3 Z";
  struct Case {
    const char* rule;
    const char* d;
    bool hole;
  };
  const Case cases[] = {
      {"evenodd", same, true},
      {"evenodd", reversed, true},
      {"nonzero", same, false},
      {"nonzero", reversed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.d);
    auto layers = LayersOf(Convert(std::string("<path fill=\"#000\" fill-rule=\"") + c.rule +
                                   "\" d=\"" + c.d + "\"/>"));
    ASSERT_EQ(layers.size(), 1u);
    ASSERT_EQ(layers[0].fills.size(), 1u);
    const auto& path = layers[0].fills[0].path;
    EXPECT_TRUE(Covers(path, {1, 1}));
    EXPECT_EQ(Covers(path, {5, 5}), !c.hole);
    EXPECT_FALSE(Covers(path, {11, 5}));
  }
  // Nested three deep under nonzero: outer and middle one way, the innermost back.
  auto layers = LayersOf(Convert(
      R"~(<path fill="#000" d="M 0 0 L 10 0 L 10 10 L 0 10 Z M 2 2 L 8 2 L 8 8 L 2 8 Z
                              M 4 4 L 4 6 L 6 6 L 6 4 Z"/>)~"));
  EXPECT_TRUE(Covers(layers[0].fills[0].path, {3, 3}));
  EXPECT_TRUE(Covers(layers[0].fills[0].path, {5, 5}));  // winding 1: still filled
  // Crossing subpaths. Even-odd converts as it stands. Under nonzero, opaque subpaths all
  // one way round are filled one by one (their union); translucent ones, or one running
  // the other way, are refused by name.
  const char* crossing = "M 0 0 L 4 0 L 4 4 L 0 4 Z M 2 2 L 6 2 L 6 6 L 2 6 Z";
  const char* crossing_back = "M 0 0 L 4 0 L 4 4 L 0 4 Z M 2 2 L 2 6 L 6 6 L 6 2 Z";
  auto evenodd = LayersOf(
      Convert(std::string(R"~(<path fill="#000" fill-rule="evenodd" d=")~") + crossing + "\"/>"));
  EXPECT_FALSE(Covers(evenodd[0].fills[0].path, {3, 3}));
  auto united = LayersOf(
      Convert(std::string(R"~(<path fill="#000" stroke="#f00" d=")~") + crossing + "\"/>"));
  ASSERT_EQ(united.size(), 1u);
  ASSERT_EQ(united[0].fills.size(), 2u);
  for (Vec2 p : {Vec2{1, 1}, Vec2{3, 3}, Vec2{5, 5}}) {
    EXPECT_TRUE(Covers(united[0].fills[0].path, p) || Covers(united[0].fills[1].path, p)) << p.x;
  }
  ASSERT_EQ(united[0].strokes.size(), 1u);  // the outline drawn once, over both
  for (const std::string& refused_path :
       {std::string(R"~(<path fill="#000" fill-opacity="0.5" d=")~") + crossing + "\"/>",
        std::string(R"~(<path fill="#000" d=")~") + crossing_back + "\"/>",
        std::string(R"~(<path fill="#000" d="M 0 0 L 4 4 L 4 0 L 0 4 Z"/>)~")}) {
    SCOPED_TRACE(refused_path);
    auto refused = SvgToShape("<svg>" + refused_path + "</svg>", {}, "x.svg");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().what.find("x.svg: <path> fill-rule: the "), std::string::npos)
        << refused.error().what;
  }
}

TEST(SvgShape, OutsideTheSubsetIsAnErrorNamingElementAndAttribute) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {R"~(<text x="1">hi</text>)~", "x.svg: <text>: this element is not supported"},
      {R"~(<rect width="1" height="1" style="fill:red"/>)~",
       "<rect> style: this attribute is not supported"},
      {R"~(<g><circle r="2" filter="url(#f)"/></g>)~", "<circle> filter: this attribute"},
      {R"~(<path d="M 0 0 B 1 1"/>)~", "<path> d: path command B is not supported"},
      {R"~(<path d="M 0 0 L 1"/>)~", "<path> d: a number is missing"},
      {R"~(<rect width="1" height="1" rx="2"/>)~", "<rect> rx: rounded corners"},
      {R"~(<rect width="1" height="1" fill="hsl(1,2,3)"/>)~",
       "<rect> fill: \"hsl(1,2,3)\" is not a supported colour"},
      {R"~(<rect width="1" height="1" fill="url(#nowhere)"/>)~",
       "<rect> fill: url(#nowhere) refers to no gradient"},
      {R"~(<g stroke-linejoin="miter"><rect width="1" height="1"/></g>)~", "<g> stroke-linejoin"},
      {R"~(<g transform="perspective(2)"/>)~", "<g> transform: perspective() is not supported"},
      {R"~(<rect width="1" height="1" stroke="url(#g)"/><linearGradient id="g"/>)~",
       "<rect> stroke: gradient strokes"},
      {R"~(<rect width="1" height="1" fill="url(#g)"/><linearGradient id="g"/>)~",
       "<linearGradient>: a gradient needs at least one <stop>"},
      {R"~(<defs><rect width="1" height="1"/></defs>)~",
       "<rect>: only gradients may stand in <defs>"},
      {R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse"><stop/><stop offset="1"/></linearGradient><rect width="1" height="1" fill="url(#g)"/>)~",
       "<linearGradient> x1: must be given"},
      {R"~(<radialGradient id="g" fx="0.1"><stop/><stop offset="1"/></radialGradient><rect width="1" height="1" fill="url(#g)"/>)~",
       "<radialGradient> fx: a focal point"},
      {R"~(<clipPath id="c"/>)~", "<clipPath>: this element is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = SvgToShape(
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\">") + c.body + "</svg>", {}, "x.svg");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().what.find(c.message), std::string::npos) << r.error().what;
    EXPECT_GT(r.error().offset, 0u);  // points into the file at the element
  }
  auto broken = SvgToShape("<svg><rect></svg>", {}, "x.svg");
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().what.find("not well-formed XML"), std::string::npos);
}

TEST(SvgShape, StylesAreSharedWhereTheStackingAllows) {
  // Two apart squares of one colour share a style; a third overlapping the first needs a
  // second entry of the same colour, above (an even-odd fill would cut the overlap out).
  auto tag =
      Convert(R"~(<g fill="#123456"><rect width="2" height="2"/><rect x="5" width="2" height="2"/>
                          <rect x="1" y="1" width="2" height="2"/></g>)~");
  auto layers = LayersOf(tag);
  ASSERT_EQ(layers.size(), 1u);
  ASSERT_EQ(layers[0].fills.size(), 2u);
  EXPECT_TRUE(Covers(layers[0].fills[0].path, {6, 1}));
  EXPECT_TRUE(Covers(layers[0].fills[1].path, {1.5, 1.5}));
  // An open polyline is filled closed but stroked open: its line has no closing edge.
  auto open = LayersOf(Convert(R"~(<polyline points="0,0 4,0 4,4" fill="#fff" stroke="#000"/>)~"));
  ASSERT_EQ(open.size(), 1u);
  ASSERT_EQ(open[0].strokes.size(), 1u);
  EXPECT_EQ(open[0].strokes[0].path, (swf::Path{M(0, 0), L(80, 0), L(80, 80)}));
  EXPECT_TRUE(Covers(open[0].fills[0].path, {3, 1}));
  // A fill and stroke on one closed contour share its edges.
  auto both = Convert(R"~(<rect width="2" height="2" fill="#fff" stroke="#000"/>)~");
  std::size_t edges = 0;
  for (const auto& r : both.shape.records) edges += !std::holds_alternative<swf::StyleChange>(r);
  EXPECT_EQ(edges, 4u);
  // A fill drawn after an overlapping stroke must lie above it: a new layer.
  auto over = Convert(
      R"~(<path d="M 0 1 L 4 1" stroke="#000" fill="none"/><rect width="2" height="2" fill="#f00"/>
                         <rect x="10" width="2" height="2" fill="#00f"/>)~");
  auto over_layers = LayersOf(over);
  ASSERT_EQ(over_layers.size(), 2u);
  EXPECT_EQ(over_layers[0].strokes.size(), 1u);
  EXPECT_EQ(over_layers[1].fills.size(), 2u);
  // Overlap is judged on the geometry: boxes that overlap where the drawings do not keep
  // one style (two triangles either side of a diagonal) and one layer (a fill beside a
  // line that passes it by).
  auto beside = LayersOf(Convert(
      R"~(<g fill="#000"><polygon points="0,0 10,0 0,10"/><polygon points="10,1 10,10 1,10"/></g>
                                      <path d="M 0 0 L 10 10" stroke="#000" fill="none"/>
                                      <polygon points="6,0 10,0 10,4" fill="#f00"/>)~"));
  ASSERT_EQ(beside.size(), 1u);
  EXPECT_EQ(beside[0].fills.size(), 2u);  // black (both triangles) and red
}

TEST(SvgShape, APlacementsInverseIsAppliedSoThePlacedShapeLandsOnTheDrawing) {
  SvgShapeOptions options;
  options.placement = {-2, 0, 0, 0.5, 100, 10};  // mirrored, scaled, moved
  auto tag = Convert(
      R"~(<rect x="40" y="20" width="10" height="4" fill="#000" stroke="#000" stroke-width="0"/>)~",
      options);
  // Placed back: x' = -2x + 100, y' = 0.5y + 10.
  auto place = [&](double x, double y) { return Vec2{-2 * x / 20 + 100, 0.5 * y / 20 + 10}; };
  Vec2 a = place(tag.bounds.x_min, tag.bounds.y_min);
  Vec2 b = place(tag.bounds.x_max, tag.bounds.y_max);
  EXPECT_NEAR(std::min(a.x, b.x), 40, 0.1);
  EXPECT_NEAR(std::max(a.x, b.x), 50, 0.1);
  EXPECT_NEAR(std::min(a.y, b.y), 20, 0.1);
  EXPECT_NEAR(std::max(a.y, b.y), 24, 0.1);
  options.placement = {0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(SvgToShape("<svg/>", options).ok());
}

}  // namespace
}  // namespace velmora::movie
