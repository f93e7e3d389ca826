#pragma once
// Placing the stage in the area it is given: scaled uniformly to fit and centred, as a
// player shows a movie in a box of another shape.

#include <cairo.h>

#include "stage/swf/geometry.h"

namespace velmora::player::render {

struct StageView {
  double scale = 1;     // device pixels per stage pixel
  double offset_x = 0;  // device position of the stage's top left corner
  double offset_y = 0;
  swf::Rect frame;      // the movie's frame, twips

  // Fits `frame` into a width x height device area.
  static StageView Fit(const swf::Rect& frame, int width, int height);

  // Sets cr's matrix so that user space is stage twips.
  void apply(cairo_t* cr) const;
  cairo_matrix_t matrix() const;
  // A device pixel position (pointer) in stage twips.
  void to_stage(double device_x, double device_y, double& x_twips, double& y_twips) const;
};

}  // namespace velmora::player::render
