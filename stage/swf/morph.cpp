#include "stage/swf/morph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace velmora::swf {
namespace {

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Hostile records may sum to positions past 32 bits: the blend works in 64 and clamps
// what it writes back.
int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t mix_round(double a, double b, double t) { return std::llround(mix(a, b, t)); }

int32_t mix_int(int32_t a, int32_t b, double t) { return clamp32(mix_round(a, b, t)); }

uint8_t mix_byte(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(mix(a, b, t)));
}

Rgba mix_color(const Rgba& a, const Rgba& b, double t) {
  return {mix_byte(a.r, b.r, t), mix_byte(a.g, b.g, t), mix_byte(a.b, b.b, t),
          mix_byte(a.a, b.a, t)};
}

Matrix mix_matrix(const Matrix& a, const Matrix& b, double t) {
  return {mix_int(a.scale_x, b.scale_x, t),           mix_int(a.scale_y, b.scale_y, t),
          mix_int(a.rotate_skew0, b.rotate_skew0, t), mix_int(a.rotate_skew1, b.rotate_skew1, t),
          mix_int(a.translate_x, b.translate_x, t),   mix_int(a.translate_y, b.translate_y, t)};
}

FillStyle mix_fill(const MorphFillStyle& style, double t) {
  if (const auto* s = std::get_if<MorphSolidFill>(&style)) {
    return SolidFill{mix_color(s->start_color, s->end_color, t)};
  }
  if (const auto* g = std::get_if<MorphGradientFill>(&style)) {
    GradientFill out;
    out.kind = g->kind;
    out.matrix = mix_matrix(g->start_matrix, g->end_matrix, t);
    for (const auto& stop : g->stops) {
      out.gradient.stops.push_back({mix_byte(stop.start.ratio, stop.end.ratio, t),
                                    mix_color(stop.start.color, stop.end.color, t)});
    }
    return out;
  }
  const auto& b = std::get<MorphBitmapFill>(style);
  return BitmapFill{b.bitmap_id, mix_matrix(b.start_matrix, b.end_matrix, t), b.clipped,
                    b.smoothed};
}

// One edge in absolute coordinates, so that start and end can be mixed point by point.
struct Edge {
  double cx, cy;
  int64_t x, y;
  bool curved;
};

Edge absolute_edge(const ShapeRecord& r, int64_t px, int64_t py) {
  if (const auto* s = std::get_if<StraightEdge>(&r)) {
    const int64_t x = px + s->dx, y = py + s->dy;
    return {static_cast<double>(px + x) / 2, static_cast<double>(py + y) / 2, x, y, false};
  }
  const auto& c = std::get<CurvedEdge>(r);
  const int64_t cx = px + c.control_dx, cy = py + c.control_dy;
  return {static_cast<double>(cx), static_cast<double>(cy), cx + c.anchor_dx, cy + c.anchor_dy,
          true};
}

bool is_edge(const ShapeRecord& r) { return !std::holds_alternative<StyleChange>(r); }

}  // namespace

Shape morph_shape_at(const DefineMorphShape& morph, uint16_t ratio) {
  const double t = ratio / 65535.0;
  Shape out;
  for (const auto& f : morph.fills) out.styles.fills.push_back(mix_fill(f, t));
  for (const auto& l : morph.lines) {
    out.styles.lines.push_back({static_cast<uint16_t>(mix_int(l.start_width, l.end_width, t)),
                                mix_color(l.start_color, l.end_color, t)});
  }

  // Pens of the start and end shapes and of the blend.
  int64_t sx = 0, sy = 0, ex = 0, ey = 0;
  int64_t bx = 0, by = 0;
  std::size_t e = 0;
  const auto& end = morph.end_edges;
  auto apply_end_move = [&](const StyleChange& sc) {
    if (sc.move_to) {
      ex = sc.move_to->x;
      ey = sc.move_to->y;
    }
  };

  for (const auto& record : morph.start_edges) {
    if (const auto* sc = std::get_if<StyleChange>(&record)) {
      StyleChange blended = *sc;
      blended.new_styles.reset();
      if (sc->move_to) {
        sx = sc->move_to->x;
        sy = sc->move_to->y;
      }
      // The end shape repeats the start's moves; it has no other style changes.
      bool end_moved = false;
      if (e < end.size() && !is_edge(end[e])) {
        const auto& end_change = std::get<StyleChange>(end[e]);
        end_moved = end_change.move_to.has_value();
        apply_end_move(end_change);
        ++e;
      }
      if (sc->move_to || end_moved) {
        bx = clamp32(mix_round(static_cast<double>(sx), static_cast<double>(ex), t));
        by = clamp32(mix_round(static_cast<double>(sy), static_cast<double>(ey), t));
        blended.move_to = Point{static_cast<int32_t>(bx), static_cast<int32_t>(by)};
      }
      out.records.push_back(blended);
      continue;
    }
    while (e < end.size() && !is_edge(end[e])) {
      apply_end_move(std::get<StyleChange>(end[e]));
      ++e;
    }
    const Edge a = absolute_edge(record, sx, sy);
    Edge b = a;  // an end shape short of edges keeps the start's
    if (e < end.size()) {
      b = absolute_edge(end[e], ex, ey);
      ++e;
    }
    sx = a.x;
    sy = a.y;
    ex = b.x;
    ey = b.y;
    const int64_t x = mix_round(static_cast<double>(a.x), static_cast<double>(b.x), t);
    const int64_t y = mix_round(static_cast<double>(a.y), static_cast<double>(b.y), t);
    if (!a.curved && !b.curved) {
      out.records.push_back(StraightEdge{clamp32(x - bx), clamp32(y - by)});
    } else {
      const int64_t cx = mix_round(a.cx, b.cx, t);
      const int64_t cy = mix_round(a.cy, b.cy, t);
      out.records.push_back(
          CurvedEdge{clamp32(cx - bx), clamp32(cy - by), clamp32(x - cx), clamp32(y - cy)});
    }
    bx = x;
    by = y;
  }
  return out;
}

}  // namespace velmora::swf
