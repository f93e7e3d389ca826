#include "stage/player/render/stage_view.h"

#include <algorithm>

namespace velmora::player::render {

StageView StageView::Fit(const swf::Rect& frame, int width, int height) {
  StageView v;
  v.frame = frame;
  const double w = (frame.x_max - frame.x_min) / double{swf::kTwipsPerPixel};
  const double h = (frame.y_max - frame.y_min) / double{swf::kTwipsPerPixel};
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return v;
  v.scale = std::min(width / w, height / h);
  v.offset_x = (width - w * v.scale) / 2;
  v.offset_y = (height - h * v.scale) / 2;
  return v;
}

cairo_matrix_t StageView::matrix() const {
  const double k = scale / swf::kTwipsPerPixel;
  cairo_matrix_t m;
  cairo_matrix_init(&m, k, 0, 0, k, offset_x - frame.x_min * k, offset_y - frame.y_min * k);
  return m;
}

void StageView::apply(cairo_t* cr) const {
  const cairo_matrix_t m = matrix();
  cairo_set_matrix(cr, &m);
}

void StageView::to_stage(double device_x, double device_y, double& x_twips, double& y_twips) const {
  cairo_matrix_t m = matrix();
  cairo_matrix_invert(&m);
  x_twips = device_x;
  y_twips = device_y;
  cairo_matrix_transform_point(&m, &x_twips, &y_twips);
}

}  // namespace velmora::player::render
