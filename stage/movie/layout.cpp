#include "stage/movie/layout.h"

#include <algorithm>
#include <cmath>

namespace velmora::movie {

swf::Matrix ToMatrix(const Placement& p) {
  auto fixed = [](double v) { return static_cast<int32_t>(std::lround(v * swf::kFixed16One)); };
  auto twips = [](double v) { return static_cast<int32_t>(std::lround(v * swf::kTwipsPerPixel)); };
  return {fixed(p.a), fixed(p.d), fixed(p.b), fixed(p.c), twips(p.tx), twips(p.ty)};
}

Placement Compose(const Placement& o, const Placement& i) {
  return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
          o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

Box Unplace(const Placement& p, const Box& box) {
  const double det = p.a * p.d - p.b * p.c;
  auto local = [&](double x, double y) {
    const double dx = x - p.tx, dy = y - p.ty;
    return std::pair{(p.d * dx - p.c * dy) / det, (-p.b * dx + p.a * dy) / det};
  };
  const std::pair<double, double> corners[] = {local(box.x0, box.y0), local(box.x1, box.y0),
                                               local(box.x0, box.y1), local(box.x1, box.y1)};
  Box out{corners[0].first, corners[0].first, corners[0].second, corners[0].second};
  for (const auto& [x, y] : corners) {
    out.x0 = std::min(out.x0, x);
    out.x1 = std::max(out.x1, x);
    out.y0 = std::min(out.y0, y);
    out.y1 = std::max(out.y1, y);
  }
  return out;
}

}  // namespace velmora::movie
