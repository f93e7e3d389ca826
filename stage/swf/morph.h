#pragma once
// A morph shape at one blend ratio, as an ordinary shape: styles and edges blended
// linearly between start and end. The renderer draws this, and ShapeToLayers reads it.

#include <cstdint>

#include "stage/swf/shape.h"
#include "stage/swf/tags.h"

namespace velmora::swf {

// ratio: 0 gives the start shape, 65535 the end shape (PlaceObject2's ratio field).
// Start and end edges are paired in order, as absolute positions; the blended pen is kept
// in whole twips, as records store them, so rounding never accumulates. A straight edge
// paired with a curved one counts as a curve with its control point at its middle. Where
// the end list runs short of edges, the start's edges stay where they are; new style
// arrays are dropped (a morph has one set of styles). Coordinates beyond the record range
// are clamped, never wrapped.
Shape MorphShapeAt(const DefineMorphShape& morph, uint16_t ratio);

}  // namespace velmora::swf
