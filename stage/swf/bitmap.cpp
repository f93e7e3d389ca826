#include "stage/swf/bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "stage/swf/movie.h"

namespace velmora::swf {
namespace {

std::size_t Padded(std::size_t row_bytes) { return (row_bytes + 3) & ~std::size_t{3}; }

}  // namespace

Result<RgbaImage> DecodeLossless(const DefineBitsLossless& b) {
  bool alpha = b.version == 2;
  std::size_t w = b.width;
  std::size_t h = b.height;
  if (w * h * 4 > kMaxInflatedLength) return Error{"bitmap too large", 0};
  std::size_t table = 0;
  std::size_t entry = alpha ? 4 : 3;
  std::size_t pixels_size = 0;
  switch (b.format) {
    case 3:
      table = (std::size_t{b.color_table_size} + 1) * entry;
      pixels_size = Padded(w) * h;
      break;
    case 4:
      if (alpha) return Error{"15-bit bitmaps have no alpha form", 0};
      pixels_size = Padded(w * 2) * h;
      break;
    case 5: pixels_size = w * h * 4; break;
    default: return Error{"unknown lossless bitmap format " + std::to_string(b.format), 0};
  }
  std::vector<uint8_t> raw(table + pixels_size);
  uLongf size = static_cast<uLongf>(raw.size());
  int rc = uncompress(raw.data(), &size, b.data.data(), static_cast<uLong>(b.data.size()));
  if (rc != Z_OK || size != raw.size())
    return Error{"bitmap " + std::to_string(b.id) + " pixel data is corrupt or short", 0};

  RgbaImage image;
  image.width = b.width;
  image.height = b.height;
  image.pixels.resize(w * h * 4);
  auto put = [&](std::size_t i, uint8_t r, uint8_t g, uint8_t bl, uint8_t a) {
    // Stored colours are premultiplied already; keep them within their alpha.
    image.pixels[i * 4 + 0] = std::min(r, a);
    image.pixels[i * 4 + 1] = std::min(g, a);
    image.pixels[i * 4 + 2] = std::min(bl, a);
    image.pixels[i * 4 + 3] = a;
  };
  const uint8_t* px = raw.data() + table;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      std::size_t i = y * w + x;
      if (b.format == 3) {
        std::size_t index = px[y * Padded(w) + x];
        if (index > b.color_table_size) {
          put(i, 0, 0, 0, 0);
          continue;
        }
        const uint8_t* c = raw.data() + index * entry;
        put(i, c[0], c[1], c[2], alpha ? c[3] : 255);
      } else if (b.format == 4) {
        const uint8_t* p = px + y * Padded(w * 2) + x * 2;
        unsigned v = static_cast<unsigned>(p[0] << 8 | p[1]);
        auto five = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
        put(i, five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31), 255);
      } else {
        const uint8_t* p = px + i * 4;
        put(i, p[1], p[2], p[3], alpha ? p[0] : 255);
      }
    }
  }
  return image;
}

}  // namespace velmora::swf
