#pragma once
// Plane geometry for the SVG converter: affine matrices, and every curve SVG can draw
// reduced to lines and quadratic Beziers (the only curves a shape record holds) within a
// distance tolerance. Pure functions, doubles, no rounding.

#include <vector>

namespace velmora::movie {

struct Vec2 {
  double x = 0;
  double y = 0;
};

// x' = a x + c y + tx, y' = b x + d y + ty (the SVG and the placement order).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // (*this * m)(p) = this(m(p)).
  Affine operator*(const Affine& m) const {
    return {a * m.a + c * m.b,         b * m.a + d * m.b,         a * m.c + c * m.d,
            b * m.c + d * m.d,         a * m.tx + c * m.ty + tx,  b * m.tx + d * m.ty + ty};
  }
  double determinant() const { return a * d - b * c; }
  // The largest factor by which the matrix stretches a length.
  double max_scale() const;
  // Requires a non-zero determinant.
  Affine inverse() const;
};

struct Segment {
  bool curved = false;  // quadratic: control, then to
  Vec2 control;
  Vec2 to;
};

// One subpath: a start point and its segments, in order.
struct Contour {
  Vec2 start;
  std::vector<Segment> segments;
  bool closed = false;  // ended by Z (a fill closes every contour regardless)
};

// Appends quadratics that stay within `tolerance` of the cubic p0 c1 c2 p3 (adaptive
// halving; each piece's error bound is the standard one for the midpoint quadratic).
void cubic_to_quads(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tolerance,
                    std::vector<Segment>& out);

// Appends quadratics for the arc of the unit circle from angle t0 to t1 (radians, either
// direction) mapped by `ellipse`, within `tolerance` after the mapping.
void unit_arc_to_quads(const Affine& ellipse, double t0, double t1, double tolerance,
                       std::vector<Segment>& out);

// A whole ellipse (centre, radii) as one closed contour under `m`.
Contour ellipse_contour(const Affine& m, Vec2 centre, double rx, double ry, double tolerance);

// The point at t on a segment starting at `from`.
Vec2 point_on(Vec2 from, const Segment& s, double t);

}  // namespace velmora::movie
