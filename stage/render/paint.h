#pragma once
// Fill and line styles as cairo sources.

#include <cairo.h>

#include <memory>
#include <utility>
#include <vector>

#include "stage/render/prepared_art.h"
#include "stage/swf/geometry.h"
#include "stage/swf/shape.h"

namespace velmora::render {

bool IsIdentity(const swf::ColorTransform& t);

// A gradient fill as a cairo pattern in the shape's own space (the fill matrix applied),
// the colour transform applied to its stops; null if its matrix cannot be inverted.
std::shared_ptr<cairo_pattern_t> GradientPattern(const swf::GradientFill& fill,
                                                 const swf::ColorTransform& color);

// A bitmap fill as a cairo pattern in the shape's own space; null if the bitmap is missing
// or the matrix cannot be inverted.
std::shared_ptr<cairo_pattern_t> BitmapPattern(const swf::BitmapFill& fill, const BitmapArt& bitmap,
                                               const swf::ColorTransform& color);

void SetSourceColor(cairo_t* cr, const swf::Rgba& c);

}  // namespace velmora::render
