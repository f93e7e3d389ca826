#pragma once
// An axis-aligned box in doubles, the one box type of the stage: what a character may
// paint, what a pointer may hit, what a frame must redraw. Units are the caller's (twips
// for the engine and the art, pixels for a device box). Mapping a box through a matrix
// belongs to the layer that owns the matrix type.

#include <initializer_list>

#include "stage/swf/geometry.h"

namespace velmora::swf {

struct Bounds {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool empty = true;  // nothing added yet; the four values then mean nothing

  static Bounds From(const Rect& r);  // the box of a RECT's two corners

  void Add(double x, double y);
  void Add(const Bounds& other);  // an empty `other` changes nothing
  // Larger by `margin` on every side; an empty box stays empty.
  Bounds Grown(double margin) const;
  // Whether the two share an area: boxes that only touch along an edge do not.
  bool Intersects(const Bounds& other) const;
  // Edges included; never true for an empty box.
  bool Contains(double x, double y) const;
  bool operator==(const Bounds&) const = default;

  // The box of the four corners after `map`, which moves a point in place (x, y): how a
  // layer maps a box through its own matrix type. Empty stays empty.
  template <typename Map>
  Bounds MappedCorners(const Map& map) const {
    Bounds out;
    if (empty) return out;
    for (double x : {x_min, x_max}) {
      for (double y : {y_min, y_max}) {
        double px = x, py = y;
        map(px, py);
        out.Add(px, py);
      }
    }
    return out;
  }
};

}  // namespace velmora::swf
