#include "stage/render/draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stage/render/paint.h"
#include "stage/render/prepared_art.h"
#include "stage/render/text.h"
#include "stage/swf/morph.h"

namespace velmora::render {
namespace {

constexpr double kOnePixel = swf::kTwipsPerPixel;

int16_t Clamp16(double v) {
  return static_cast<int16_t>(std::clamp(std::lround(v), long{std::numeric_limits<int16_t>::min()},
                                         long{std::numeric_limits<int16_t>::max()}));
}

int32_t Clamp32(double v) {
  return static_cast<int32_t>(std::clamp(std::llround(v), static_cast<long long>(INT32_MIN),
                                         static_cast<long long>(INT32_MAX)));
}

// Where a drawing call sends its paint: normal colours, or plain coverage for a mask.
struct Paint {
  const swf::ColorTransform& color;
  bool mask = false;
};

const BitmapArt* BitmapOf(const ShapeArt& art, uint16_t id) {
  for (const auto& [bitmap_id, bitmap] : art.bitmaps) {
    if (bitmap_id == id) return &bitmap;
  }
  return nullptr;
}

// Sets the source for one fill; false if it paints nothing.
bool SetFillSource(cairo_t* cr, const ShapeArt& art, const FillPart& part, const Paint& paint) {
  if (paint.mask) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    return true;
  }
  if (const auto* solid = std::get_if<swf::SolidFill>(&part.style)) {
    SetSourceColor(cr, Apply(paint.color, solid->color));
    return true;
  }
  std::shared_ptr<cairo_pattern_t> pattern;
  if (const auto* gradient = std::get_if<swf::GradientFill>(&part.style)) {
    if (IsIdentity(paint.color)) {
      if (!part.pattern) part.pattern = GradientPattern(*gradient, paint.color);
      pattern = part.pattern;
    } else {
      pattern = GradientPattern(*gradient, paint.color);
    }
    if (!pattern && !gradient->gradient.stops.empty()) {
      // A collapsed gradient square: the colour at its far end is all that shows.
      SetSourceColor(cr, Apply(paint.color, gradient->gradient.stops.back().color));
      return true;
    }
  } else if (const auto* bitmap_fill = std::get_if<swf::BitmapFill>(&part.style)) {
    if (const BitmapArt* bitmap = BitmapOf(art, bitmap_fill->bitmap_id)) {
      pattern = BitmapPattern(*bitmap_fill, *bitmap, paint.color);
    }
  }
  if (!pattern) return false;
  cairo_set_source(cr, pattern.get());
  return true;
}

// Stroke width in user units: the style's width scaled as the shape is, but never thinner
// than one device pixel (a width of 0 is a hairline).
double StrokeWidth(cairo_t* cr, const swf::LineStyle& style) {
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  const double scale = LengthScale(ctm);
  if (scale <= 0) return style.width;
  return std::max(style.width * scale, 1.0) / scale;
}

void SetStrokeStyle(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

void DrawShapeArt(cairo_t* cr, const ShapeArt& art, const Paint& paint) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const auto& layer : art.layers) {
    for (const auto& fill : layer.fills) {
      if (!SetFillSource(cr, art, fill, paint)) continue;
      cairo_new_path(cr);
      fill.path.AppendTo(cr);
      cairo_fill(cr);
    }
    for (const auto& stroke : layer.strokes) {
      if (paint.mask) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
      } else {
        SetSourceColor(cr, Apply(paint.color, stroke.style.color));
      }
      cairo_new_path(cr);
      stroke.path.AppendTo(cr);
      SetStrokeStyle(cr, StrokeWidth(cr, stroke.style));
      cairo_stroke(cr);
    }
  }
}

const ShapeArt& MorphAt(const MorphArt& morph, uint16_t ratio) {
  if (morph.cached_ratio != ratio) {
    const swf::Shape blended = swf::MorphShapeAt(morph.tag, ratio);
    std::string ignored;  // reported once, when the morph was prepared
    morph.cached = BuildShapeArt(blended.styles, blended.records, nullptr, ignored);
    morph.cached.bitmaps = morph.bitmaps;
    morph.cached_ratio = ratio;
  }
  return morph.cached;
}

void DrawTextArt(cairo_t* cr, const TextArt& text, const Paint& paint) {
  cairo_matrix_t m = ToCairo(text.matrix);
  if (!Invertible(m)) return;
  cairo_transform(cr, &m);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const auto& run : text.runs) {
    if (paint.mask) {
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
    } else {
      SetSourceColor(cr, Apply(paint.color, run.color));
    }
    cairo_new_path(cr);
    AppendGlyphRun(cr, run);
    cairo_fill(cr);
  }
}

