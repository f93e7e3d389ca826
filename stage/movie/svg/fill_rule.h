#pragma once
// Fill rules as shape fills can draw them: every shape fill is even-odd, so a nonzero fill
// is regrouped into subpaths that, filled even-odd, cover the same area. Pure geometry on
// contours; nothing here reads SVG.

#include <vector>

#include "stage/movie/svg/curves.h"
#include "stage/swf/result.h"
#include "stage/swf/shape.h"

namespace velmora::movie {

enum class FillRule { kEvenOdd, kNonZero };

// The closed subpaths of one fill, in groups: each group filled even-odd, one over another
// in order, paints what `rule` paints. Even-odd keeps them as they are, in one group.
// Nonzero subpaths that do not cross keep only those across which the fill turns on or off.
// Subpaths that cross one another (stems drawn into one bundle, say) come one per group,
// which paints their union: exact for an opaque fill whose subpaths all run the same way
// round. Anything else is refused: the error says what cannot be drawn.
swf::Result<std::vector<std::vector<Contour>>> FillGroups(std::vector<Contour> contours,
                                                          FillRule rule, bool opaque);

// Whether every colour of the fill is fully opaque.
bool IsOpaque(const swf::FillStyle& f);

}  // namespace velmora::movie
