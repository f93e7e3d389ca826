#pragma once
// Blending a morph shape's start and end into one ordinary shape for a given ratio.

#include <cstdint>
#include <vector>

#include "stage/swf/shape.h"
#include "stage/swf/tags.h"

namespace velmora::player::render {

struct BlendedShape {
  swf::ShapeStyles styles;
  std::vector<swf::ShapeRecord> records;
};

// ratio 0 gives the start shape, 65535 the end shape. Start and end edges are paired in
// order; where one is straight and the other curved, the straight one counts as a curve
// with its control point at its middle.
BlendedShape blend_morph(const swf::DefineMorphShape& morph, uint16_t ratio);

}  // namespace velmora::player::render
