#include "stage/swf/morph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace velmora::swf {
namespace {

double Mix(double a, double b, double t) { return a + (b - a) * t; }

// Hostile records may sum to positions past 32 bits: the blend works in 64 and clamps
// what it writes back.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int64_t MixRound(double a, double b, double t) { return std::llround(Mix(a, b, t)); }

int32_t MixInt(int32_t a, int32_t b, double t) { return Clamp32(MixRound(a, b, t)); }

uint8_t MixByte(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(Mix(a, b, t)));
}

Rgba MixColor(const Rgba& a, const Rgba& b, double t) {
  return {MixByte(a.r, b.r, t), MixByte(a.g, b.g, t), MixByte(a.b, b.b, t), MixByte(a.a, b.a, t)};
}

Matrix MixMatrix(const Matrix& a, const Matrix& b, double t) {
  return {MixInt(a.scale_x, b.scale_x, t),           MixInt(a.scale_y, b.scale_y, t),
          MixInt(a.rotate_skew0, b.rotate_skew0, t), MixInt(a.rotate_skew1, b.rotate_skew1, t),
          MixInt(a.translate_x, b.translate_x, t),   MixInt(a.translate_y, b.translate_y, t)};
}

FillStyle MixFill(const MorphFillStyle& style, double t) {
  if (const auto* s = std::get_if<MorphSolidFill>(&style)) {
    return SolidFill{MixColor(s->start_color, s->end_color, t)};
  }
  if (const auto* g = std::get_if<MorphGradientFill>(&style)) {
    GradientFill out;
    out.kind = g->kind;
    out.matrix = MixMatrix(g->start_matrix, g->end_matrix, t);
    for (const auto& stop : g->stops) {
      out.gradient.stops.push_back({MixByte(stop.start.ratio, stop.end.ratio, t),
                                    MixColor(stop.start.color, stop.end.color, t)});
    }
    return out;
  }
  const auto& b = std::get<MorphBitmapFill>(style);
  return BitmapFill{b.bitmap_id, MixMatrix(b.start_matrix, b.end_matrix, t), b.clipped, b.smoothed};
}

// One edge in absolute coordinates, so that start and end can be mixed point by point.
struct Edge {
  double cx, cy;
  int64_t x, y;
  bool curved;
};

Edge AbsoluteEdge(const ShapeRecord& r, int64_t px, int64_t py) {
  if (const auto* s = std::get_if<StraightEdge>(&r)) {
    const int64_t x = px + s->dx, y = py + s->dy;
    return {static_cast<double>(px + x) / 2, static_cast<double>(py + y) / 2, x, y, false};
  }
  const auto& c = std::get<CurvedEdge>(r);
  const int64_t cx = px + c.control_dx, cy = py + c.control_dy;
  return {static_cast<double>(cx), static_cast<double>(cy), cx + c.anchor_dx, cy + c.anchor_dy,
          true};
}

bool IsEdge(const ShapeRecord& r) { return !std::holds_alternative<StyleChange>(r); }

}  // namespace

Shape MorphShapeAt(const DefineMorphShape& morph, uint16_t ratio) {
  const double t = ratio / 65535.0;
  Shape out;
  for (const auto& f : morph.fills) out.styles.fills.push_back(MixFill(f, t));
  for (const auto& l : morph.lines) {
    out.styles.lines.push_back({static_cast<uint16_t>(MixInt(l.start_width, l.end_width, t)),
                                MixColor(l.start_color, l.end_color, t)});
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
      if (e < end.size() && !IsEdge(end[e])) {
        const auto& end_change = std::get<StyleChange>(end[e]);
        end_moved = end_change.move_to.has_value();
        apply_end_move(end_change);
        ++e;
      }
      if (sc->move_to || end_moved) {
        bx = Clamp32(MixRound(static_cast<double>(sx), static_cast<double>(ex), t));
        by = Clamp32(MixRound(static_cast<double>(sy), static_cast<double>(ey), t));
        blended.move_to = Point{static_cast<int32_t>(bx), static_cast<int32_t>(by)};
      }
      out.records.push_back(blended);
      continue;
    }
    while (e < end.size() && !IsEdge(end[e])) {
      apply_end_move(std::get<StyleChange>(end[e]));
      ++e;
    }
    const Edge a = AbsoluteEdge(record, sx, sy);
    Edge b = a;  // an end shape short of edges keeps the start's
    if (e < end.size()) {
      b = AbsoluteEdge(end[e], ex, ey);
      ++e;
    }
    sx = a.x;
    sy = a.y;
    ex = b.x;
    ey = b.y;
    const int64_t x = MixRound(static_cast<double>(a.x), static_cast<double>(b.x), t);
    const int64_t y = MixRound(static_cast<double>(a.y), static_cast<double>(b.y), t);
    if (!a.curved && !b.curved) {
      out.records.push_back(StraightEdge{Clamp32(x - bx), Clamp32(y - by)});
    } else {
      const int64_t cx = MixRound(a.cx, b.cx, t);
      const int64_t cy = MixRound(a.cy, b.cy, t);
      out.records.push_back(
          CurvedEdge{Clamp32(cx - bx), Clamp32(cy - by), Clamp32(x - cx), Clamp32(y - cy)});
    }
    bx = x;
    by = y;
  }
  return out;
}

}  // namespace velmora::swf
