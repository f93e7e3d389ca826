#include "stage/render/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "stage/render/text.h"
#include "stage/swf/stage_fit.h"
#include "tests/support/star_shape.h"
#include "tests/unit/render/fixtures.h"

namespace velmora::swf {
inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << "," << int{c.a} << ")";
}
}  // namespace velmora::swf

namespace velmora::render {
namespace {

using namespace testing;  // NOLINT: the fixtures
using swf::Rgba;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance = 3) {
  auto off = [&](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}) > tolerance; };
  if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a)) {
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", want "
                                         << ::testing::PrintToString(want);
  }
  return ::testing::AssertionSuccess();
}

PreparedCharacter PrepareForTest(const swf::Tag& tag, const CharacterLibrary& library = {}) {
  PreparedCharacter c = Prepare(tag, library);
  EXPECT_EQ(c.problem(), "");
  return c;
}

TEST(DrawShape, SolidFillInsideOnlyAndAtItsPlacement) {
  const auto shape = PrepareForTest(RectShape(1, swf::SolidFill{kRed}, 0, 0, 50, 30));
  Image image;
  Draw(image.cr(), shape, Translate(20, 10), {});
  EXPECT_TRUE(Near(image.at(21, 11), kRed));
  EXPECT_TRUE(Near(image.at(68, 38), kRed));
  EXPECT_TRUE(Near(image.at(19, 20), kWhite));
  EXPECT_TRUE(Near(image.at(71, 20), kWhite));
  EXPECT_TRUE(Near(image.at(40, 41), kWhite));
}

TEST(DrawShape, MatrixInDoublesPlacesLikeTheFormatsMatrix) {
  const auto shape = PrepareForTest(RectShape(1, swf::SolidFill{kRed}, 0, 0, 10, 10));
  // Scaled 3, turned a quarter (x runs down), moved to (100, 20): covers 70..100 x 20..50.
  const cairo_matrix_t m{0, 3, -3, 0, Px(100), Px(20)};
  Image image;
  Draw(image.cr(), shape, m, {});
  EXPECT_TRUE(Near(image.at(72, 48), kRed));
  EXPECT_TRUE(Near(image.at(102, 30), kWhite));
  EXPECT_TRUE(Contains(shape, m, Px(85), Px(35)));
  EXPECT_FALSE(Contains(shape, m, Px(60), Px(35)));
  EXPECT_FALSE(Contains(shape, m, Px(85), Px(55)));
}

TEST(DrawShape, HoleShowsTheBackground) {
  // The outer square has the fill on its right (inside), the inner one on its left
  // (outside), as drawing tools write a ring.
  std::vector<swf::ShapeRecord> records;
  AddRect(records, 10, 10, 110, 110, 0, 1);
  AddRect(records, 40, 40, 80, 80, 1, 0);
  const auto ring = PrepareForTest(ShapeTag(1, {{swf::SolidFill{kBlue}}, {}}, records));
  Image image;
  Draw(image.cr(), ring, kIdentity, {});
  EXPECT_TRUE(Near(image.at(20, 20), kBlue));
  EXPECT_TRUE(Near(image.at(60, 60), kWhite));
  EXPECT_TRUE(Near(image.at(100, 60), kBlue));
}

TEST(DrawShape, TwoFillsSharingAnEdge) {
  // A square split down the middle: the shared edge has red (1) on its right, which is
  // the left half as it runs down, and blue (2) on its left.
  auto change = [](std::optional<swf::Point> to, std::optional<uint32_t> f0, uint32_t f1) {
    swf::StyleChange c;
    c.move_to = to;
    c.fill_style0 = f0;
    c.fill_style1 = f1;
    return c;
  };
  const std::vector<swf::ShapeRecord> records{change(swf::Point{0, 0}, 0, 1),
                                              swf::StraightEdge{Px(50), 0},
                                              change({}, {}, 2),
                                              swf::StraightEdge{Px(50), 0},
                                              swf::StraightEdge{0, Px(100)},
                                              swf::StraightEdge{-Px(50), 0},
                                              change({}, {}, 1),
                                              swf::StraightEdge{-Px(50), 0},
                                              swf::StraightEdge{0, -Px(100)},
                                              change(swf::Point{Px(50), 0}, 2, 1),
                                              swf::StraightEdge{0, Px(100)}};
  const auto halves =
      PrepareForTest(ShapeTag(1, {{swf::SolidFill{kRed}, swf::SolidFill{kBlue}}, {}}, records));
  Image image;
  Draw(image.cr(), halves, Translate(10, 10), {});
  EXPECT_TRUE(Near(image.at(35, 60), kRed, 0));
  EXPECT_TRUE(Near(image.at(59, 60), kRed, 0));
  EXPECT_TRUE(Near(image.at(60, 60), kBlue, 0));
  EXPECT_TRUE(Near(image.at(105, 60), kBlue, 0));
  EXPECT_TRUE(Near(image.at(115, 60), kWhite, 0));
  EXPECT_TRUE(Contains(halves, Translate(10, 10), Px(85), Px(60)));
}

