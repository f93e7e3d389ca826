#pragma once
// One SVG drawing as one DefineShape (version 3: RGBA colours). Coordinates are the SVG's
// user units (stage pixels for the stage's artwork) at 20 twips to the unit; the root's
// width, height and viewBox are not applied.
//
// The SVG subset: path (M L H V Q T C S A Z, absolute and relative), rect (square
// corners), circle, ellipse, polygon, polyline; g with transform (matrix, translate, scale,
// rotate, skewX, skewY), nested, and transforms on shapes; fill and stroke as #rgb,
// #rrggbb, a basic colour name, none or url(#gradient); fill-opacity, stroke-opacity,
// opacity; fill-rule; stroke-width; linearGradient and radialGradient (either
// gradientUnits, gradientTransform, spreadMethod, stops with offset, stop-color and
// stop-opacity, xlink:href for attributes and stops; no focal point off the centre), in
// <defs> or anywhere. Strokes are drawn with round joins and ends, as shape lines are; a
// stroke asking for another join or end is refused. Anything else is an error naming the
// element and the attribute, at the byte offset of the element.
//
// Where the result is not exact:
// - `opacity` multiplies into the alpha of every colour beneath it, so overlapping parts
//   of one translucent group (or a translucent shape's fill and stroke) show through each
//   other, where SVG would composite the group first.
// - Curves and arcs become quadratics within `tolerance` user units; points are then
//   rounded to whole twips (1/40 unit at most on each axis).
// - A stroke's width is scaled by the mean scale of its transform (shape lines have one
//   width), so under an uneven scale it is the geometric mean of the two.
// - Shape fills are even-odd. A nonzero fill is converted exactly: subpaths that do not
//   cross keep only those across which the fill turns on or off; crossing subpaths all
//   running one way round with an opaque fill are filled one by one (their union). Other
//   nonzero fills (translucent crossing subpaths, crossings running both ways, a subpath
//   crossing itself) are refused with fill-rule="evenodd" as the way out.
//
// Stacking: SVG's drawing order is kept. Items go into the current layer where the
// layer's order (fills by style index, then lines) agrees with it on everything they
// overlap, reusing an equal style entry where allowed; otherwise into a new layer (new
// style arrays). See layers.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "stage/movie/svg/curves.h"
#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::movie {

struct SvgShapeOptions {
  uint16_t id = 0;  // the DefineShape's character id
  // Where the shape will be placed (in the parent's units): the drawing is converted
  // through its inverse, so that placed by `placement` it lands where the SVG draws it.
  Affine placement;
  double tolerance = 0.05;  // user units (stage pixels)
};

// `name` only labels error messages (a file name, say).
swf::Result<swf::DefineShape> SvgToShape(std::string_view svg_text, const SvgShapeOptions& options,
                                         std::string_view name = "svg");
swf::Result<swf::DefineShape> SvgFileToShape(const std::string& path,
                                             const SvgShapeOptions& options);

}  // namespace velmora::movie
