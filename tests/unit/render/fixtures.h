#pragma once
// Small characters built from swf types, and an image to draw them into.

#include <cairo.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/render/character.h"
#include "stage/swf/tags.h"

namespace velmora::render::testing {

inline const swf::Matrix kIdentity{};

constexpr int32_t Px(double pixels) { return static_cast<int32_t>(pixels * 20); }

inline swf::Matrix Translate(double x_px, double y_px) {
  swf::Matrix m;
  m.translate_x = Px(x_px);
  m.translate_y = Px(y_px);
  return m;
}

inline swf::Matrix ScaleTranslate(double sx, double sy, double x_px, double y_px) {
  swf::Matrix m = Translate(x_px, y_px);
  m.scale_x = static_cast<int32_t>(sx * 65536);
  m.scale_y = static_cast<int32_t>(sy * 65536);
  return m;
}

// A closed rectangle, clockwise on screen (y down): with the fill on fill_style1 its
// inside is filled; with it on fill_style0 its outside is.
inline void AddRect(std::vector<swf::ShapeRecord>& records, double x0, double y0, double x1,
                    double y1, uint32_t fill0, uint32_t fill1, uint32_t line = 0) {
  swf::StyleChange move;
  move.move_to = swf::Point{Px(x0), Px(y0)};
  move.fill_style0 = fill0;
  move.fill_style1 = fill1;
  move.line_style = line;
  records.push_back(move);
  records.push_back(swf::StraightEdge{Px(x1 - x0), 0});
  records.push_back(swf::StraightEdge{0, Px(y1 - y0)});
  records.push_back(swf::StraightEdge{-Px(x1 - x0), 0});
  records.push_back(swf::StraightEdge{0, -Px(y1 - y0)});
}

inline swf::DefineShape ShapeTag(uint16_t id, swf::ShapeStyles styles,
                                 std::vector<swf::ShapeRecord> records) {
  swf::DefineShape tag;
  tag.version = 3;
  tag.id = id;
  tag.shape.styles = std::move(styles);
  tag.shape.records = std::move(records);
  return tag;
}

inline swf::DefineShape RectShape(uint16_t id, swf::FillStyle fill, double x0, double y0, double x1,
                                  double y1) {
  std::vector<swf::ShapeRecord> records;
  AddRect(records, x0, y0, x1, y1, 0, 1);
  return ShapeTag(id, {{std::move(fill)}, {}}, std::move(records));
}

// A 32-bit lossless bitmap from straight (not premultiplied) RGBA pixels.
inline swf::DefineBitsLossless BitmapTag(uint16_t id, uint16_t w, uint16_t h,
                                         const std::vector<swf::Rgba>& pixels) {
  std::vector<uint8_t> argb;
  for (const auto& p : pixels) {
    const auto pre = [&](uint8_t c) { return static_cast<uint8_t>(c * p.a / 255); };
    argb.insert(argb.end(), {p.a, pre(p.r), pre(p.g), pre(p.b)});
  }
  uLongf size = compressBound(static_cast<uLong>(argb.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, argb.data(), static_cast<uLong>(argb.size()));
  packed.resize(size);
  swf::DefineBitsLossless tag;
  tag.version = 2;
  tag.id = id;
  tag.format = 5;
  tag.width = w;
  tag.height = h;
  tag.data = std::move(packed);
  return tag;
}

// An image in which user space is twips at one device pixel per stage pixel.
class Image {
 public:
  explicit Image(int w = 200, int h = 200)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy),
        cr_(cairo_create(surface_.get()), cairo_destroy) {
    cairo_set_source_rgb(cr_.get(), 1, 1, 1);
    cairo_paint(cr_.get());
    cairo_scale(cr_.get(), 1.0 / 20, 1.0 / 20);
  }
  cairo_t* cr() const { return cr_.get(); }

  // The colour at the centre of pixel (x, y), unpremultiplied.
  swf::Rgba at(int x, int y) const {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    const uint32_t a = v >> 24;
    auto ch = [&](int shift) {
      const uint32_t c = (v >> shift) & 0xFF;
      return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a);
    };
    return {ch(16), ch(8), ch(0), static_cast<uint8_t>(a)};
  }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
};

}  // namespace velmora::render::testing