void DrawCharacter(cairo_t* cr, const PreparedCharacter& c, const cairo_matrix_t& m,
                   const Paint& paint, const Look& look) {
  if (!Invertible(m)) return;
  const CharacterArt& art = c.art();
  cairo_save(cr);
  cairo_transform(cr, &m);
  if (const auto* shape = std::get_if<ShapeArt>(&art.value)) {
    DrawShapeArt(cr, *shape, paint);
  } else if (const auto* morph = std::get_if<MorphArt>(&art.value)) {
    DrawShapeArt(cr, MorphAt(*morph, look.ratio), paint);
  } else if (const auto* text = std::get_if<TextArt>(&art.value)) {
    DrawTextArt(cr, *text, paint);
  } else if (const auto* edit = std::get_if<EditTextArt>(&art.value)) {
    DrawEditText(cr, *edit, paint.color, paint.mask, look);
  }
  cairo_restore(cr);
}

// A context for hit tests only: its surface is never painted.
cairo_t* ScratchContext() {
  thread_local std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr{
      [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* c = cairo_create(s);
        cairo_surface_destroy(s);
        return c;
      }(),
      cairo_destroy};
  return cr.get();
}

bool ShapeContains(const ShapeArt& art, const cairo_matrix_t& m, double x, double y) {
  cairo_t* cr = ScratchContext();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const cairo_matrix_t identity = {1, 0, 0, 1, 0, 0};
  for (const auto& layer : art.layers) {
    for (const auto& fill : layer.fills) {
      cairo_new_path(cr);
      cairo_set_matrix(cr, &m);
      fill.path.AppendTo(cr);
      cairo_set_matrix(cr, &identity);
      if (cairo_in_fill(cr, x, y)) return true;
    }
    for (const auto& stroke : layer.strokes) {
      cairo_new_path(cr);
      cairo_set_matrix(cr, &m);
      stroke.path.AppendTo(cr);
      cairo_set_matrix(cr, &identity);
      SetStrokeStyle(cr, std::max(stroke.style.width * LengthScale(m), kOnePixel));
      if (cairo_in_stroke(cr, x, y)) return true;
    }
  }
  return false;
}

bool CharacterContains(const PreparedCharacter& c, const cairo_matrix_t& m, double x, double y,
                       const Look& look) {
  if (!Invertible(m)) return false;
  const CharacterArt& art = c.art();
  if (const auto* shape = std::get_if<ShapeArt>(&art.value)) {
    return ShapeContains(*shape, m, x, y);
  }
  if (const auto* morph = std::get_if<MorphArt>(&art.value)) {
    return ShapeContains(MorphAt(*morph, look.ratio), m, x, y);
  }
  if (const auto* text = std::get_if<TextArt>(&art.value)) {
    cairo_t* cr = ScratchContext();
    cairo_matrix_t tm = ToCairo(text->matrix), total;
    cairo_matrix_multiply(&total, &tm, &m);
    if (!Invertible(total)) return false;
    cairo_new_path(cr);
    cairo_set_matrix(cr, &total);
    for (const auto& run : text->runs) AppendGlyphRun(cr, run);
    const cairo_matrix_t identity = {1, 0, 0, 1, 0, 0};
    cairo_set_matrix(cr, &identity);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    return cairo_in_fill(cr, x, y);
  }
  if (const auto* edit = std::get_if<EditTextArt>(&art.value)) {
    cairo_matrix_t inverse = m;
    cairo_matrix_invert(&inverse);
    double lx = x, ly = y;
    cairo_matrix_transform_point(&inverse, &lx, &ly);
    const auto& b = edit->bounds;
    return lx >= b.x_min && lx < b.x_max && ly >= b.y_min && ly < b.y_max;
  }
  return false;
}

swf::Bounds LocalBounds(const PreparedCharacter& c, const Look& look) {
  const CharacterArt& art = c.art();
  if (const auto* shape = std::get_if<ShapeArt>(&art.value)) return shape->bounds;
  if (const auto* morph = std::get_if<MorphArt>(&art.value)) {
    (void)look;  // every blend lies within the box of both ends
    return morph->bounds;
  }
  if (const auto* text = std::get_if<TextArt>(&art.value)) return text->bounds;
  if (const auto* edit = std::get_if<EditTextArt>(&art.value)) return edit->bounds;
  return {};
}

}  // namespace

swf::Bounds CharacterBounds(const PreparedCharacter& c) { return LocalBounds(c, Look{}); }

