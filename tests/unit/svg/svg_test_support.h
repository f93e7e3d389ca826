/*
 * Turns SVG fragments into shapes and measures the result, so that tests can ask about geometry
 * instead of record layout. Convert produces the shape tag, LayersOf splits it into fill and
 * stroke paths, and Polylines flattens such a path for Covers and DistanceTo. Paths are in twips,
 * 20 to the pixel, while the points handed to the last two are in pixels.
 */
#pragma once
// Reading converted shapes back for the SVG tests: the shape's fill and line paths through
// the SWF library's own reader, and point tests on them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage/movie/svg/svg_shape.h"
#include "stage/swf/shape_geometry.h"

namespace velmora::movie::test {

inline swf::DefineShape Convert(const std::string& body, SvgShapeOptions options = {}) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
      body + "</svg>";
  auto shape = SvgToShape(svg, options, "fixture");
  EXPECT_TRUE(shape.ok()) << (shape.ok() ? "" : shape.error().message());
  // A failed conversion is recorded and an empty shape returned, so the test runs on; callers
  // assert sizes before they index.
  return shape.ok() ? *shape : swf::DefineShape{};
}

inline std::vector<swf::ShapeLayer> LayersOf(const swf::DefineShape& tag) {
  auto layers = swf::ShapeToLayers(tag.shape);
  EXPECT_TRUE(layers.ok()) << (layers.ok() ? "" : layers.error().message());
  return layers.ok() ? *layers : std::vector<swf::ShapeLayer>{};
}

// The path as points in pixels, quadratics sampled finely.
inline std::vector<std::vector<Vec2>> Polylines(const swf::Path& path, int steps = 64) {
  std::vector<std::vector<Vec2>> out;
  Vec2 at;
  for (const auto& c : path) {
    Vec2 to{c.to.x / 20.0, c.to.y / 20.0};
    if (c.kind == swf::PathCommand::Kind::kMoveTo) {
      out.push_back({to});
    } else if (c.kind == swf::PathCommand::Kind::kLineTo) {
      out.back().push_back(to);
    } else {
      Segment s{true, {c.control.x / 20.0, c.control.y / 20.0}, to};
      // Starts at 1 because the curve's start is already the last point; i == steps lands on its
      // end.
      for (int i = 1; i <= steps; ++i) out.back().push_back(PointOn(at, s, double(i) / steps));
    }
    at = to;
  }
  return out;
}

// Whether the even-odd fill of `path` covers p (pixels).
inline bool Covers(const swf::Path& path, Vec2 p) {
  bool in = false;
  for (const auto& line : Polylines(path)) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Vec2 a = line[i], b = line[i + 1];
      // Casts a ray to the right and flips on each crossing. The half-open test on y counts a
      // shared vertex once and skips horizontal edges, which also keeps the divisor from being
      // zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
        in = !in;
    }
  }
  return in;
}

inline double DistanceTo(const std::vector<std::vector<Vec2>>& lines, Vec2 p) {
  double best = INFINITY;
  for (const auto& line : lines) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Vec2 a = line[i], b = line[i + 1];
      double dx = b.x - a.x, dy = b.y - a.y;
      double len2 = dx * dx + dy * dy;
      // Clamping keeps the nearest point on the segment; one of zero length falls back to its
      // start point.
      double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
  }
  return best;
}

}  // namespace velmora::movie::test
