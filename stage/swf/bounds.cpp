#include "stage/swf/bounds.h"

#include <algorithm>

namespace velmora::swf {

Bounds Bounds::From(const Rect& r) {
  Bounds b;
  b.Add(r.x_min, r.y_min);
  b.Add(r.x_max, r.y_max);
  return b;
}

void Bounds::Add(double x, double y) {
  if (empty) {
    x_min = x_max = x;
    y_min = y_max = y;
    empty = false;
    return;
  }
  x_min = std::min(x_min, x);
  x_max = std::max(x_max, x);
  y_min = std::min(y_min, y);
  y_max = std::max(y_max, y);
}

void Bounds::Add(const Bounds& other) {
  if (other.empty) return;
  Add(other.x_min, other.y_min);
  Add(other.x_max, other.y_max);
}

Bounds Bounds::Grown(double margin) const {
  if (empty) return *this;
  return {x_min - margin, y_min - margin, x_max + margin, y_max + margin, false};
}

bool Bounds::Intersects(const Bounds& o) const {
  return !empty && !o.empty && x_min < o.x_max && o.x_min < x_max && y_min < o.y_max &&
         o.y_min < y_max;
}

bool Bounds::Contains(double x, double y) const {
  return !empty && x >= x_min && x <= x_max && y >= y_min && y <= y_max;
}

}  // namespace velmora::swf