TEST(DrawShape, StrokeAtItsWidthAndHairlineStillShows) {
  std::vector<swf::ShapeRecord> records;
  AddRect(records, 20, 20, 120, 120, 0, 0, 1);  // outline only
  AddRect(records, 150, 20, 190, 60, 0, 0, 2);
  const auto outline = PrepareForTest(
      ShapeTag(1, {{}, {swf::LineStyle{Px(6), kGreen}, swf::LineStyle{0, kRed}}}, records));
  Image image;
  Draw(image.cr(), outline, kIdentity, {});
  EXPECT_TRUE(Near(image.at(70, 22), kGreen));  // inside the 6 px band around y 20
  EXPECT_TRUE(Near(image.at(70, 17), kGreen));
  EXPECT_TRUE(Near(image.at(70, 25), kWhite));
  EXPECT_TRUE(Near(image.at(70, 70), kWhite));  // not filled
  // A hairline covers one pixel's width, half on each side of y 20.
  const Rgba hair = image.at(170, 20);
  EXPECT_GT(255 - hair.g, 100) << ::testing::PrintToString(hair);
}

struct GradientCase {
  std::string name;
  swf::GradientFill::Kind kind;
  swf::Matrix matrix;  // gradient square to shape space
  uint8_t spread;
  int x, y;  // probe pixel
  Rgba want;
};

// The square -16384..16384 scaled to 100 pixels (2000 twips) and centred on (100, 100).
swf::Matrix GradientMatrix(double rotate_degrees = 0) {
  const double s = 2000.0 / 32768;
  const double r = rotate_degrees * 3.14159265358979 / 180;
  swf::Matrix m = Translate(100, 100);
  m.scale_x = static_cast<int32_t>(std::lround(s * std::cos(r) * 65536));
  m.scale_y = static_cast<int32_t>(std::lround(s * std::cos(r) * 65536));
  m.rotate_skew0 = static_cast<int32_t>(std::lround(s * std::sin(r) * 65536));
  m.rotate_skew1 = static_cast<int32_t>(std::lround(-s * std::sin(r) * 65536));
  return m;
}

class DrawGradient : public ::testing::TestWithParam<GradientCase> {};

TEST_P(DrawGradient, ColourAtProbe) {
  const GradientCase& c = GetParam();
  swf::GradientFill fill;
  fill.kind = c.kind;
  fill.matrix = c.matrix;
  fill.gradient.spread_mode = c.spread;
  fill.gradient.stops = {{0, kRed}, {255, kBlue}};
  const auto shape = PrepareForTest(RectShape(1, fill, 0, 0, 200, 200));
  Image image;
  Draw(image.cr(), shape, kIdentity, {});
  EXPECT_TRUE(Near(image.at(c.x, c.y), c.want, 6));
}

