#pragma once
// The outline of one SVG element (path, rect, circle, ellipse, polygon, polyline) as
// contours in the drawing's root units: curves and arcs reduced to quadratics.

#include <vector>

#include <pugixml.hpp>

#include "stage/movie/svg/curves.h"

namespace velmora::movie::svg {

// `ctm` maps the element's own coordinates to the root's; `tolerance` is in root units.
std::vector<Contour> ElementContours(const pugi::xml_node& node, const Affine& ctm,
                                     double tolerance);

}  // namespace velmora::movie::svg
