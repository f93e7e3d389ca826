#pragma once
// Shape records as paths, and paths as shape records. Pure functions; all coordinates in
// twips, curves stay quadratic.
//
// Reading: an edge has fill_style0 on its left and fill_style1 on its right. Each fill's
// path takes the fill_style1 edges as drawn and the fill_style0 edges reversed, and links
// them end to start into closed contours; fill them with the even-odd rule. New style
// arrays start a new layer, drawn above the earlier ones.

#include <cstdint>
#include <vector>

#include "stage/swf/geometry.h"
#include "stage/swf/result.h"
#include "stage/swf/shape.h"

namespace velmora::swf {

struct PathCommand {
  enum class Kind : uint8_t { kMoveTo, kLineTo, kQuadTo };
  Kind kind = Kind::kMoveTo;
  Point control;  // QuadTo only
  Point to;
  bool operator==(const PathCommand&) const = default;
};

using Path = std::vector<PathCommand>;  // contours, each opened by a MoveTo

struct FillPath {
  uint32_t fill_style = 0;  // 1-based in the layer's fills
  Path path;                // closed contours
  bool operator==(const FillPath&) const = default;
};

struct StrokePath {
  uint32_t line_style = 0;  // 1-based in the layer's lines
  Path path;                // open or closed runs, in drawing order
  bool operator==(const StrokePath&) const = default;
};

struct ShapeLayer {
  std::vector<FillPath> fills;      // in fill style order
  std::vector<StrokePath> strokes;  // in line style order
  bool operator==(const ShapeLayer&) const = default;
};

// Style counts per layer (the first from the shape's styles, the next from each
// new-styles record) let the conversion refuse indices outside the arrays.
struct StyleCounts {
  std::size_t fills = 0;
  std::size_t lines = 0;
};

Result<std::vector<ShapeLayer>> ShapeToLayers(StyleCounts initial,
                                              const std::vector<ShapeRecord>& records);
inline Result<std::vector<ShapeLayer>> ShapeToLayers(const Shape& shape) {
  return ShapeToLayers({shape.styles.fills.size(), shape.styles.lines.size()}, shape.records);
}

// Writing: closed contours with their styles, as the builder draws them.
struct StyledPath {
  uint32_t fill_style = 0;  // 0: not filled
  uint32_t line_style = 0;  // 0: not stroked
  Path path;
};

// Compact records for the paths in order: a style change only where a style or the pen
// position changes, each contour's fill on fill_style1 (its right side), edges with the
// fewest bits the writer allows. Zero-length edges are dropped.
std::vector<ShapeRecord> PathsToRecords(const std::vector<StyledPath>& paths);

}  // namespace velmora::swf
