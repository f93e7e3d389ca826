#pragma once
// Plane geometry for the SVG converter: affine matrices, and every curve SVG can draw
// reduced to lines and quadratic Beziers (the only curves a shape record holds) within a
// distance tolerance. Pure functions, doubles, no rounding.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velmora::movie {

struct Vec2 {
  double x = 0;
  double y = 0;
};

// x' = a x + c y + tx, y' = b x + d y + ty (the SVG and the placement order).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // (*this * m)(p) = this(m(p)).
  Affine operator*(const Affine& m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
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
void CubicToQuads(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tolerance, std::vector<Segment>& out);

// Appends quadratics for the arc of the unit circle from angle t0 to t1 (radians, either
// direction) mapped by `ellipse`, within `tolerance` after the mapping.
void UnitArcToQuads(const Affine& ellipse, double t0, double t1, double tolerance,
                    std::vector<Segment>& out);

// A whole ellipse (centre, radii) as one closed contour under `m`.
Contour EllipseContour(const Affine& m, Vec2 centre, double rx, double ry, double tolerance);

// The point at t on a segment starting at `from`.
Vec2 PointOn(Vec2 from, const Segment& s, double t);

// The smallest axis-aligned box around the points added so far (empty until the first).
struct Extent {
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  double x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  bool empty() const { return x0 > x1; }
  Extent grown(double r) const { return {x0 - r, x1 + r, y0 - r, y1 + r}; }
  // Overlap by more than eps on both axes: boxes that only touch do not overlap.
  bool overlaps(const Extent& o, double eps) const {
    return std::min(x1, o.x1) - std::max(x0, o.x0) > eps &&
           std::min(y1, o.y1) - std::max(y0, o.y0) > eps;
  }
};

// Grows `box` by the exact extent of a segment starting at `from`.
void AddExtent(Extent& box, Vec2 from, const Segment& s);
// The exact extent of contours mapped by `m`.
Extent ContoursBox(const std::vector<Contour>& contours, const Affine& m);

// The contour as a polyline, quadratics split finely enough to stay within `tolerance`;
// closed contours end on their start.
std::vector<Vec2> Flatten(const Contour& c, double tolerance);

}  // namespace velmora::movie
