#pragma once
// Painted items, in drawing order, stacked into the fewest shape layers that draw them in
// that order. Within a layer the fills are drawn in style order, then the lines in style
// order, and each fill style's areas are filled even-odd: so an item may join a layer only
// where nothing it overlaps would end up above it, and two overlapping areas of one fill
// style take two entries. Overlap is judged on the geometry (areas, and lines with their
// width), not on boxes.

#include <optional>
#include <vector>

#include "stage/movie/svg/curves.h"
#include "stage/swf/geometry.h"
#include "stage/swf/shape.h"

namespace velmora::movie {

struct PaintItem {
  std::optional<swf::FillStyle> fill;
  std::optional<swf::LineStyle> line;
  std::vector<Contour> fill_contours;    // shape twips; closed; even-odd
  std::vector<Contour> stroke_contours;  // shape twips; empty: the line follows the fill's
};

struct StackedShape {
  swf::Shape shape;
  swf::Rect bounds;  // twips, lines with their width
};

StackedShape StackItems(const std::vector<PaintItem>& items);

}  // namespace velmora::movie
