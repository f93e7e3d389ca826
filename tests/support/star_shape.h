#pragma once
// Round polygons for the drawing budget's tests: a star, costly to draw, and a many-sided
// polygon that is not.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "stage/swf/tags.h"

namespace velmora::test {

// A polygon of `edges` corners on the circle round (cx, cy), `r` pixels out, each edge
// joining a corner to the one `stride` further on.
inline swf::DefineShape RoundShape(uint16_t id, int edges, int stride, int cx, int cy, int r) {
  swf::DefineShape shape;
  shape.id = id;
  shape.bounds = swf::Rect{(cx - r) * 20, (cx + r) * 20, (cy - r) * 20, (cy + r) * 20};
  shape.shape.styles.fills.push_back(swf::SolidFill{swf::Rgba{40, 40, 200, 255}});
  const auto corner = [&](int k) {
    const double turn = 2 * std::numbers::pi * k * stride / edges;
    return swf::Point{static_cast<int32_t>(std::lround((cx + r * std::cos(turn)) * 20)),
                      static_cast<int32_t>(std::lround((cy + r * std::sin(turn)) * 20))};
  };
  swf::StyleChange start;
  start.move_to = corner(0);
  start.fill_style1 = 1;
  shape.shape.records.push_back(start);
  swf::Point at = corner(0);
  for (int k = 1; k <= edges; ++k) {
    const swf::Point next = corner(k % edges);
    shape.shape.records.push_back(swf::StraightEdge{next.x - at.x, next.y - at.y});
    at = next;
  }
  return shape;
}

// A star of `edges` edges (even): each edge runs nearly across the circle, so every
// horizontal line through it crosses about all of them, the costliest kind of path to fill.
inline swf::DefineShape StarShape(uint16_t id, int edges, int cx, int cy, int r) {
  return RoundShape(id, edges, edges / 2 - 1, cx, cy, r);
}

}  // namespace velmora::test
