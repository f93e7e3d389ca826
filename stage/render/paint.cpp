/*
 * Turns gradient and bitmap fill styles into cairo patterns that line up with paths in shape
 * space. Both builders apply the colour transform to the colours, then attach the inverse of the
 * fill matrix through SetInverse, because cairo's pattern matrix runs from user space to pattern
 * space. They return null when no pattern can be made, so callers must test the result before
 * setting it as a source.
 */
#include "stage/render/paint.h"

#include <algorithm>
#include <cmath>

#include "stage/render/draw.h"

namespace velmora::render {
namespace {

constexpr double kGradientHalf = 16384;  // the gradient square is -16384..16384 twips

// Takes over the reference that a cairo create call returned; a borrowed pattern passed here would
// be released once too often.
std::shared_ptr<cairo_pattern_t> Own(cairo_pattern_t* p) { return {p, cairo_pattern_destroy}; }

// The sRGB transfer curve and its inverse, on channels from 0 to 1: 0.5 in sRGB is about 0.214 in
// linear light.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double ToSrgb(double c) {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

void AddStop(cairo_pattern_t* p, double offset, const swf::Rgba& c) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// cairo blends stops in sRGB; for linear-RGB interpolation the segments get enough
// intermediate stops that the difference cannot be seen.
void AddLinearRgbSegment(cairo_pattern_t* p, double o0, const swf::Rgba& a, double o1,
                         const swf::Rgba& b) {
  // Adds the 15 inner stops only; the caller adds both ends. Halfway from black to white gives
  // about 0.735 in sRGB, where cairo's own blend would give 0.5.
  constexpr int kSteps = 16;
  for (int i = 1; i < kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    auto channel = [&](uint8_t x, uint8_t y) {
      const double v = ToSrgb(ToLinear(x / 255.0) * (1 - t) + ToLinear(y / 255.0) * t);
      return v;
    };
    // Alpha is not a light value, so it is blended directly, without the transfer curve.
    cairo_pattern_add_color_stop_rgba(p, o0 + (o1 - o0) * t, channel(a.r, b.r), channel(a.g, b.g),
                                      channel(a.b, b.b), (a.a * (1 - t) + b.a * t) / 255.0);
  }
}

cairo_extend_t ExtendFor(uint8_t spread_mode) {
  switch (spread_mode) {
    case 1: return CAIRO_EXTEND_REFLECT;
    case 2: return CAIRO_EXTEND_REPEAT;
    default: return CAIRO_EXTEND_PAD;
  }
}

// The pattern's matrix maps shape space back to pattern space; `unit` is the size of
// one pattern unit in the fill matrix's input space.
bool SetInverse(cairo_pattern_t* p, const swf::Matrix& m, double unit = 1) {
  cairo_matrix_t c = ToCairo(m);
  // cairo applies this scale before the fill matrix, so with a unit of 16384 the pattern point (1,
  // 0) is first taken to (16384, 0) and then placed by the matrix.
  cairo_matrix_scale(&c, unit, unit);
  if (!Invertible(c)) return false;
  cairo_matrix_invert(&c);
  cairo_pattern_set_matrix(p, &c);
  return true;
}

// Rounds and clamps before narrowing, so 300 becomes 255 and -3 becomes 0 instead of wrapping
// round.
uint8_t ClampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

bool IsIdentity(const swf::ColorTransform& t) { return t == swf::ColorTransform{}; }

void SetSourceColor(cairo_t* cr, const swf::Rgba& c) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

std::shared_ptr<cairo_pattern_t> GradientPattern(const swf::GradientFill& fill,
                                                 const swf::ColorTransform& color) {
  const auto& stops = fill.gradient.stops;
  if (stops.empty()) return nullptr;
  // The pattern works on the unit square: pixman's fixed-point radial arithmetic
  // overflows on a square 32768 units wide.
  auto p = Own(fill.kind == swf::GradientFill::Kind::kRadial
                   ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                   : cairo_pattern_create_linear(-1, 0, 1, 0));
  if (!SetInverse(p.get(), fill.matrix, kGradientHalf)) return nullptr;
  const bool linear_rgb = fill.gradient.interpolation_mode == 1;
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const swf::Rgba c = Apply(color, stops[i].color);
    const double offset = stops[i].ratio / 255.0;
    // The inner stops must go in before this one: cairo keeps stops of equal offset in the order
    // they were added, so two stops with the same ratio still make a hard edge.
    if (linear_rgb && i > 0) {
      AddLinearRgbSegment(p.get(), stops[i - 1].ratio / 255.0, Apply(color, stops[i - 1].color),
                          offset, c);
    }
    AddStop(p.get(), offset, c);
  }
  cairo_pattern_set_extend(p.get(), ExtendFor(fill.gradient.spread_mode));
  return p;
}

std::shared_ptr<cairo_pattern_t> BitmapPattern(const swf::BitmapFill& fill, const BitmapArt& bitmap,
                                               const swf::ColorTransform& color) {
  if (!bitmap.surface || bitmap.width == 0 || bitmap.height == 0) return nullptr;
  std::shared_ptr<cairo_surface_t> surface = bitmap.surface;
  // The bitmap's surface is shared, so transformed pixels go into a new surface and the original
  // stays as it is.
  if (!IsIdentity(color)) {
    // A transformed copy: unpremultiply, transform, premultiply again.
    cairo_surface_t* copy =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    surface.reset(copy, cairo_surface_destroy);
    cairo_surface_flush(bitmap.surface.get());
    const unsigned char* src = cairo_image_surface_get_data(bitmap.surface.get());
    unsigned char* dst = cairo_image_surface_get_data(copy);
    if (src == nullptr || dst == nullptr) return nullptr;
    // The copy's stride steps through both surfaces, so the bitmap's rows must have the same
    // length in bytes.
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(copy));
    for (std::size_t y = 0; y < static_cast<std::size_t>(bitmap.height); ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(src + y * stride);
      auto* out = reinterpret_cast<uint32_t*>(dst + y * stride);
      for (std::size_t x = 0; x < static_cast<std::size_t>(bitmap.width); ++x) {
        const uint32_t v = in[x];
        const uint32_t a = v >> 24;
        // Undoes the premultiplication; zero alpha is caught first because it would divide by
        // zero. With alpha 128, a stored 64 becomes 127.5, rounded to 128.
        auto un = [&](uint32_t ch) {
          return a == 0 ? uint8_t{0} : ClampByte(((v >> ch) & 0xFF) * 255.0 / a);
        };
        const swf::Rgba c = Apply(color, {un(16), un(8), un(0), static_cast<uint8_t>(a)});
        // Premultiplies with the transformed alpha, not the old one, so that no channel exceeds
        // the alpha stored beside it.
        const double k = c.a / 255.0;
        out[x] = (uint32_t{c.a} << 24) | (uint32_t{ClampByte(c.r * k)} << 16) |
                 (uint32_t{ClampByte(c.g * k)} << 8) | ClampByte(c.b * k);
      }
    }
    // The pixels were written directly, so cairo has to be told before it uses the surface again.
    cairo_surface_mark_dirty(copy);
  }
  // The pattern holds its own reference to the surface, so a transformed copy outlives the local
  // pointer.
  auto p = Own(cairo_pattern_create_for_surface(surface.get()));
  if (!SetInverse(p.get(), fill.matrix)) return nullptr;
  cairo_pattern_set_extend(p.get(), fill.clipped ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p.get(), fill.smoothed ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  return p;
}

}  // namespace velmora::render
