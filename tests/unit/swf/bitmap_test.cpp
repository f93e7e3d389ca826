/*
 * Builds small lossless bitmaps from raw bytes and checks the RGBA pixels that DecodeLossless
 * makes of them. Bitmap fills in the tag and compresses the raw bytes with Deflate, so each test
 * can state its input uncompressed.
 */
#include "stage/swf/bitmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace velmora::swf {
namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  // compress has lowered size from the upper bound to the real length; without the cut the stream
  // would end in stray zero bytes.
  out.resize(size);
  return out;
}

DefineBitsLossless Bitmap(uint8_t version, uint8_t format, uint16_t w, uint16_t h,
                          std::vector<uint8_t> raw, uint8_t table = 0) {
  DefineBitsLossless b;
  b.version = version;
  b.format = format;
  b.width = w;
  b.height = h;
  // Holds the number of table entries less one, so 1 means two colours.
  b.color_table_size = table;
  b.data = Deflate(raw);
  return b;
}

TEST(DecodeLossless, ArgbWithAlphaBecomesPremultipliedRgba) {
  auto image = DecodeLossless(Bitmap(2, 5, 2, 1, {0x80, 0x40, 0x20, 0x10, 0xFF, 1, 2, 3}));
  ASSERT_TRUE(image.ok()) << image.error().message();
  // Colours arrive already multiplied by alpha and are just reordered: a second multiplication
  // would turn 0x40 at alpha 0x80 into about 0x20.
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{0x40, 0x20, 0x10, 0x80, 1, 2, 3, 0xFF}));
}

TEST(DecodeLossless, ColourMappedRowsArePaddedToFourBytes) {
  // Two table entries (RGB), then a 3 x 2 image whose rows take 4 bytes each.
  std::vector<uint8_t> raw = {10, 20, 30, 40, 50, 60, 0, 1, 0, 9, 1, 1, 0, 9};
  auto image = DecodeLossless(Bitmap(1, 3, 3, 2, raw, 1));
  ASSERT_TRUE(image.ok()) << image.error().message();
  std::vector<uint8_t> expected = {10, 20, 30, 255, 40, 50, 60, 255, 10, 20, 30, 255,
                                   40, 50, 60, 255, 40, 50, 60, 255, 10, 20, 30, 255};
  EXPECT_EQ(image->pixels, expected);
}

TEST(DecodeLossless, FifteenBitPixelsExpandToEightBits) {
  // 0x7C1F is high byte first: red 31, green 0, blue 31, and 31 expands to 255. The two zeros pad
  // the row to four bytes.
  auto image = DecodeLossless(Bitmap(1, 4, 1, 1, {0x7C, 0x1F, 0, 0}));
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{255, 0, 255, 255}));
}

TEST(DecodeLossless, ShortOrCorruptDataIsAnError) {
  // Four pixels need 16 bytes, but 4 are given.
  EXPECT_FALSE(DecodeLossless(Bitmap(2, 5, 2, 2, {1, 2, 3, 4})).ok());
  auto b = Bitmap(2, 5, 1, 1, {1, 2, 3, 4});
  b.data[3] ^= 0xFF;
  EXPECT_FALSE(DecodeLossless(b).ok());
  EXPECT_FALSE(DecodeLossless(Bitmap(2, 7, 1, 1, {})).ok());
}

}  // namespace
}  // namespace velmora::swf
