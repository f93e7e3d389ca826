#include "stage/swf/stage_fit.h"

#include <algorithm>

namespace velmora::swf {

StageFit StageFit::Fit(const Rect& frame, double width, double height) {
  StageFit v;
  v.frame = frame;
  const double w = (frame.x_max - frame.x_min) / double{kTwipsPerPixel};
  const double h = (frame.y_max - frame.y_min) / double{kTwipsPerPixel};
  if (!(w > 0) || !(h > 0) || !(width > 0) || !(height > 0)) return v;
  v.scale = std::min(width / w, height / h);
  v.offset_x = (width - w * v.scale) / 2;
  v.offset_y = (height - h * v.scale) / 2;
  return v;
}

void StageFit::ToStage(double box_x, double box_y, double& x_twips, double& y_twips) const {
  const double k = pixels_per_twip();
  x_twips = frame.x_min + (box_x - offset_x) / k;
  y_twips = frame.y_min + (box_y - offset_y) / k;
}

void StageFit::ToBox(double x_twips, double y_twips, double& box_x, double& box_y) const {
  const double k = pixels_per_twip();
  box_x = offset_x + (x_twips - frame.x_min) * k;
  box_y = offset_y + (y_twips - frame.y_min) * k;
}

}  // namespace velmora::swf
