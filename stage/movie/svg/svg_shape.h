#pragma once
// One SVG drawing as one DefineShape (version 3: RGBA colours). Coordinates are the SVG's
// user units (stage pixels for the stage's artwork) at 20 twips to the unit.
//
// The SVG subset: path (all commands but arcs with zero radii become lines), rect (square
// corners), circle, ellipse, polygon, polyline; g with transform (matrix, translate, scale,
// rotate, skewX, skewY), nested; fill and stroke as #rgb, #rrggbb, a basic colour name,
// none or url(#gradient); fill-opacity, stroke-opacity, opacity; fill-rule; stroke-width;
// linearGradient and radialGradient (either gradientUnits, gradientTransform, spreadMethod,
// stops with offset, stop-color, stop-opacity, xlink:href for attributes and stops).
// Strokes are drawn with round joins and ends, as shape lines are; a stroke asking for
// another join or end is refused. Anything else is an error naming the element and the
// attribute, with the byte offset of the element.
//
// Where the result is not exact:
// - `opacity` multiplies into the colours' alpha of everything beneath it, so overlapping
//   parts of one translucent group show through each other (SVG composites the group
//   first).
// - Curves and arcs become quadratics within `tolerance` user units; points are rounded to
//   whole twips (1/40 unit at most).
// - A nonzero-filled path is converted exactly when its subpaths do not cross (nested
//   subpaths that keep the fill are dropped, so the even-odd shape fill agrees); crossing
//   subpaths under nonzero are refused.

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
swf::Result<swf::DefineShape> svg_to_shape(std::string_view svg_text,
                                           const SvgShapeOptions& options,
                                           std::string_view name = "svg");
swf::Result<swf::DefineShape> svg_file_to_shape(const std::string& path,
                                                const SvgShapeOptions& options);

}  // namespace velmora::movie
