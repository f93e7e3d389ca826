// Glyphs of an embedded font from their SVG: outlines on the em square in font units (not
// twips), codes, advances, and the errors that would make a broken font record.
#include "stage/movie/svg/svg_font.h"

#include <gtest/gtest.h>

#include <string>

#include "stage/swf/shape_geometry.h"
#include "tests/unit/svg/svg_test_support.h"

namespace velmora::movie {
namespace {

// Builds small SVG fonts as text, runs them through SvgToFont and checks either the glyphs that
// come out or the refusal. Font() wraps glyph groups in a root element whose attributes carry the
// ascent and descent, so a test can replace them to leave one out. The first test reads a good
// font back through ShapeToLayers and Covers; the second feeds in broken ones, most of them
// kSquare or a tiny triangle with one thing wrong.
std::string Font(const std::string& glyphs,
                 const std::string& root = "data-ascent=\"880\" data-descent=\"144\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + glyphs + "</svg>";
}

// A square from the baseline up, half an em wide; a group transform that only lays it out.
const std::string kSquare =
    "<g data-code=\"41\" data-advance=\"600\" transform=\"translate(2048 880)\">"
    "<path d=\"M 0 -512 L 512 -512 L 512 0 L 0 0 Z\"/></g>";

TEST(SvgFont, GlyphOutlinesStayInFontUnitsWithCodesAndAdvances) {
  auto font = SvgToFont(
      Font(kSquare + "<g data-code=\"4E2D\" data-advance=\"1024\">"
                     "<path d=\"M 100 -800 C 400 -900 700 -900 900 -800 L 500 0 Z\"/></g>"));
  ASSERT_TRUE(font.ok()) << font.error().message();
  EXPECT_EQ(font->ascent, 880);
  EXPECT_EQ(font->descent, 144);
  ASSERT_EQ(font->glyphs.size(), 2u);
  const swf::Glyph& square = font->glyphs[0];
  // data-code is read as hexadecimal, so "41" is 65 and not forty-one.
  EXPECT_EQ(square.code, 0x41);
  EXPECT_EQ(square.advance, 600);
  // Rect lists x_min, x_max, y_min, y_max, with up being negative y. Had the group's
  // translate(2048 880) been applied, this would be {2048, 2560, 368, 880}.
  EXPECT_EQ(square.bounds, (swf::Rect{0, 512, -512, 0})) << "the transform is not applied";
  auto layers = swf::ShapeToLayers({1, 0}, square.shape.records);
  ASSERT_TRUE(layers.ok()) << layers.error().message();
  ASSERT_EQ(layers->size(), 1u);
  ASSERT_EQ((*layers)[0].fills.size(), 1u);
  EXPECT_TRUE((*layers)[0].strokes.empty());
  // covers() reads twips as pixels / 20: the square's middle, 256 units in.
  EXPECT_TRUE(test::Covers((*layers)[0].fills[0].path, {256.0 / 20, -256.0 / 20}));
  // 600 is past the square's right edge at 512, though it equals the advance: the advance does not
  // widen the outline.
  EXPECT_FALSE(test::Covers((*layers)[0].fills[0].path, {600.0 / 20, -256.0 / 20}));
  const swf::Glyph& curved = font->glyphs[1];
  EXPECT_EQ(curved.code, 0x4E2D);
  // At t = 0.5 the cubic gives (-800 - 3 * 900 - 3 * 900 - 800) / 8 = -875. Bounds taken from the
  // control points would give -900 instead.
  EXPECT_NEAR(curved.bounds.y_min, -875, 2) << "the curve's top, between its control points";
}

TEST(SvgFont, MistakesThatWouldBreakTheFontRecordAreRefused) {
  const std::string descending =
      "<g data-code=\"42\" data-advance=\"600\"><path d=\"M 0 0 L 10 0 L 10 -10 Z\"/></g>" +
      kSquare;
  const std::string stroked =
      "<g data-code=\"41\" data-advance=\"600\"><path d=\"M 0 0 L 10 0 L 10 -10 Z\" stroke=\"#000\"/></g>";
  const std::string two_colours =
      "<g data-code=\"41\" data-advance=\"600\"><path d=\"M 0 0 L 10 0 L 10 -10 Z\"/>"
      "<path d=\"M 20 0 L 30 0 L 30 -10 Z\" fill=\"#F00\"/></g>";
  const struct {
    const char* what;
    std::string svg;
  } cases[] = {
      {"codes out of order", Font(descending)},
      {"the same code twice", Font(kSquare + kSquare)},
      {"no code", Font("<g data-advance=\"600\"><path d=\"M 0 0 L 10 0 L 10 -10 Z\"/></g>")},
      {"a code that is not hex",
       Font("<g data-code=\"x41\" data-advance=\"600\"><path d=\"M 0 0 L 1 1 Z\"/></g>")},
      {"no advance", Font("<g data-code=\"41\"><path d=\"M 0 0 L 10 0 L 10 -10 Z\"/></g>")},
      {"a stroke", Font(stroked)},
      {"two fills", Font(two_colours)},
      {"no ascent", Font(kSquare, "data-descent=\"144\"")},
      {"no glyphs", Font("")},
      {"not XML", "<svg"},
  };
  for (const auto& c : cases) {
    auto font = SvgToFont(c.svg, "fixture");
    EXPECT_FALSE(font.ok()) << c.what;
    // EXPECT_FALSE lets the loop go on after a failure, so error() is read only when there is one.
    if (!font.ok()) {
      EXPECT_NE(font.error().what.find("fixture"), std::string::npos) << font.error().what;
    }
  }
}

}  // namespace
}  // namespace velmora::movie
