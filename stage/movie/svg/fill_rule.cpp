#include "stage/movie/svg/fill_rule.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <utility>
#include <variant>

namespace velmora::movie {

namespace {

double Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool SegmentsCross(Vec2 p, Vec2 q, Vec2 r, Vec2 s) {
  double d1 = Cross(p, q, r), d2 = Cross(p, q, s), d3 = Cross(r, s, p), d4 = Cross(r, s, q);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

int Winding(const std::vector<Vec2>& poly, Vec2 p) {
  int w = 0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[i + 1];
    if (a.y <= p.y) {
      if (b.y > p.y && Cross(a, b, p) > 0) ++w;
    } else if (b.y <= p.y && Cross(a, b, p) < 0) {
      --w;
    }
  }
  return w;
}

double SignedArea(const std::vector<Vec2>& poly) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i)
    a += poly[i].x * poly[i + 1].y - poly[i + 1].x * poly[i].y;
  return a / 2;
}

}  // namespace

swf::Result<std::vector<std::vector<Contour>>> FillGroups(std::vector<Contour> contours,
                                                          FillRule rule, bool opaque) {
  if (rule == FillRule::kEvenOdd) return std::vector<std::vector<Contour>>{std::move(contours)};
  std::vector<std::vector<Vec2>> polys;
  std::vector<Extent> boxes;
  for (const auto& c : contours) {
    polys.push_back(Flatten(c, 0.01));
    Extent b;
    for (auto p : polys.back()) b.Add(p);
    boxes.push_back(b);
  }
  bool crossing = false;
  for (std::size_t i = 0; i < polys.size(); ++i) {
    for (std::size_t j = i; j < polys.size(); ++j) {
      if (i != j && !boxes[i].overlaps(boxes[j], 0)) continue;
      const auto& a = polys[i];
      const auto& b = polys[j];
      bool found = false;
      for (std::size_t u = 0; u + 1 < a.size() && !found; ++u) {
        for (std::size_t v = (i == j ? u + 2 : 0); v + 1 < b.size() && !found; ++v) {
          if (i == j && u == 0 && v + 2 == b.size()) continue;  // the closing neighbours
          found = SegmentsCross(a[u], a[u + 1], b[v], b[v + 1]);
        }
      }
      if (found && i == j) return swf::Error{"the nonzero fill of a subpath that crosses itself"};
      crossing = crossing || found;
    }
  }
  std::vector<int> outside(contours.size(), 0);
  for (std::size_t i = 0; i < contours.size(); ++i)
    for (std::size_t j = 0; j < polys.size(); ++j)
      if (j != i) outside[i] += Winding(polys[j], polys[i][0]);
  std::vector<std::vector<Contour>> groups;
  if (crossing) {
    if (!opaque) return swf::Error{"the translucent nonzero fill of crossing subpaths"};
    // Running all one way round, every point's winding counts the subpaths around it, so
    // nonzero is their union; a subpath the other way round would cut a hole.
    std::set<bool> turns;
    for (const auto& p : polys) turns.insert(SignedArea(p) > 0);
    if (turns.size() > 1) {
      return swf::Error{"the nonzero fill of crossing subpaths running both ways round"};
    }
    for (auto& c : contours) groups.push_back({std::move(c)});
    return groups;
  }
  groups.emplace_back();
  for (std::size_t i = 0; i < contours.size(); ++i) {
    double area = SignedArea(polys[i]);
    int inside = outside[i] + (area > 0 ? 1 : area < 0 ? -1 : 0);
    if ((outside[i] != 0) != (inside != 0)) groups[0].push_back(std::move(contours[i]));
  }
  return groups;
}

bool IsOpaque(const swf::FillStyle& f) {
  if (auto* s = std::get_if<swf::SolidFill>(&f)) return s->color.a == 255;
  if (auto* g = std::get_if<swf::GradientFill>(&f))
    return std::all_of(g->gradient.stops.begin(), g->gradient.stops.end(),
                       [](const swf::GradientStop& s) { return s.color.a == 255; });
  return false;
}

}  // namespace velmora::movie
