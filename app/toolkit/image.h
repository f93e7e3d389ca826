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
// (no picture) draws nothing.
class Image {
 public:
  Image() = default;
  explicit Image(const platform::Picture& picture);
  ~Image();
  Image(const Image& other);
  Image& operator=(Image other) noexcept;
  Image(Image&& other) noexcept;

  bool empty() const { return surface_ == nullptr; }
  int width() const;
  int height() const;
  cairo_surface_t* surface() const { return surface_; }
  // Paints the picture unscaled with its top-left corner at (x, y).
  void Draw(cairo_t* cr, double x, double y) const;

 private:
  cairo_surface_t* surface_ = nullptr;
};

// Decodes the bytes into an image; an empty image if they are missing or not a PNG.
Image ImageFromPng(std::span<const std::uint8_t> bytes);

}  // namespace velmora::toolkit
