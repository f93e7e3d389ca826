#include "stage/swf/morph.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora::swf {
namespace {

struct Blend {
  double t;  // 0..1

  int32_t value(int32_t a, int32_t b) const {
    return static_cast<int32_t>(std::lround(a + (static_cast<double>(b) - a) * t));
  }
  uint8_t byte(uint8_t a, uint8_t b) const {
    return static_cast<uint8_t>(std::lround(a + (static_cast<double>(b) - a) * t));
  }
  uint16_t word(uint16_t a, uint16_t b) const {
    return static_cast<uint16_t>(std::lround(a + (static_cast<double>(b) - a) * t));
  }
  Rgba color(Rgba a, Rgba b) const {
    return {byte(a.r, b.r), byte(a.g, b.g), byte(a.b, b.b), byte(a.a, b.a)};
  }
  Matrix matrix(const Matrix& a, const Matrix& b) const {
    return {value(a.scale_x, b.scale_x),           value(a.scale_y, b.scale_y),
            value(a.rotate_skew0, b.rotate_skew0), value(a.rotate_skew1, b.rotate_skew1),
            value(a.translate_x, b.translate_x),   value(a.translate_y, b.translate_y)};
  }
  Point point(Point a, Point b) const { return {value(a.x, b.x), value(a.y, b.y)}; }
};

FillStyle blend_fill(const MorphFillStyle& fill, const Blend& k) {
  if (auto* s = std::get_if<MorphSolidFill>(&fill))
    return SolidFill{k.color(s->start_color, s->end_color)};
  if (auto* g = std::get_if<MorphGradientFill>(&fill)) {
    GradientFill out;
    out.kind = g->kind;
    out.matrix = k.matrix(g->start_matrix, g->end_matrix);
    for (const auto& stop : g->stops)
      out.gradient.stops.push_back(
          {k.byte(stop.start.ratio, stop.end.ratio), k.color(stop.start.color, stop.end.color)});
    return out;
  }
  const auto& b = std::get<MorphBitmapFill>(fill);
  return BitmapFill{b.bitmap_id, k.matrix(b.start_matrix, b.end_matrix), b.clipped, b.smoothed};
}

// One edge as absolute control and anchor points; straight edges get their midpoint as
// control so that they can pair with curves.
struct Edge {
  bool curved = false;
  Point control;
  Point anchor;
};

// Absolute positions in 64 bits: hostile deltas must not overflow.
struct Point64 {
  int64_t x = 0;
  int64_t y = 0;
};

bool fits(Point64 p) {
  return p.x >= INT32_MIN && p.x <= INT32_MAX && p.y >= INT32_MIN && p.y <= INT32_MAX;
}

std::optional<Edge> absolute(const ShapeRecord& r, Point pen) {
  Point64 control, anchor;
  bool curved = false;
  if (auto* s = std::get_if<StraightEdge>(&r)) {
    anchor = {int64_t{pen.x} + s->dx, int64_t{pen.y} + s->dy};
    control = {int64_t{pen.x} + s->dx / 2, int64_t{pen.y} + s->dy / 2};
  } else {
    const auto& c = std::get<CurvedEdge>(r);
    curved = true;
    control = {int64_t{pen.x} + c.control_dx, int64_t{pen.y} + c.control_dy};
    anchor = {control.x + c.anchor_dx, control.y + c.anchor_dy};
  }
  if (!fits(control) || !fits(anchor)) return std::nullopt;
  return Edge{curved,
              {static_cast<int32_t>(control.x), static_cast<int32_t>(control.y)},
              {static_cast<int32_t>(anchor.x), static_cast<int32_t>(anchor.y)}};
}

}  // namespace

Result<Shape> morph_shape_at(const DefineMorphShape& morph, uint16_t ratio) {
  Blend k{ratio / 65535.0};
  Shape shape;
  for (const auto& f : morph.fills) shape.styles.fills.push_back(blend_fill(f, k));
  for (const auto& l : morph.lines)
    shape.styles.lines.push_back(
        {k.word(l.start_width, l.end_width), k.color(l.start_color, l.end_color)});

  const auto& start = morph.start_edges;
  const auto& end = morph.end_edges;
  Point pen_start, pen_end, pen;  // pen: the blended, rounded position written so far
  std::size_t j = 0;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (auto* c = std::get_if<StyleChange>(&start[i])) {
      StyleChange out = *c;
      out.new_styles.reset();
      if (c->new_styles) return Error{"morph shape with new style arrays", i};
      if (j < end.size()) {
        if (auto* e = std::get_if<StyleChange>(&end[j])) {
          if (e->move_to) pen_end = *e->move_to;
          ++j;
        }
      }
      if (c->move_to) {
        pen_start = *c->move_to;
        pen = k.point(pen_start, pen_end);
        out.move_to = pen;
      }
      shape.records.emplace_back(out);
      continue;
    }
    // Style changes in the end list that only repeat a move stand between its edges.
    while (j < end.size() && std::holds_alternative<StyleChange>(end[j])) {
      if (auto* e = std::get_if<StyleChange>(&end[j]); e->move_to) pen_end = *e->move_to;
      ++j;
    }
    if (j >= end.size())
      return Error{"morph shape end edges run out at start edge record " + std::to_string(i), i};
    auto a_or = absolute(start[i], pen_start);
    auto b_or = absolute(end[j], pen_end);
    if (!a_or || !b_or)
      return Error{"morph shape coordinates overflow at edge record " + std::to_string(i), i};
    Edge a = *a_or;
    Edge b = *b_or;
    ++j;
    Point anchor = k.point(a.anchor, b.anchor);
    Point control = k.point(a.control, b.control);
    int64_t d[4] = {int64_t{control.x} - pen.x, int64_t{control.y} - pen.y,
                    int64_t{anchor.x} - control.x, int64_t{anchor.y} - control.y};
    for (int64_t v : d)
      if (v < INT32_MIN || v > INT32_MAX)
        return Error{"morph shape coordinates overflow at edge record " + std::to_string(i), i};
    auto n = [](int64_t v) { return static_cast<int32_t>(v); };
    if (a.curved || b.curved) {
      shape.records.emplace_back(CurvedEdge{n(d[0]), n(d[1]), n(d[2]), n(d[3])});
    } else {
      int64_t dx = int64_t{anchor.x} - pen.x;
      int64_t dy = int64_t{anchor.y} - pen.y;
      if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        return Error{"morph shape coordinates overflow at edge record " + std::to_string(i), i};
      shape.records.emplace_back(StraightEdge{n(dx), n(dy)});
    }
    pen = anchor;
    pen_start = a.anchor;
    pen_end = b.anchor;
  }
  return shape;
}

}  // namespace velmora::swf
