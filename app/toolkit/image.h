// Pictures for the controls: PNG decoding with libpng, and the cairo surfaces the controls
// draw from.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/platform/platform.h"

namespace velmora::toolkit {

// Decodes a PNG file of any colour type and depth into 8-bit RGBA; nothing (with the
// reason in `error`) when the bytes are not a whole, valid PNG.
std::optional<platform::Picture> DecodePng(std::span<const std::uint8_t> bytes,
                                           std::string* error = nullptr);

// A picture ready for drawing: a premultiplied ARGB32 cairo surface, owned. An empty image
// (no picture) draws nothing. A picture made for a scale (panel@2x.png for 2) has that many
// of its pixels across and down for each pixel it covers: its size is its pixels' over the
// scale, and on a canvas of the same scale it is drawn pixel for pixel.
class Image {
 public:
  Image() = default;
  explicit Image(const platform::Picture& picture, int scale = 1);
  ~Image();
  Image(const Image& other);
  Image& operator=(Image other) noexcept;
  Image(Image&& other) noexcept;

  bool empty() const { return surface_ == nullptr; }
  // The size it covers where it is drawn.
  int width() const;
  int height() const;
  int scale() const { return scale_; }
  cairo_surface_t* surface() const { return surface_; }
  // Paints the picture at its size with its top-left corner at (x, y): its pixels one to
  // one onto a canvas of its scale, smoothly resampled onto any other.
  void Draw(cairo_t* cr, double x, double y) const;

 private:
  cairo_surface_t* surface_ = nullptr;
  int scale_ = 1;
};

// Decodes the bytes into an image made for `scale`; an empty image if they are missing or not
// a PNG.
Image ImageFromPng(std::span<const std::uint8_t> bytes, int scale = 1);

}  // namespace velmora::toolkit
