#include "stage/movie/svg/layers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/swf/shape_geometry.h"

namespace velmora::movie {

namespace {

constexpr double kFlatness = 1.0;  // twips: polylines for the overlap tests
constexpr double kNear = 10.0;  // twips: a line this close to something touches it (its soft edge)

// What one item covers: an even-odd area, or lines of a width.
struct Region {
  std::vector<std::vector<Vec2>> polylines;
  std::vector<Extent> boxes;  // one per polyline, lines' grown by half their width
  Extent box;
  double half_width = -1;  // < 0: an area
  bool is_line() const { return half_width >= 0; }
};

Region RegionOf(const std::vector<Contour>& contours, double half_width) {
  Region r;
  r.half_width = half_width;
  for (const auto& c : contours) {
    r.polylines.push_back(Flatten(c, kFlatness));
    Extent b;
    for (Vec2 p : r.polylines.back()) b.Add(p);
    if (half_width >= 0) b = b.grown(half_width);
    r.boxes.push_back(b);
    r.box.Add({b.x0, b.y0});
    r.box.Add({b.x1, b.y1});
  }
  return r;
}

double Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool ProperCross(Vec2 p, Vec2 q, Vec2 r, Vec2 s) {
  double d1 = Cross(p, q, r), d2 = Cross(p, q, s), d3 = Cross(r, s, p), d4 = Cross(r, s, q);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double PointSegment(Vec2 p, Vec2 a, Vec2 b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double SegmentSegment(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  if (ProperCross(a, b, c, d)) return 0;
  return std::min(
      {PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
}

// Calls f(a, b) for each segment of a polyline (a lone point as a segment of no length).
template <typename F>
bool AnySegment(const std::vector<Vec2>& line, F f) {
  if (line.size() == 1) return f(line[0], line[0]);
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (f(line[i], line[i + 1])) return true;
  return false;
}

bool InsideArea(const Region& area, Vec2 p) {
  bool in = false;
  for (const auto& line : area.polylines) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      Vec2 a = line[i], b = line[i + 1];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
        in = !in;
    }
  }
  return in;
}

bool Overlap(const Region& a, const Region& b) {
  if (!a.box.grown(kNear).overlaps(b.box, 0)) return false;
  if (a.is_line() && !b.is_line()) return Overlap(b, a);
  double reach = (a.is_line() ? a.half_width : 0) + (b.is_line() ? b.half_width : 0) + kNear;
  for (std::size_t i = 0; i < a.polylines.size(); ++i) {
    for (std::size_t j = 0; j < b.polylines.size(); ++j) {
      if (!a.boxes[i].grown(kNear).overlaps(b.boxes[j], 0)) continue;
      const auto& pa = a.polylines[i];
      const auto& pb = b.polylines[j];
      bool hit = AnySegment(pa, [&](Vec2 p, Vec2 q) {
        return AnySegment(pb, [&](Vec2 r, Vec2 s) {
          if (!b.is_line()) return ProperCross(p, q, r, s);  // two areas
          return SegmentSegment(p, q, r, s) < reach;
        });
      });
      if (hit) return true;
    }
  }
  // No edges meet: one may still lie inside the other.
  for (const auto& line : b.polylines)
    if (!a.is_line() && InsideArea(a, line.front())) return true;
  for (const auto& line : a.polylines)
    if (!b.is_line() && !a.is_line() && InsideArea(b, line.front())) return true;
  return false;
}

struct Layer {
  swf::ShapeStyles styles;
  std::vector<std::vector<const Region*>> fill_regions, line_regions;  // per style entry
  std::vector<swf::StyledPath> paths;
};

bool Clashes(const std::vector<const Region*>& regions, const Region& r) {
  return std::any_of(regions.begin(), regions.end(),
                     [&](const Region* o) { return Overlap(*o, r); });
}

std::optional<uint32_t> FillSlot(Layer& layer, const swf::FillStyle& style, const Region& r) {
  for (const auto& regions : layer.line_regions)
    if (Clashes(regions, r)) return std::nullopt;  // it would be drawn under an earlier line
  std::size_t n = layer.styles.fills.size();
  for (std::size_t k = n; k-- > 0;) {
    bool clash = Clashes(layer.fill_regions[k], r);
    if (layer.styles.fills[k] == style && !clash) return static_cast<uint32_t>(k + 1);
    if (clash) break;  // entries from here down are drawn under what it covers
  }
  layer.styles.fills.push_back(style);
  layer.fill_regions.emplace_back();
  return static_cast<uint32_t>(n + 1);
}

uint32_t LineSlot(Layer& layer, const swf::LineStyle& style, const Region& r) {
  std::size_t n = layer.styles.lines.size();
  for (std::size_t k = n; k-- > 0;) {
    bool clash = Clashes(layer.line_regions[k], r);
    // Overlapping opaque lines of one style look the same drawn once; translucent ones
    // would lose their darker overlap.
    if (layer.styles.lines[k] == style && (!clash || style.color.a == 255))
      return static_cast<uint32_t>(k + 1);
    if (clash) break;
  }
  layer.styles.lines.push_back(style);
  layer.line_regions.emplace_back();
  return static_cast<uint32_t>(n + 1);
}

swf::Point Twips(Vec2 p) {
  return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
}

swf::Path ToPath(const std::vector<Contour>& contours) {
  using Kind = swf::PathCommand::Kind;
  swf::Path path;
  for (const auto& c : contours) {
    swf::Point start = Twips(c.start);
    path.push_back({Kind::kMoveTo, {}, start});
    swf::Point at = start;
    for (const auto& s : c.segments) {
      swf::Point to = Twips(s.to);
      if (s.curved) path.push_back({Kind::kQuadTo, Twips(s.control), to});
      else path.push_back({Kind::kLineTo, {}, to});
      at = to;
    }
    if (c.closed && !(at == start)) path.push_back({Kind::kLineTo, {}, start});
  }
  return path;
}

// The exact extent of what the layers draw, after rounding, lines with half their width.
swf::Rect BoundsOf(const std::vector<Layer>& layers) {
  Extent box;
  for (const auto& layer : layers) {
    for (const auto& p : layer.paths) {
      double half = p.line_style ? layer.styles.lines[p.line_style - 1].width / 2.0 : 0.0;
      Extent b;
      Vec2 at;
      for (const auto& c : p.path) {
        Vec2 to{double(c.to.x), double(c.to.y)};
        if (c.kind != swf::PathCommand::Kind::kMoveTo) {
          Segment s{c.kind == swf::PathCommand::Kind::kQuadTo,
                    {double(c.control.x), double(c.control.y)},
                    to};
          AddExtent(b, at, s);
        } else if (p.line_style) {
          b.Add(to);  // a lone point still shows as a round dot
        }
        at = to;
      }
      if (b.empty()) continue;
      b = b.grown(half);
      box.Add({b.x0, b.y0});
      box.Add({b.x1, b.y1});
    }
  }
  if (box.empty()) return {};
  return {static_cast<int32_t>(std::floor(box.x0)), static_cast<int32_t>(std::ceil(box.x1)),
          static_cast<int32_t>(std::floor(box.y0)), static_cast<int32_t>(std::ceil(box.y1))};
}

}  // namespace

StackedShape StackItems(const std::vector<PaintItem>& items) {
  // Regions live here while the layers point at them.
  std::vector<Region> fills(items.size()), lines(items.size());
  std::vector<Layer> layers(1);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PaintItem& item = items[i];
    Layer* layer = &layers.back();
    std::optional<uint32_t> f;
    if (item.fill) {
      fills[i] = RegionOf(item.fill_contours, -1);
      f = FillSlot(*layer, *item.fill, fills[i]);
      if (!f) {
        layers.emplace_back();
        layer = &layers.back();
        f = FillSlot(*layer, *item.fill, fills[i]);
      }
      layer->fill_regions[*f - 1].push_back(&fills[i]);
    }
    uint32_t l = 0;
    const auto& stroked = item.stroke_contours.empty() ? item.fill_contours : item.stroke_contours;
    if (item.line) {
      lines[i] = RegionOf(stroked, item.line->width / 2.0);
      l = LineSlot(*layer, *item.line, lines[i]);
      layer->line_regions[l - 1].push_back(&lines[i]);
    }
    if (item.fill && item.line && item.stroke_contours.empty()) {
      layer->paths.push_back({*f, l, ToPath(item.fill_contours)});
    } else {
      if (item.fill) layer->paths.push_back({*f, 0, ToPath(item.fill_contours)});
      if (item.line) layer->paths.push_back({0, l, ToPath(item.stroke_contours)});
    }
  }

  StackedShape out;
  out.bounds = BoundsOf(layers);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    auto& layer = layers[i];
    // Order inside a layer does not change the picture; grouping by style saves changes.
    std::stable_sort(layer.paths.begin(), layer.paths.end(), [](const auto& a, const auto& b) {
      return std::pair(a.fill_style, a.line_style) < std::pair(b.fill_style, b.line_style);
    });
    auto records = swf::PathsToRecords(layer.paths);
    if (i == 0) {
      out.shape.styles = layer.styles;
    } else {
      if (records.empty()) continue;
      // New arrays in a record of their own: style indices in the same record would be
      // written with the old arrays' index widths.
      swf::StyleChange change;
      change.new_styles = layer.styles;
      out.shape.records.emplace_back(std::move(change));
      // Some players keep the previous layer's style indices across new arrays; clear all
      // three, so that no index of the old arrays stays in force in this layer.
      swf::StyleChange clear;
      clear.fill_style0 = 0;
      clear.fill_style1 = 0;
      clear.line_style = 0;
      out.shape.records.emplace_back(std::move(clear));
    }
    out.shape.records.insert(out.shape.records.end(), records.begin(), records.end());
  }
  return out;
}

}  // namespace velmora::movie
