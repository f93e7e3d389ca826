#include "stage/player/render/morph.h"

#include <cmath>
#include <variant>

namespace velmora::player::render {
namespace {

double mix(double a, double b, double t) { return a + (b - a) * t; }

int32_t mix_int(int32_t a, int32_t b, double t) {
  return static_cast<int32_t>(std::lround(mix(a, b, t)));
}

uint8_t mix_byte(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(mix(a, b, t)));
}

swf::Rgba mix_color(const swf::Rgba& a, const swf::Rgba& b, double t) {
  return {mix_byte(a.r, b.r, t), mix_byte(a.g, b.g, t), mix_byte(a.b, b.b, t),
          mix_byte(a.a, b.a, t)};
}

swf::Matrix mix_matrix(const swf::Matrix& a, const swf::Matrix& b, double t) {
  return {mix_int(a.scale_x, b.scale_x, t),         mix_int(a.scale_y, b.scale_y, t),
          mix_int(a.rotate_skew0, b.rotate_skew0, t), mix_int(a.rotate_skew1, b.rotate_skew1, t),
          mix_int(a.translate_x, b.translate_x, t), mix_int(a.translate_y, b.translate_y, t)};
}

swf::FillStyle mix_fill(const swf::MorphFillStyle& style, double t) {
  if (const auto* s = std::get_if<swf::MorphSolidFill>(&style)) {
    return swf::SolidFill{mix_color(s->start_color, s->end_color, t)};
  }
  if (const auto* g = std::get_if<swf::MorphGradientFill>(&style)) {
    swf::GradientFill out;
    out.kind = g->kind;
    out.matrix = mix_matrix(g->start_matrix, g->end_matrix, t);
    for (const auto& stop : g->stops) {
      out.gradient.stops.push_back({mix_byte(stop.start.ratio, stop.end.ratio, t),
                                    mix_color(stop.start.color, stop.end.color, t)});
    }
    return out;
  }
  const auto& b = std::get<swf::MorphBitmapFill>(style);
  return swf::BitmapFill{b.bitmap_id, mix_matrix(b.start_matrix, b.end_matrix, t), b.clipped,
                         b.smoothed};
}

// One edge in absolute coordinates, so that start and end can be mixed point by point.
struct Edge {
  double cx, cy, x, y;
  bool curved;
};

Edge absolute_edge(const swf::ShapeRecord& r, double px, double py) {
  if (const auto* s = std::get_if<swf::StraightEdge>(&r)) {
    const double x = px + s->dx, y = py + s->dy;
    return {(px + x) / 2, (py + y) / 2, x, y, false};
  }
  const auto& c = std::get<swf::CurvedEdge>(r);
  const double cx = px + c.control_dx, cy = py + c.control_dy;
  return {cx, cy, cx + c.anchor_dx, cy + c.anchor_dy, true};
}

bool is_edge(const swf::ShapeRecord& r) { return !std::holds_alternative<swf::StyleChange>(r); }

}  // namespace

BlendedShape blend_morph(const swf::DefineMorphShape& morph, uint16_t ratio) {
  const double t = ratio / 65535.0;
  BlendedShape out;
  for (const auto& f : morph.fills) out.styles.fills.push_back(mix_fill(f, t));
  for (const auto& l : morph.lines) {
    out.styles.lines.push_back({static_cast<uint16_t>(mix_int(l.start_width, l.end_width, t)),
                                mix_color(l.start_color, l.end_color, t)});
  }

  // Pens of the start and end shapes and of the blend (kept in whole twips, as records
  // store them, so that rounding never accumulates).
  double sx = 0, sy = 0, ex = 0, ey = 0;
  int32_t bx = 0, by = 0;
  std::size_t e = 0;
  const auto& end = morph.end_edges;
  auto apply_end_move = [&](const swf::StyleChange& sc) {
    if (sc.move_to) {
      ex = sc.move_to->x;
      ey = sc.move_to->y;
    }
  };

  for (const auto& record : morph.start_edges) {
    if (const auto* sc = std::get_if<swf::StyleChange>(&record)) {
      swf::StyleChange blended = *sc;
      blended.new_styles.reset();  // a morph has one set of styles
      if (sc->move_to) {
        sx = sc->move_to->x;
        sy = sc->move_to->y;
      }
      // The end shape repeats the start's moves; it has no other style changes.
      bool end_moved = false;
      if (e < end.size() && !is_edge(end[e])) {
        const auto& end_change = std::get<swf::StyleChange>(end[e]);
        end_moved = end_change.move_to.has_value();
        apply_end_move(end_change);
        ++e;
      }
      if (sc->move_to || end_moved) {
        bx = mix_int(static_cast<int32_t>(sx), static_cast<int32_t>(ex), t);
        by = mix_int(static_cast<int32_t>(sy), static_cast<int32_t>(ey), t);
        blended.move_to = swf::Point{bx, by};
      }
      out.records.push_back(blended);
      continue;
    }
    while (e < end.size() && !is_edge(end[e])) {
      apply_end_move(std::get<swf::StyleChange>(end[e]));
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
    const int32_t x = static_cast<int32_t>(std::lround(mix(a.x, b.x, t)));
    const int32_t y = static_cast<int32_t>(std::lround(mix(a.y, b.y, t)));
    if (!a.curved && !b.curved) {
      out.records.push_back(swf::StraightEdge{x - bx, y - by});
    } else {
      const int32_t cx = static_cast<int32_t>(std::lround(mix(a.cx, b.cx, t)));
      const int32_t cy = static_cast<int32_t>(std::lround(mix(a.cy, b.cy, t)));
      out.records.push_back(swf::CurvedEdge{cx - bx, cy - by, x - cx, y - cy});
    }
    bx = x;
    by = y;
  }
  return out;
}

}  // namespace velmora::player::render
