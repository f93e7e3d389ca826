#include "tests/support/pixels.h"

namespace velmora::test {
namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> MakePng(int width, int height,
                                  const std::function<std::uint32_t(int, int)>& colour) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      const std::uint32_t a = c >> 24;
      const auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      row[x] = (a << 24) | (pre((c >> 16) & 0xff) << 16) | (pre((c >> 8) & 0xff) << 8) |
               pre(c & 0xff);
    }
  }
  cairo_surface_mark_dirty(s);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(s, Append, &png);
  cairo_surface_destroy(s);
  return png;
}

std::vector<std::uint8_t> SolidPng(int width, int height, std::uint32_t rgb) {
  return MakePng(width, height, [rgb](int, int) { return 0xff000000u | rgb; });
}

std::uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu;
}

int CountOtherThan(cairo_surface_t* surface, int left, int top, int width, int height,
                   std::uint32_t rgb) {
  int count = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (PixelAt(surface, x, y) != rgb) ++count;
    }
  }
  return count;
}

int CountDifferences(cairo_surface_t* a, cairo_surface_t* b) {
  const int w = cairo_image_surface_get_width(a);
  const int h = cairo_image_surface_get_height(a);
  if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
  int count = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (PixelAt(a, x, y) != PixelAt(b, x, y)) ++count;
    }
  }
  return count;
}

}  // namespace velmora::test