const Rgba kMiddle{128, 0, 128, 255};
using Kind = swf::GradientFill::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawGradient,
    ::testing::Values(
        GradientCase{"LinearStart", Kind::kLinear, GradientMatrix(), 0, 50, 100, kRed},
        GradientCase{"LinearMiddle", Kind::kLinear, GradientMatrix(), 0, 100, 130, kMiddle},
        GradientCase{"LinearEnd", Kind::kLinear, GradientMatrix(), 0, 149, 100, kBlue},
        GradientCase{"PadBeforeStart", Kind::kLinear, GradientMatrix(), 0, 10, 100, kRed},
        GradientCase{"PadAfterEnd", Kind::kLinear, GradientMatrix(), 0, 190, 100, kBlue},
        // A quarter past the end: reflect comes back to three quarters, repeat starts
        // again at a quarter.
        GradientCase{
            "ReflectAfterEnd", Kind::kLinear, GradientMatrix(), 1, 175, 100, {64, 0, 191, 255}},
        GradientCase{
            "RepeatAfterEnd", Kind::kLinear, GradientMatrix(), 2, 175, 100, {191, 0, 64, 255}},
        // Turned a quarter: the gradient runs down the image.
        GradientCase{"RotatedTop", Kind::kLinear, GradientMatrix(90), 0, 100, 51, kRed},
        GradientCase{"RotatedBottom", Kind::kLinear, GradientMatrix(90), 0, 100, 149, kBlue},
        GradientCase{"RotatedAcross", Kind::kLinear, GradientMatrix(90), 0, 60, 100, kMiddle},
        GradientCase{"RadialCentre", Kind::kRadial, GradientMatrix(), 0, 100, 100, kRed},
        GradientCase{"RadialHalfway", Kind::kRadial, GradientMatrix(), 0, 100, 125, kMiddle},
        GradientCase{"RadialEdge", Kind::kRadial, GradientMatrix(), 0, 150, 100, kBlue},
        GradientCase{"RadialOutside", Kind::kRadial, GradientMatrix(), 0, 190, 190, kBlue}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(DrawGradient, RatiosPlaceTheStops) {
  swf::GradientFill fill;
  fill.matrix = GradientMatrix();
  fill.gradient.stops = {{0, kRed}, {64, kRed}, {192, kBlue}, {255, kBlue}};
  const auto shape = PrepareForTest(RectShape(1, fill, 0, 0, 200, 200));
  Image image;
  Draw(image.cr(), shape, kIdentity, {});
  EXPECT_TRUE(Near(image.at(70, 100), kRed, 6));  // ratio 52: before the second stop
  EXPECT_TRUE(Near(image.at(100, 100), kMiddle, 6));
  EXPECT_TRUE(Near(image.at(130, 100), kBlue, 6));
}

TEST(DrawGradient, LinearRgbInterpolationIsBrighterInTheMiddle) {
  swf::GradientFill fill;
  fill.matrix = GradientMatrix();
  fill.gradient.stops = {{0, {0, 0, 0, 255}}, {255, kWhite}};
  fill.gradient.interpolation_mode = 1;
  const auto shape = PrepareForTest(RectShape(1, fill, 0, 0, 200, 200));
  Image image;
  Draw(image.cr(), shape, kIdentity, {});
  // Half way in linear light is sRGB 188, not 128.
  EXPECT_TRUE(Near(image.at(100, 100), {188, 188, 188, 255}, 6));
}

TEST(DrawShape, ColourTransformMultipliesAndAdds) {
  const auto shape =
      PrepareForTest(RectShape(1, swf::SolidFill{{200, 100, 0, 255}}, 0, 0, 200, 200));
  Image image;
  swf::ColorTransform t;
  t.mult_r = 128;  // 200 -> 100
  t.add_g = 50;    // 100 -> 150
  t.add_b = 300;   // clamps at 255
  t.mult_a = 128;  // half opaque over white
  Draw(image.cr(), shape, kIdentity, t);
  // 50 % of (100, 150, 255) over white.
  EXPECT_TRUE(Near(image.at(100, 100), {178, 203, 255, 255}, 3));
}

TEST(ColourTransform, ConcatAppliesChildThenParent) {
  swf::ColorTransform child;
  child.mult_r = 128;
  child.add_r = 20;
  swf::ColorTransform parent;
  parent.mult_r = 512;
  parent.add_r = -10;
  const Rgba c{100, 0, 0, 255};
  EXPECT_EQ(Apply(Concat(parent, child), c), Apply(parent, Apply(child, c)));
  EXPECT_EQ(Apply(Concat(parent, child), c).r, (100 / 2 + 20) * 2 - 10);
}

TEST(Matrix, ConcatPlacesChildInParent) {
  const swf::Matrix parent = ScaleTranslate(2, 2, 100, 50);
  const swf::Matrix child = Translate(10, 5);
  const swf::Matrix m = Concat(parent, child);
  EXPECT_EQ(m.translate_x, Px(120));
  EXPECT_EQ(m.translate_y, Px(60));
  EXPECT_EQ(m.scale_x, 2 * 65536);
}

// A 2x2 bitmap (red, green / blue, white) shown at 10 pixels per bitmap pixel over a
// 40 x 40 square: the bitmap covers only its top-left quarter.
struct BitmapCase {
  std::string name;
  bool clipped;
  bool smoothed;
  int x, y;
  Rgba want;
  int tolerance;
};

class DrawBitmap : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(DrawBitmap, ColourAtProbe) {
  const BitmapCase& c = GetParam();
  CharacterLibrary library;
  ASSERT_NE(library.Define(BitmapTag(7, 2, 2, {kRed, kGreen, kBlue, kWhite})), nullptr);
  swf::BitmapFill fill{7, ScaleTranslate(200, 200, 0, 0), c.clipped, c.smoothed};
  const auto shape = PrepareForTest(RectShape(1, fill, 0, 0, 40, 40), library);
  Image image;
  Draw(image.cr(), shape, Translate(50, 50), {});
  EXPECT_TRUE(Near(image.at(50 + c.x, 50 + c.y), c.want, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawBitmap,
    ::testing::Values(
        BitmapCase{"TopLeftPixel", false, false, 3, 3, kRed, 0},
        BitmapCase{"BottomRightPixel", false, false, 16, 16, kWhite, 0},
        // Half a bitmap pixel beyond the bitmap: a clipped fill stretches its edge
        // pixels...
        BitmapCase{"ClippedExtendsEdge", true, false, 25, 5, kGreen, 0},
        BitmapCase{"ClippedExtendsCorner", true, false, 25, 25, kWhite, 0},
        BitmapCase{"ClippedExtendsDown", true, false, 5, 25, kBlue, 0},
        // ...a repeating one starts again.
        BitmapCase{"RepeatingWraps", false, false, 25, 5, kRed, 0},
        BitmapCase{"RepeatingWrapsDown", false, false, 5, 25, kRed, 0},
        BitmapCase{"RepeatingSecondRow", false, false, 25, 35, kBlue, 0},
        // Just left of the red/green border: nearest keeps red, smoothing blends in green.
        BitmapCase{"NearestAtBorder", true, false, 9, 3, kRed, 0},
        BitmapCase{"SmoothedAtBorder", true, true, 9, 3, {140, 115, 0, 255}, 25}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(DrawBitmap, ColourMappedBitmapAsFill) {
  // Format 3: a colour table (RGB in version 1), then rows of indices padded to 4 bytes.
  const std::vector<uint8_t> raw{255, 0, 0, 0, 0, 255, 0, 1, 0, 0};
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  swf::DefineBitsLossless bits;
  bits.version = 1;
  bits.id = 8;
  bits.format = 3;
  bits.width = 2;
  bits.height = 1;
  bits.color_table_size = 1;
  bits.data = packed;
  CharacterLibrary library;
  const PreparedCharacter* bitmap = library.Define(bits);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->problem(), "");
  const auto shape = PrepareForTest(
      RectShape(1, swf::BitmapFill{8, ScaleTranslate(200, 200, 0, 0), true, false}, 0, 0, 20, 10),
      library);
  Image image;
  Draw(image.cr(), shape, kIdentity, {});
  EXPECT_TRUE(Near(image.at(5, 5), kRed, 0));
  EXPECT_TRUE(Near(image.at(15, 5), kBlue, 0));
}

TEST(DrawBitmap, ColourTransformAppliesToBitmapFills) {
  CharacterLibrary library;
  library.Define(BitmapTag(7, 1, 1, {{200, 100, 50, 255}}));
  const auto shape = PrepareForTest(
      RectShape(1, swf::BitmapFill{7, ScaleTranslate(200, 200, 0, 0), true, false}, 0, 0, 20, 20),
      library);
  swf::ColorTransform t;
  t.mult_r = 0;
  t.add_b = 100;
  Image image;
  Draw(image.cr(), shape, kIdentity, t);
  EXPECT_TRUE(Near(image.at(10, 10), {0, 100, 150, 255}, 1));
}

TEST(DrawBitmap, MissingBitmapIsReported) {
  CharacterLibrary library;
  const PreparedCharacter c =
      Prepare(RectShape(1, swf::BitmapFill{9, {}, false, false}, 0, 0, 10, 10), library);
  EXPECT_NE(c.problem(), "");
  Image image;
  Draw(image.cr(), c, kIdentity, {});  // draws nothing, and does not fail
  EXPECT_TRUE(Near(image.at(5, 5), kWhite));
}

swf::DefineMorphShape GrowingBar() {
  // A bar whose right edge goes from x 50 to x 150 and whose colour goes red to blue.
  swf::DefineMorphShape m;
  m.id = 3;
  m.fills = {swf::MorphSolidFill{kRed, kBlue}};
  AddRect(m.start_edges, 0, 0, 50, 40, 0, 1);
  AddRect(m.end_edges, 0, 0, 150, 40, 0, 0);
  for (auto& r : m.end_edges) {
    if (auto* sc = std::get_if<swf::StyleChange>(&r))
      *sc = swf::StyleChange{sc->move_to, {}, {}, {}, {}};
  }
  return m;
}

TEST(DrawMorph, RatioMovesTheEdgeAndBlendsTheColour) {
  const auto morph = PrepareForTest(GrowingBar());
  struct Case {
    uint16_t ratio;
    int filled_x;  // last pixel column fully inside
    Rgba color;
  };
  for (const Case& c :
       {Case{0, 48, kRed}, Case{32768, 98, {127, 0, 128, 255}}, Case{65535, 148, kBlue}}) {
    SCOPED_TRACE(c.ratio);
    Image image;
    Draw(image.cr(), morph, Translate(0, 10), {}, Look{.ratio = c.ratio});
    EXPECT_TRUE(Near(image.at(c.filled_x, 30), c.color));
    EXPECT_TRUE(Near(image.at(c.filled_x + 3, 30), kWhite));
    EXPECT_EQ(Contains(morph, Translate(0, 10), Px(c.filled_x), Px(30), Look{.ratio = c.ratio}),
              true);
    EXPECT_EQ(Contains(morph, Translate(0, 10), Px(c.filled_x + 3), Px(30), Look{.ratio = c.ratio}),
              false);
  }
}

TEST(DrawMorph, CurvedEndEdgeBendsTheBlend) {
  // The start's top edge is straight, the end's bows 40 px upward: half way it bows 20.
  swf::DefineMorphShape m = GrowingBar();
  for (auto* edges : {&m.start_edges, &m.end_edges}) {
    (*edges)[1] = swf::StraightEdge{Px(edges == &m.start_edges ? 50 : 150), 0};
  }
  m.end_edges[1] = swf::CurvedEdge{Px(75), Px(-80), Px(75), Px(80)};
  const auto morph = PrepareForTest(m);
  Image image;
  Draw(image.cr(), morph, Translate(0, 100), {}, Look{.ratio = 32768});
  // Apex of the blended curve: control at (50, -40) relative, curve peak at half of it.
  EXPECT_TRUE(Near(image.at(50, 83), {127, 0, 128, 255}));
  EXPECT_TRUE(Near(image.at(50, 75), kWhite));
}

TEST(DrawMorph, GradientAndLineStylesBlend) {
  // A 200 px square: its linear gradient (red to blue over 100 px) slides 100 px to the
  // right from start to end; its outline grows from 2 to 12 px.
  swf::DefineMorphShape m;
  m.id = 5;
  swf::MorphGradientFill fill;
  fill.start_matrix = GradientMatrix();
  fill.end_matrix = GradientMatrix();
  fill.end_matrix.translate_x += Px(100);
  fill.stops = {{{0, kRed}, {0, kRed}}, {{255, kBlue}, {255, kBlue}}};
  m.fills = {fill};
  m.lines = {swf::MorphLineStyle{static_cast<uint16_t>(Px(2)), static_cast<uint16_t>(Px(12)),
                                 kGreen, kGreen}};
  AddRect(m.start_edges, 0, 0, 200, 200, 0, 1, 1);
  AddRect(m.end_edges, 0, 0, 200, 200, 0, 0);
  for (auto& r : m.end_edges) {
    if (auto* sc = std::get_if<swf::StyleChange>(&r))
      *sc = swf::StyleChange{sc->move_to, {}, {}, {}, {}};
  }
  const auto morph = PrepareForTest(m);
  Image image;
  Draw(image.cr(), morph, kIdentity, {}, Look{.ratio = 32768});
  // Half way the gradient runs 100..200: x 150 is its middle, x 90 still red.
  EXPECT_TRUE(Near(image.at(150, 100), kMiddle, 6));
  EXPECT_TRUE(Near(image.at(90, 100), kRed, 6));
  // The outline is 7 px wide, 3.5 px inside the edge at x 0.
  EXPECT_TRUE(Near(image.at(2, 100), kGreen));
  EXPECT_FALSE(Near(image.at(5, 100), kGreen));
}

TEST(Mask, ShowsMaskedObjectsOnlyInsideTheMask) {
  const auto mask = PrepareForTest(RectShape(1, swf::SolidFill{{0, 0, 0, 40}}, 50, 50, 100, 100));
  const auto big = PrepareForTest(RectShape(2, swf::SolidFill{kRed}, 0, 0, 200, 200));
  const auto above = PrepareForTest(RectShape(3, swf::SolidFill{kBlue}, 150, 150, 200, 200));
  Image image;
  Canvas canvas(image.cr());
  canvas.PushMask();
  canvas.Draw(mask, kIdentity, {});
  canvas.BeginMasked();
  canvas.Draw(big, kIdentity, {});
  canvas.PopMask();
  canvas.Draw(above, kIdentity, {});
  // The mask's own colour (nearly transparent black) neither shows nor weakens the mask.
  EXPECT_TRUE(Near(image.at(75, 75), kRed));
  EXPECT_TRUE(Near(image.at(40, 75), kWhite));
  EXPECT_TRUE(Near(image.at(120, 120), kWhite));
  EXPECT_TRUE(Near(image.at(170, 170), kBlue));  // after the mask, drawing is plain again
}

TEST(Mask, NestedMasksIntersect) {
  const auto left = PrepareForTest(RectShape(1, swf::SolidFill{kBlack}, 0, 0, 100, 200));
  const auto top = PrepareForTest(RectShape(2, swf::SolidFill{kBlack}, 0, 0, 200, 100));
  const auto big = PrepareForTest(RectShape(3, swf::SolidFill{kGreen}, 0, 0, 200, 200));
  Image image;
  Canvas canvas(image.cr());
  canvas.PushMask();
  canvas.Draw(left, kIdentity, {});
  canvas.BeginMasked();
  canvas.PushMask();
  canvas.Draw(top, kIdentity, {});
  canvas.BeginMasked();
  canvas.Draw(big, kIdentity, {});
  canvas.PopMask();
  canvas.PopMask();
  EXPECT_TRUE(Near(image.at(50, 50), kGreen));
  EXPECT_TRUE(Near(image.at(150, 50), kWhite));
  EXPECT_TRUE(Near(image.at(50, 150), kWhite));
}

TEST(HitTest, FillHoleAndStroke) {
  std::vector<swf::ShapeRecord> records;
  AddRect(records, 10, 10, 110, 110, 0, 1);
  AddRect(records, 40, 40, 80, 80, 1, 0);
  AddRect(records, 150, 10, 190, 50, 0, 0, 1);  // a 4 px outline, unfilled
  const auto shape = PrepareForTest(
      ShapeTag(1, {{swf::SolidFill{kBlue}}, {swf::LineStyle{Px(4), kRed}}}, records));
  const swf::Matrix placed = ScaleTranslate(2, 2, 5, 5);  // hits are tested after the matrix
  struct Case {
    const char* what;
    double x, y;  // stage pixels
    bool hit;
  };
  for (const Case& c :
       {Case{"fill", 5 + 2 * 20, 5 + 2 * 20, true}, Case{"hole", 5 + 2 * 60, 5 + 2 * 60, false},
        Case{"beyond", 5 + 2 * 115, 5 + 2 * 60, false},
        Case{"stroke", 5 + 2 * 170, 5 + 2 * 10 + 3, true},
        Case{"inside outline", 5 + 2 * 170, 5 + 2 * 30, false}}) {
    EXPECT_EQ(Contains(shape, placed, Px(c.x), Px(c.y)), c.hit) << c.what;
  }
}

TEST(HitTest, HairlineIsOnePixelWide) {
  std::vector<swf::ShapeRecord> records;
  AddRect(records, 10, 10, 50, 50, 0, 0, 1);
  const auto shape = PrepareForTest(ShapeTag(1, {{}, {swf::LineStyle{0, kRed}}}, records));
  EXPECT_TRUE(Contains(shape, kIdentity, Px(30), Px(10.4)));
  EXPECT_FALSE(Contains(shape, kIdentity, Px(30), Px(11)));
}

// One glyph, 'A': a square from the baseline up to the em, half an em wide. Version 3
// fonts store the same outline 20 times finer.
swf::DefineFont2 SquareFont(uint8_t version = 2) {
  const double units = version >= 3 ? 20 : 1;
  swf::DefineFont2 font;
  font.version = version;
  font.id = 20;
  font.name = "Test";
  swf::Glyph g;
  g.code = 'A';
  g.advance = static_cast<int16_t>(600 * units);
  AddRect(g.shape.records, 0, -1024 * units / 20, 512 * units / 20, 0, 0, 1);
  font.glyphs = {g};
  return font;
}

class DrawText : public ::testing::TestWithParam<uint8_t> {};

TEST_P(DrawText, GlyphOutlinesAtHeightAndPosition) {
  CharacterLibrary library;
  ASSERT_NE(library.Define(SquareFont(GetParam())), nullptr);
  swf::DefineText text;
  text.id = 21;
  swf::TextRecord record;
  record.font_id = 20;
  record.height = Px(40);  // one em is 40 px: the glyph is 20 x 40
  record.color = kRed;
  record.x_offset = static_cast<int16_t>(Px(10));
  record.y_offset = static_cast<int16_t>(Px(60));  // baseline
  record.glyphs = {{0, Px(30)}, {0, Px(30)}};
  text.records = {record};
  const auto prepared = PrepareForTest(text, library);
  Image image;
  Draw(image.cr(), prepared, Translate(5, 0), {});
  EXPECT_TRUE(Near(image.at(5 + 12, 40), kRed));    // first glyph
  EXPECT_TRUE(Near(image.at(5 + 33, 40), kWhite));  // between the glyphs
  EXPECT_TRUE(Near(image.at(5 + 42, 22), kRed));    // second glyph, 30 px on
  EXPECT_TRUE(Near(image.at(5 + 12, 62), kWhite));  // below the baseline
  EXPECT_TRUE(Contains(prepared, Translate(5, 0), Px(17), Px(40)));
  EXPECT_FALSE(Contains(prepared, Translate(5, 0), Px(38), Px(40)));
}

INSTANTIATE_TEST_SUITE_P(FontVersions, DrawText, ::testing::Values(uint8_t{2}, uint8_t{3}));

TEST(DrawEditText, DeviceFontShowsItsTextInItsBox) {
  swf::DefineEditText edit;
  edit.id = 30;
  edit.bounds = {0, Px(150), 0, Px(40)};
  edit.font_height = static_cast<uint16_t>(Px(24));
  edit.color = kBlue;
  edit.initial_text = "";
  const auto prepared = PrepareForTest(edit);
  auto count_ink = [&](const Look& look) {
    Image image;
    Draw(image.cr(), prepared, Translate(10, 10), {}, look);
    int ink = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (image.at(x, y).r < 128) {
          EXPECT_TRUE(x >= 10 && x < 160 && y >= 10 && y < 50) << x << "," << y;
          ++ink;
        }
      }
    }
    return ink;
  };
  EXPECT_EQ(count_ink(Look{}), 0);
  EXPECT_GT(count_ink(Look{.text = "HELLO"}), 50);
  // A field draws the first 16 KB of its text (a megabyte set by a script would take half
  // a second to lay out): what follows zero-width spaces past that is not drawn.
  std::string zero_width;
  for (int i = 0; i < 6000; ++i) zero_width += "\u200b";  // 18 KB
  EXPECT_GT(count_ink(Look{.text = zero_width.substr(0, 3000) + "HELLO"}), 50);
  EXPECT_EQ(count_ink(Look{.text = zero_width + "HELLO"}), 0);
}

TEST(DrawEditText, WithOutlinesUsesTheEmbeddedGlyphs) {
  CharacterLibrary library;
  ASSERT_NE(library.Define(SquareFont()), nullptr);
  swf::DefineEditText edit;
  edit.id = 31;
  edit.bounds = {0, Px(150), 0, Px(60)};
  edit.font_id = 20;
  edit.font_height = static_cast<uint16_t>(Px(40));
  edit.color = kRed;
  edit.use_outlines = true;
  const auto prepared = PrepareForTest(edit, library);
  Image image;
  Draw(image.cr(), prepared, kIdentity, {}, Look{.text = "AA"});
  // Glyphs start after the 2 px gutter; the second one 600/1024 of an em later.
  EXPECT_TRUE(Near(image.at(12, 30), kRed));
  EXPECT_TRUE(Near(image.at(24, 30), kWhite));
  EXPECT_TRUE(Near(image.at(36, 30), kRed));

  // Right aligned: a line's advance (23.4 px a glyph, its outline 20 px of that) ends at
  // the gutter, 2 px inside the box; the next line starts an em lower.
  edit.bounds = {0, Px(150), 0, Px(100)};
  edit.layout = swf::EditTextLayout{1, 0, 0, 0, 0};
  edit.multiline = true;
  const auto right = PrepareForTest(edit, library);
  Image aligned;
  Draw(aligned.cr(), right, kIdentity, {}, Look{.text = "A\rA"});
  EXPECT_TRUE(Near(aligned.at(126, 30), kRed));
  EXPECT_TRUE(Near(aligned.at(122, 30), kWhite));
  EXPECT_TRUE(Near(aligned.at(126, 70), kRed));
  EXPECT_TRUE(Near(aligned.at(12, 30), kWhite));

  // With layout data, the baseline sits the font's ascent below the gutter: an ascent of
  // half an em (20 px) puts it at y 22, where the glyph ends.
  CharacterLibrary with_layout;
  swf::DefineFont2 font = SquareFont();
  font.layout = swf::FontLayout{512, 512, 0, {}};
  ASSERT_NE(with_layout.Define(font), nullptr);
  const auto low = PrepareForTest(edit, with_layout);
  Image ascent;
  Draw(ascent.cr(), low, kIdentity, {}, Look{.text = "A"});
  EXPECT_TRUE(Near(ascent.at(126, 20), kRed));
  EXPECT_TRUE(Near(ascent.at(126, 24), kWhite));

  // A single-line field shows its first line only.
  edit.multiline = false;
  const auto single = PrepareForTest(edit, library);
  Image one_line;
  Draw(one_line.cr(), single, kIdentity, {}, Look{.text = "A\rA"});
  EXPECT_TRUE(Near(one_line.at(126, 30), kRed));
  EXPECT_TRUE(Near(one_line.at(126, 70), kWhite));
}

// A device font is asked for by the families the host gives for its name (on Windows a
// Chinese face goes by its English name outside China), or by its name alone.
TEST(DrawEditText, DeviceFontIsAskedForByTheHostsFamilies) {
  swf::DefineEditText edit;
  edit.id = 32;
  edit.font_id = 20;
  edit.font_height = static_cast<uint16_t>(Px(12));
  const auto families_asked = [&edit](const CharacterLibrary& library) {
    const PreparedCharacter prepared = PrepareForTest(edit, library);
    return std::get<EditTextArt>(prepared.art().value).font_families;
  };
  CharacterLibrary by_name;
  ASSERT_NE(by_name.Define(SquareFont()), nullptr);
  EXPECT_EQ(families_asked(by_name), "Test");
  CharacterLibrary by_host([](const std::string& name) { return name + ",Other Name,serif"; });
  ASSERT_NE(by_host.Define(SquareFont()), nullptr);
  EXPECT_EQ(families_asked(by_host), "Test,Other Name,serif");
}

TEST(PlainText, HtmlAndLineBreaks) {
  EXPECT_EQ(PlainText("<p>a &amp; b</p>c", true), "a & b\nc");
  EXPECT_EQ(PlainText("x\ry", false), "x\ny");
  EXPECT_EQ(PlainText("<b>", false), "<b>");
}

// The fit's cairo matrix draws the stage where the fit says it lies.
TEST(StageFit, DrawsTheStageWhereTheFitPlacesIt) {
  const swf::Rect stage{0, Px(550), 0, Px(400)};
  const swf::StageFit v = swf::StageFit::Fit(stage, 611.7, 543);
  const cairo_matrix_t m = ToCairo(v);
  double x = Px(123.4), y = Px(77.7), box_x = 0, box_y = 0;
  v.ToBox(x, y, box_x, box_y);
  cairo_matrix_transform_point(&m, &x, &y);
  EXPECT_NEAR(x, box_x, 1e-9);
  EXPECT_NEAR(y, box_y, 1e-9);
  const swf::StageFit whole = swf::StageFit::Fit(stage, 746, 543);
  const cairo_matrix_t drawn = ToCairo(whole);

  // Drawn: a stage-sized rectangle reaches every column and all but the letterbox rows.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 746, 543);
  cairo_t* cr = cairo_create(s);
  cairo_set_matrix(cr, &drawn);
  const auto shape = PrepareForTest(RectShape(1, swf::SolidFill{kRed}, 0, 0, 550, 400));
  Draw(cr, shape, kIdentity, {});
  cairo_surface_flush(s);
  auto alpha = [&](int px_x, int px_y) {
    const auto* row = cairo_image_surface_get_data(s) + px_y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[px_x] >> 24;
  };
  EXPECT_EQ(alpha(0, 1), 255u);
  EXPECT_EQ(alpha(745, 541), 255u);
  EXPECT_LT(alpha(373, 542), 255u);  // the last row is the quarter-pixel letterbox edge
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST(Prepare, BadRecordsAreReportedAndDrawNothing) {
  std::vector<swf::ShapeRecord> records;
  AddRect(records, 0, 0, 10, 10, 0, 5);  // fill style 5 of 1
  const PreparedCharacter c =
      Prepare(ShapeTag(1, {{swf::SolidFill{kRed}}, {}}, records), CharacterLibrary{});
  EXPECT_NE(c.problem(), "");
  Image image;
  Draw(image.cr(), c, kIdentity, {});
  EXPECT_TRUE(Near(image.at(5, 5), kWhite));
  EXPECT_FALSE(Contains(c, kIdentity, Px(5), Px(5)));
}

// A path that crosses itself more often than one item of a frame may cost is not drawn (a
// star of 3,000 edges took 120 ms to fill); many edges that cross nothing cost little and
// are drawn.
TEST(Prepare, APathThatCrossesItselfTooOftenIsReportedAndDrawsNothing) {
  const struct {
    const char* what;
    swf::DefineShape shape;
    bool drawn;
  } cases[] = {
      {"a star just within", test::StarShape(1, 500, 100, 100, 90), true},
      {"a star past it", test::StarShape(1, 600, 100, 100, 90), false},
      {"a polygon of 20,000 sides", test::RoundShape(1, 20000, 1, 100, 100, 90), true},
  };
  for (const auto& c : cases) {
    const PreparedCharacter shape = Prepare(c.shape, CharacterLibrary{});
    EXPECT_EQ(shape.problem().empty(), c.drawn) << c.what << ": " << shape.problem();
    Image image;
    Draw(image.cr(), shape, kIdentity, {});
    EXPECT_EQ(Near(image.at(100, 100), kWhite), !c.drawn) << c.what << ": its middle";
  }
}

TEST(Prepare, SingularMatrixDrawsAndHitsNothing) {
  const auto shape = PrepareForTest(RectShape(1, swf::SolidFill{kRed}, 0, 0, 50, 50));
  swf::Matrix flat;
  flat.scale_y = 0;
  Image image;
  Draw(image.cr(), shape, flat, {});
  EXPECT_EQ(cairo_status(image.cr()), CAIRO_STATUS_SUCCESS);
  EXPECT_FALSE(Contains(shape, flat, Px(10), 0));
}

}  // namespace
}  // namespace velmora::render
