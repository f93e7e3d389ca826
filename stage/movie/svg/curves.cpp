#include "stage/movie/svg/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::movie {

namespace {

Vec2 operator+(Vec2 p, Vec2 q) { return {p.x + q.x, p.y + q.y}; }
Vec2 operator-(Vec2 p, Vec2 q) { return {p.x - q.x, p.y - q.y}; }
Vec2 operator*(double k, Vec2 p) { return {k * p.x, k * p.y}; }
Vec2 Mid(Vec2 p, Vec2 q) { return 0.5 * (p + q); }
double Length(Vec2 p) { return std::hypot(p.x, p.y); }

void CubicPieces(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tolerance, int depth,
                 std::vector<Segment>& out) {
  // The midpoint quadratic's distance from the cubic is at most sqrt(3)/36 of this length.
  double error = std::sqrt(3.0) / 36.0 * Length(p3 - 3.0 * c2 + 3.0 * c1 - p0);
  if (error <= tolerance || depth >= 20) {
    out.push_back({true, 0.25 * (3.0 * (c1 + c2) - p0 - p3), p3});
    return;
  }
  Vec2 a = Mid(p0, c1), b = Mid(c1, c2), c = Mid(c2, p3);
  Vec2 ab = Mid(a, b), bc = Mid(b, c);
  Vec2 m = Mid(ab, bc);
  CubicPieces(p0, a, ab, m, tolerance, depth + 1, out);
  CubicPieces(m, bc, c, p3, tolerance, depth + 1, out);
}

}  // namespace

double Affine::max_scale() const {
  // The largest singular value of [a c; b d].
  double p = a * a + b * b + c * c + d * d;
  double q = determinant();
  double root = std::sqrt(std::max(0.0, p * p / 4.0 - q * q));
  return std::sqrt(std::max(0.0, p / 2.0 + root));
}

Affine Affine::inverse() const {
  double det = determinant();
  Affine r{d / det, -b / det, -c / det, a / det, 0, 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

void CubicToQuads(Vec2 p0, Vec2 c1, Vec2 c2, Vec2 p3, double tolerance, std::vector<Segment>& out) {
  CubicPieces(p0, c1, c2, p3, tolerance, 0, out);
}

void UnitArcToQuads(const Affine& ellipse, double t0, double t1, double tolerance,
                    std::vector<Segment>& out) {
  // A quadratic through the ends of a circular arc of angle w, its control on the end
  // tangents, strays at most (1 / cos(w/2) - 1) / 2 of the radius from the circle.
  double scale = std::max(ellipse.max_scale(), 1e-9);
  double limit = 2.0 * std::acos(1.0 / (1.0 + 2.0 * tolerance / scale));
  limit = std::min(limit, std::numbers::pi / 2.0);
  double sweep = t1 - t0;
  int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / limit - 1e-9)));
  double w = sweep / n;
  for (int i = 0; i < n; ++i) {
    double a0 = t0 + w * i;
    double am = a0 + w / 2.0;
    double r = 1.0 / std::cos(w / 2.0);
    Vec2 control{r * std::cos(am), r * std::sin(am)};
    Vec2 to{std::cos(a0 + w), std::sin(a0 + w)};
    if (i == n - 1) to = {std::cos(t1), std::sin(t1)};
    out.push_back({true, ellipse.Apply(control), ellipse.Apply(to)});
  }
}

Contour EllipseContour(const Affine& m, Vec2 centre, double rx, double ry, double tolerance) {
  Affine e = m * Affine{rx, 0, 0, ry, centre.x, centre.y};
  Contour c;
  c.start = e.Apply({1, 0});
  c.closed = true;
  UnitArcToQuads(e, 0.0, 2.0 * std::numbers::pi, tolerance, c.segments);
  c.segments.back().to = c.start;
  return c;
}

Vec2 PointOn(Vec2 from, const Segment& s, double t) {
  if (!s.curved) return from + t * (s.to - from);
  double u = 1.0 - t;
  return (u * u) * from + (2.0 * u * t) * s.control + (t * t) * s.to;
}

void AddExtent(Extent& box, Vec2 from, const Segment& s) {
  box.Add(from);
  box.Add(s.to);
  if (!s.curved) return;
  // Where the derivative of one coordinate vanishes inside the segment.
  auto extreme = [](double a, double c, double b) {
    double den = a - 2 * c + b;
    double t = std::abs(den) < 1e-12 ? -1.0 : (a - c) / den;
    return t > 0 && t < 1 ? t : -1.0;
  };
  if (double t = extreme(from.x, s.control.x, s.to.x); t > 0) box.Add(PointOn(from, s, t));
  if (double t = extreme(from.y, s.control.y, s.to.y); t > 0) box.Add(PointOn(from, s, t));
}

Extent ContoursBox(const std::vector<Contour>& contours, const Affine& m) {
  Extent box;
  for (const auto& c : contours) {
    Vec2 at = m.Apply(c.start);
    for (const auto& s : c.segments) {
      Segment t{s.curved, m.Apply(s.control), m.Apply(s.to)};
      AddExtent(box, at, t);
      at = t.to;
    }
  }
  return box;
}

std::vector<Vec2> Flatten(const Contour& c, double tolerance) {
  std::vector<Vec2> pts{c.start};
  Vec2 at = c.start;
  for (const auto& s : c.segments) {
    if (s.curved) {
      // n chords stray at most |p0 - 2c + p1| / (4 n^2) from a quadratic.
      double bend = Length(at - 2.0 * s.control + s.to);
      int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(bend / (4 * tolerance)))), 1, 64);
      for (int i = 1; i <= n; ++i) pts.push_back(PointOn(at, s, double(i) / n));
    } else {
      pts.push_back(s.to);
    }
    at = s.to;
  }
  if (c.closed && (pts.front().x != pts.back().x || pts.front().y != pts.back().y))
    pts.push_back(pts.front());
  return pts;
}

}  // namespace velmora::movie