swf::Matrix Concat(const swf::Matrix& parent, const swf::Matrix& child) {
  const cairo_matrix_t p = ToCairo(parent), c = ToCairo(child);
  cairo_matrix_t r;
  cairo_matrix_multiply(&r, &c, &p);
  constexpr double kOne = swf::kFixed16One;
  return {Clamp32(r.xx * kOne), Clamp32(r.yy * kOne), Clamp32(r.yx * kOne),
          Clamp32(r.xy * kOne), Clamp32(r.x0),        Clamp32(r.y0)};
}

swf::ColorTransform Concat(const swf::ColorTransform& parent, const swf::ColorTransform& child) {
  auto mult = [](int16_t p, int16_t c) { return Clamp16(p * c / 256.0); };
  auto add = [](int16_t pm, int16_t pa, int16_t ca) { return Clamp16(ca * pm / 256.0 + pa); };
  return {mult(parent.mult_r, child.mult_r),
          mult(parent.mult_g, child.mult_g),
          mult(parent.mult_b, child.mult_b),
          mult(parent.mult_a, child.mult_a),
          add(parent.mult_r, parent.add_r, child.add_r),
          add(parent.mult_g, parent.add_g, child.add_g),
          add(parent.mult_b, parent.add_b, child.add_b),
          add(parent.mult_a, parent.add_a, child.add_a)};
}

swf::Rgba Apply(const swf::ColorTransform& t, const swf::Rgba& c) {
  auto ch = [](uint8_t v, int16_t mult, int16_t add) {
    return static_cast<uint8_t>(std::clamp(v * mult / 256 + add, 0, 255));
  };
  return {ch(c.r, t.mult_r, t.add_r), ch(c.g, t.mult_g, t.add_g), ch(c.b, t.mult_b, t.add_b),
          ch(c.a, t.mult_a, t.add_a)};
}

void Draw(cairo_t* cr, const PreparedCharacter& character, const swf::Matrix& matrix,
          const swf::ColorTransform& color, const Look& look) {
  Draw(cr, character, ToCairo(matrix), color, look);
}

void Draw(cairo_t* cr, const PreparedCharacter& character, const cairo_matrix_t& matrix,
          const swf::ColorTransform& color, const Look& look) {
  DrawCharacter(cr, character, matrix, Paint{color, false}, look);
}

bool Contains(const PreparedCharacter& character, const swf::Matrix& matrix, double x_twips,
              double y_twips, const Look& look) {
  return Contains(character, ToCairo(matrix), x_twips, y_twips, look);
}

bool Contains(const PreparedCharacter& character, const cairo_matrix_t& matrix, double x_twips,
              double y_twips, const Look& look) {
  if (!StageBounds(character, matrix, look).Grown(kOnePixel).Contains(x_twips, y_twips)) {
    return false;
  }
  return CharacterContains(character, matrix, x_twips, y_twips, look);
}

swf::Bounds StageBounds(const PreparedCharacter& character, const swf::Matrix& matrix,
                        const Look& look) {
  return StageBounds(character, ToCairo(matrix), look);
}

swf::Bounds StageBounds(const PreparedCharacter& character, const cairo_matrix_t& matrix,
                        const Look& look) {
  return TransformBounds(LocalBounds(character, look), matrix);
}

Canvas::~Canvas() {
  for (cairo_pattern_t* p : masks_) cairo_pattern_destroy(p);
}

void Canvas::Draw(const PreparedCharacter& character, const swf::Matrix& matrix,
                  const swf::ColorTransform& color, const Look& look) {
  Draw(character, ToCairo(matrix), color, look);
}

void Canvas::Draw(const PreparedCharacter& character, const cairo_matrix_t& matrix,
                  const swf::ColorTransform& color, const Look& look) {
  // Skip what lies wholly outside the clip: partial redraws clip to small boxes.
  double x0, y0, x1, y1;
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  const swf::Bounds clip{x0, y0, x1, y1, false};
  if (!StageBounds(character, matrix, look).Grown(2 * kOnePixel).Intersects(clip)) return;
  DrawCharacter(cr_, character, matrix, Paint{color, recording_masks_ > 0}, look);
}

void Canvas::PushMask() {
  cairo_push_group_with_content(cr_, CAIRO_CONTENT_ALPHA);
  ++recording_masks_;
}

void Canvas::BeginMasked() {
  if (recording_masks_ == 0) return;
  --recording_masks_;
  masks_.push_back(cairo_pop_group(cr_));
  cairo_push_group(cr_);
}

void Canvas::PopMask() {
  if (masks_.empty()) return;
  cairo_pattern_t* mask = masks_.back();
  masks_.pop_back();
  cairo_pop_group_to_source(cr_);
  cairo_mask(cr_, mask);
  cairo_pattern_destroy(mask);
}

}  // namespace velmora::render
