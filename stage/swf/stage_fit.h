#pragma once
// The stage placed in the box it is shown in: scaled uniformly to fit and centred, as a
// player shows a movie in a box of another shape. Drawing and pointer input both go
// through this one transform, so they agree at any scale, whole or fractional.

#include "stage/swf/geometry.h"

namespace velmora::swf {

struct StageFit {
  double scale = 1;     // box pixels per stage pixel
  double offset_x = 0;  // box position of the stage's top left corner
  double offset_y = 0;
  Rect frame;  // the movie's frame, twips

  // Fits `frame` into a width x height box. An empty frame or box gives the stage at its
  // own size in the box's corner.
  static StageFit Fit(const Rect& frame, double width, double height);

  double pixels_per_twip() const { return scale / kTwipsPerPixel; }
  // A box position (a pointer) in stage twips, and back.
  void ToStage(double box_x, double box_y, double& x_twips, double& y_twips) const;
  void ToBox(double x_twips, double y_twips, double& box_x, double& box_y) const;

  bool operator==(const StageFit&) const = default;
};

}  // namespace velmora::swf
