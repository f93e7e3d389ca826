#include "app/toolkit/image.h"

#include <png.h>

#include <cstring>
#include <utility>

namespace velmora::toolkit {
namespace {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > reader->bytes.size() - reader->offset) png_error(png, "the file ends early");
  std::memcpy(out, reader->bytes.data() + reader->offset, count);
  reader->offset += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error != nullptr) *error = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<platform::Picture> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
  std::string reason;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    if (error != nullptr) *error = "not a PNG file";
    return std::nullopt;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, OnError, OnWarning);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Reader reader{bytes};
  platform::Picture picture;
  // Everything set up before setjmp is plain data, so unwinding through it leaks nothing.
  std::vector<png_bytep> rows;
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (error != nullptr) *error = reason.empty() ? "PNG decoding failed" : reason;
    return std::nullopt;
  }
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  // Whatever the file holds, ask libpng for 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  picture.rgba.resize(stride * static_cast<std::size_t>(picture.height));
  rows.resize(static_cast<std::size_t>(picture.height));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = picture.rgba.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

Image::Image(const platform::Picture& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) *
                                 static_cast<std::size_t>(picture.height) * 4) {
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
    : surface_(other.surface_ != nullptr ? cairo_surface_reference(other.surface_) : nullptr) {}

Image& Image::operator=(Image other) noexcept {
  std::swap(surface_, other.surface_);
  return *this;
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

int Image::width() const { return surface_ != nullptr ? cairo_image_surface_get_width(surface_) : 0; }

int Image::height() const {
  return surface_ != nullptr ? cairo_image_surface_get_height(surface_) : 0;
}

void Image::Draw(cairo_t* cr, double x, double y) const {
  if (surface_ == nullptr) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, surface_, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, x, y, width(), height());
  cairo_fill(cr);
  cairo_restore(cr);
}

Image ImageFromPng(std::span<const std::uint8_t> bytes) {
  const std::optional<platform::Picture> picture = DecodePng(bytes);
  return picture ? Image(*picture) : Image();
}

}  // namespace velmora::toolkit
