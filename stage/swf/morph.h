#pragma once
// A morph shape at one blend ratio, as an ordinary shape: styles and edges blended
// linearly between start and end. Feed the result to shape_to_layers.

#include <cstdint>

#include "stage/swf/result.h"
#include "stage/swf/shape.h"
#include "stage/swf/tags.h"

namespace velmora::swf {

// ratio: 0 gives the start shape, 65535 the end shape (PlaceObject2's ratio field).
// Points are blended as absolute positions and rounded to whole twips, so contours that
// close at both ends close at every ratio. A straight edge paired with a curved one is
// blended as a curve. Fails when the two edge lists do not pair up.
Result<Shape> morph_shape_at(const DefineMorphShape& morph, uint16_t ratio);

}  // namespace velmora::swf
