#include "stage/movie/loading_progress.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "stage/movie/svg/svg_shape.h"

namespace velmora::movie {
namespace {

constexpr uint16_t kTrackWidth = 539, kTrackHeight = 25;
constexpr uint16_t kFillWidth = 535, kFillHeight = 21;

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;  // 0..255, alpha 0..1
};

Colour Mix(const Colour& from, const Colour& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Colour Grey(double level) { return {level, level, level}; }

// Signed distance from (x, y) to the edge of a bar with round ends filling a width x height
// box at the origin: negative inside.
double BarDistance(double x, double y, double width, double height) {
  const double r = height / 2;
  const double cx = std::clamp(x, r, width - r);
  return std::sqrt((x - cx) * (x - cx) + (y - r) * (y - r)) - r;
}

// 32-bit pixels as stored: alpha, then red, green and blue premultiplied by it.
swf::DefineBitsLossless Picture(uint16_t id, uint16_t width, uint16_t height,
                                const std::function<Colour(int x, int y)>& colour) {
  std::vector<uint8_t> pixels;
  pixels.reserve(std::size_t{width} * height * 4);
  auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = colour(x, y);
      const uint8_t a = byte(c.a * 255);
      const double k = a / 255.0;
      pixels.insert(pixels.end(), {a, byte(c.r * k), byte(c.g * k), byte(c.b * k)});
    }
  }
  uLongf size = compressBound(static_cast<uLong>(pixels.size()));
  std::vector<uint8_t> data(size);
  compress2(data.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), 9);
  data.resize(size);
  swf::DefineBitsLossless bitmap;
  bitmap.version = 2;
  bitmap.id = id;
  bitmap.format = 5;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.data = std::move(data);
  return bitmap;
}

// The track: a dark grey rim, a light inner edge, and a body shaded from white at the top
// to light grey below, crossed by a faint groove at every tenth. Pixels are either opaque
// or clear, so the rounded ends are cut, not blended.
Colour TrackPixel(int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  const double inside = -BarDistance(px, py, kTrackWidth, kTrackHeight);
  if (inside < 0) return {0, 0, 0, 0};
  const double v = py / kTrackHeight;
  if (inside < 1.3) return Grey(0xA4);
  if (inside < 2.5) return Grey(v < 0.5 ? 0xFF : 0xF0);
  Colour body = Grey(0xFB - 0x2C * v);
  for (int k = 1; k < 10; ++k) {
    const int line = kTrackWidth * k / 10;
    if (x == line) body = Grey(body.r - 0x12);
    if (x == line + 1) body = Grey(std::min(255.0, body.r + 0x0A));
  }
  return body;
}

// The fill: light blue from #7FB6F9 at the top to #72A9EC at the foot, a soft gloss across
// its upper part, a little shade along the bottom, and edges blended into the clear.
Colour FillPixel(int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  const double cover = std::clamp(0.5 - BarDistance(px, py, kFillWidth, kFillHeight), 0.0, 1.0);
  const double v = py / kFillHeight;
  Colour c = Mix({0x7F, 0xB6, 0xF9}, {0x72, 0xA9, 0xEC}, v);
  const double u = (v - 0.24) / 0.18;
  const double gloss = std::max(0.0, 1 - u * u);
  c = Mix(c, {0xFF, 0xFF, 0xFF}, 0.38 * gloss);
  if (v > 0.8) c = Mix(c, {0x5A, 0x8F, 0xD6}, (v - 0.8) / 0.2 * 0.5);
  c.a = cover;
  return c;
}

int32_t Twips(double px) { return static_cast<int32_t>(std::lround(px * swf::kTwipsPerPixel)); }

// A width x height rectangle centred on the origin, filled with picture `bitmap` one bar
// unit a pixel.
swf::DefineShape PictureShape(uint16_t id, uint16_t bitmap, uint16_t width, uint16_t height) {
  const int32_t x0 = Twips(-width / 2.0), y0 = Twips(-height / 2.0);
  const int32_t w = width * swf::kTwipsPerPixel, h = height * swf::kTwipsPerPixel;
  swf::DefineShape shape;
  shape.version = 3;
  shape.id = id;
  shape.bounds = {x0, x0 + w, y0, y0 + h};
  swf::BitmapFill fill;
  fill.bitmap_id = bitmap;
  fill.matrix = {
      swf::kTwipsPerPixel * swf::kFixed16One, swf::kTwipsPerPixel * swf::kFixed16One, 0, 0, x0, y0};
  fill.clipped = true;
  fill.smoothed = true;
  shape.shape.styles.fills.push_back(fill);
  swf::StyleChange start;
  start.move_to = swf::Point{x0, y0};
  start.fill_style0 = 0;
  start.fill_style1 = 1;
  start.line_style = 0;
  shape.shape.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h},
                         swf::StraightEdge{-w, 0}, swf::StraightEdge{0, -h}};
  return shape;
}

}  // namespace

swf::DefineBitsLossless BarTrackPicture() {
  return Picture(9, kTrackWidth, kTrackHeight, TrackPixel);
}
swf::DefineBitsLossless BarFillPicture() { return Picture(12, kFillWidth, kFillHeight, FillPixel); }
swf::DefineShape BarTrack() { return PictureShape(10, 9, kTrackWidth, kTrackHeight); }
swf::DefineShape BarFill() { return PictureShape(13, 12, kFillWidth, kFillHeight); }

swf::Result<swf::DefineShape> LoadingLook(int look, const std::string& art_dir, double scale,
                                          double x, double y) {
  SvgShapeOptions options;
  options.id = static_cast<uint16_t>(17 + look);
  options.placement = {scale, 0, 0, scale, x, y};
  return SvgFileToShape(art_dir + "/loading/animation_" + std::to_string(look) + ".svg", options);
}

}  // namespace velmora::movie
