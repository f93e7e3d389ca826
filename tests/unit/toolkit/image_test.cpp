#include "app/toolkit/image.h"

#include <gtest/gtest.h>

#include "tests/support/pixels.h"

namespace velmora::toolkit {
namespace {

TEST(DecodePngTest, GivesEightBitRgbaWhateverTheFileHolds) {
  const auto png = test::MakePng(3, 2, [](int x, int y) {
    return x == 2 && y == 1 ? 0x80ff0000u : 0xff000000u | static_cast<std::uint32_t>(x * 0x10 + y);
  });
  const auto picture = DecodePng(png);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 3);
  EXPECT_EQ(picture->height, 2);
  ASSERT_EQ(picture->rgba.size(), 24u);
  // (1, 0): blue 0x10, opaque.
  EXPECT_EQ(picture->rgba[4], 0);
  EXPECT_EQ(picture->rgba[6], 0x10);
  EXPECT_EQ(picture->rgba[7], 0xff);
  // (2, 1): half-transparent red.
  EXPECT_EQ(picture->rgba[20], 0xff);
  EXPECT_EQ(picture->rgba[23], 0x80);
}

TEST(DecodePngTest, RefusesWhatIsNotAWholePng) {
  const auto png = test::SolidPng(8, 8, 0x123456);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"cut short", std::vector<std::uint8_t>(png.begin(), png.begin() + 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(DecodePng(c.bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ImageTest, PremultipliesForCairoAndDrawsUnscaled) {
  const Image image = ImageFromPng(
      test::MakePng(2, 1, [](int x, int) { return x == 0 ? 0xff204060u : 0x80ffffffu; }));
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.width(), 2);
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 2);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  image.Draw(cr, 1, 1);
  cairo_destroy(cr);
  EXPECT_EQ(test::PixelAt(target, 1, 1), 0x204060u);
  EXPECT_EQ(test::PixelAt(target, 2, 1), 0x808080u) << "half-white over black";
  EXPECT_EQ(test::PixelAt(target, 3, 1), 0u) << "nothing drawn beyond the picture";
  EXPECT_EQ(test::PixelAt(target, 1, 0), 0u);
  cairo_surface_destroy(target);
  EXPECT_TRUE(ImageFromPng({}).empty());
}

// A picture made for scale 2 covers half its pixels' size: on a canvas of scale 2 its pixels
// land one to one (each of its four distinct pixels where it was); on a canvas of scale 3
// it is resampled to cover 3 x 3 device pixels for each pixel it covers.
TEST(ImageTest, APictureMadeForAScaleGoesPixelForPixelOntoACanvasOfThatScale) {
  const auto colour = [](int x, int y) {
    return 0xff000000u | (x == 0 ? 0xc00000u : 0x00c000u) | (y == 0 ? 0x0000c0u : 0x000040u);
  };
  const Image image = ImageFromPng(test::MakePng(2, 2, colour), 2);
  EXPECT_EQ(image.width(), 1);
  EXPECT_EQ(image.height(), 1);
  EXPECT_EQ(image.scale(), 2);
  const auto draw_on = [&image](int canvas_scale, int pixels) {
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_surface_set_device_scale(target, canvas_scale, canvas_scale);
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    image.Draw(cr, 1, 1);
    cairo_destroy(cr);
    return target;
  };
  cairo_surface_t* two = draw_on(2, 4);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(test::PixelAt(two, 2 + x, 2 + y), colour(x, y) & 0xffffffu) << x << "," << y;
    }
  }
  EXPECT_EQ(test::CountOtherThan(two, 0, 0, 4, 2, 0), 0) << "nothing above the picture";
  EXPECT_EQ(test::CountOtherThan(two, 0, 0, 2, 4, 0), 0) << "nor left of it";
  cairo_surface_destroy(two);

  cairo_surface_t* three = draw_on(3, 6);
  EXPECT_EQ(test::CountOtherThan(three, 0, 0, 6, 3, 0), 0);
  EXPECT_EQ(test::CountOtherThan(three, 0, 0, 3, 6, 0), 0);
  EXPECT_EQ(test::CountOtherThan(three, 3, 3, 3, 3, 0), 9) << "3 x 3 pixels covered";
  EXPECT_GT(test::PixelAt(three, 3, 3) >> 16, 0x60u) << "its first pixel's red at that corner";
  EXPECT_LT(test::PixelAt(three, 5, 5) >> 16, 0x30u) << "little at the opposite one";
  cairo_surface_destroy(three);
}

}  // namespace
}  // namespace velmora::toolkit
