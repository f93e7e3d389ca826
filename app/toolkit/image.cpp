#include "app/toolkit/image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::toolkit {

std::optional<platform::Picture> DecodePng(std::span<const std::uint8_t> bytes,
                                           std::string* error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    if (error != nullptr) *error = "not a PNG file";
    return std::nullopt;
  }
  // libpng's simplified reader does its error recovery inside, so no longjmp crosses our
  // frames; it converts any PNG to 8-bit RGBA on the way.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  auto fail = [&]() -> std::optional<platform::Picture> {
    if (error != nullptr) *error = image.message[0] != '\0' ? image.message : "PNG decoding failed";
    png_image_free(&image);
    return std::nullopt;
  };
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return fail();
  image.format = PNG_FORMAT_RGBA;
  platform::Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) return fail();
  return picture;
}

Image::Image(const platform::Picture& picture, int scale) : scale_(std::max(1, scale)) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
    return;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const std::uint8_t* in = picture.rgba.data();
  for (int y = 0; y < picture.height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < picture.width; ++x, in += 4) {
      // cairo wants premultiplied alpha in native-endian 0xAARRGGBB words.
      const std::uint32_t a = in[3];
      const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      out[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
    }
  }
  cairo_surface_mark_dirty(surface_);
}

Image::~Image() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

Image::Image(const Image& other)
    : surface_(other.surface_ != nullptr ? cairo_surface_reference(other.surface_) : nullptr),
      scale_(other.scale_) {}

Image& Image::operator=(Image other) noexcept {
  std::swap(surface_, other.surface_);
  std::swap(scale_, other.scale_);
  return *this;
}

Image::Image(Image&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), scale_(other.scale_) {}

int Image::width() const {
  return surface_ != nullptr ? cairo_image_surface_get_width(surface_) / scale_ : 0;
}

int Image::height() const {
  return surface_ != nullptr ? cairo_image_surface_get_height(surface_) / scale_ : 0;
}

namespace {

// How many of the target's pixels one unit of the drawing's space takes: the canvas's
// device scale (cairo keeps it apart from the drawing's own matrix) times that matrix's.
double TargetPixelsPerUnit(cairo_t* cr) {
  double across = 1;
  double down = 0;
  cairo_user_to_device_distance(cr, &across, &down);
  double device_x = 1;
  double device_y = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &device_x, &device_y);
  return std::hypot(across, down) * device_x;
}

}  // namespace

void Image::Draw(cairo_t* cr, double x, double y) const {
  if (surface_ == nullptr) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (scale_ != 1) cairo_scale(cr, 1.0 / scale_, 1.0 / scale_);
  cairo_set_source_surface(cr, surface_, 0, 0);
  // Pixel for pixel where the canvas has the picture's own scale; a picture of another
  // scale (a 2x one on a 3x window) is resampled smoothly rather than in blocks, its edge
  // pixels standing in for what lies beyond them, so that its edges stay whole.
  const bool one_to_one = TargetPixelsPerUnit(cr) == 1.0;
  cairo_pattern_t* source = cairo_get_source(cr);
  cairo_pattern_set_filter(source, one_to_one ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(surface_),
                  cairo_image_surface_get_height(surface_));
  cairo_fill(cr);
  cairo_restore(cr);
}

Image ImageFromPng(std::span<const std::uint8_t> bytes, int scale) {
  const std::optional<platform::Picture> picture = DecodePng(bytes);
  return picture ? Image(*picture, scale) : Image();
}

}  // namespace velmora::toolkit
