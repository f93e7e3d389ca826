#include "stage/swf/shape_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace velmora::swf {
namespace {

using Kind = PathCommand::Kind;

// A run of connected edges with one style, from `start`; every command is LineTo/QuadTo.
struct Segment {
  Point start;
  std::vector<PathCommand> edges;
  Point end() const { return edges.empty() ? start : edges.back().to; }
};

Segment Reversed(const Segment& s) {
  Segment r;
  r.start = s.end();
  for (std::size_t i = s.edges.size(); i-- > 0;) {
    Point from = i == 0 ? s.start : s.edges[i - 1].to;
    PathCommand c = s.edges[i];
    c.to = from;
    r.edges.push_back(c);
  }
  return r;
}

struct PointLess {
  bool operator()(const Point& a, const Point& b) const {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }
};

// Joins segments end to start into contours. Each fill's edges form closed loops, so a walk
// from any unused segment can only get stuck back at its own start; out-of-order edges and
// shared borders are handled alike.
Path LinkContours(const std::vector<Segment>& segments) {
  std::map<Point, std::vector<std::size_t>, PointLess> by_start;
  for (std::size_t i = 0; i < segments.size(); ++i) by_start[segments[i].start].push_back(i);
  std::vector<bool> used(segments.size(), false);
  auto take_from = [&](Point p) -> std::size_t {
    auto it = by_start.find(p);
    if (it == by_start.end()) return segments.size();
    for (std::size_t i : it->second)
      if (!used[i]) return i;
    return segments.size();
  };
  Path path;
  for (std::size_t first = 0; first < segments.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Point start = segments[first].start;
    path.push_back({Kind::kMoveTo, {}, start});
    std::size_t current = first;
    while (true) {
      const auto& edges = segments[current].edges;
      path.insert(path.end(), edges.begin(), edges.end());
      Point end = segments[current].end();
      if (end == start) break;
      std::size_t next = take_from(end);
      if (next == segments.size()) break;  // open contour: the renderer closes it
      used[next] = true;
      current = next;
    }
  }
  return path;
}

Path JoinStrokes(const std::vector<Segment>& segments) {
  Path path;
  bool have_pen = false;
  Point pen;
  for (const auto& s : segments) {
    if (!have_pen || !(pen == s.start)) path.push_back({Kind::kMoveTo, {}, s.start});
    path.insert(path.end(), s.edges.begin(), s.edges.end());
    pen = s.end();
    have_pen = true;
  }
  return path;
}

class LayerBuilder {
 public:
  explicit LayerBuilder(StyleCounts counts)
      : counts_(counts), fills_(counts.fills + 1), lines_(counts.lines + 1) {}

  // Closes the open runs (at a style change or a move).
  void Flush() {
    for (auto* run : {&run0_, &run1_, &run_line_}) {
      if (run->edges.empty()) continue;
      if (run == &run0_) {
        fills_[fill0_].push_back(Reversed(*run));
      } else if (run == &run1_) {
        fills_[fill1_].push_back(*run);
      } else {
        lines_[line_].push_back(*run);
      }
      run->edges.clear();
    }
  }

  Status SetStyles(const StyleChange& c, std::size_t record) {
    if (c.fill_style0) {
      if (*c.fill_style0 > counts_.fills) return Bad("fill", *c.fill_style0, record);
      fill0_ = *c.fill_style0;
    }
    if (c.fill_style1) {
      if (*c.fill_style1 > counts_.fills) return Bad("fill", *c.fill_style1, record);
      fill1_ = *c.fill_style1;
    }
    if (c.line_style) {
      if (*c.line_style > counts_.lines) return Bad("line", *c.line_style, record);
      line_ = *c.line_style;
    }
    return Ok{};
  }

  void MoveTo(Point p) { pen_ = p; }
  Point pen() const { return pen_; }

  void Edge(const PathCommand& c) {
    for (auto* run : {&run0_, &run1_, &run_line_}) {
      std::size_t style = run == &run0_ ? fill0_ : run == &run1_ ? fill1_ : line_;
      if (style == 0) continue;
      if (run->edges.empty()) run->start = pen_;
      run->edges.push_back(c);
    }
    pen_ = c.to;
  }

  ShapeLayer Finish() {
    Flush();
    ShapeLayer layer;
    for (std::size_t i = 1; i < fills_.size(); ++i)
      if (!fills_[i].empty())
        layer.fills.push_back({static_cast<uint32_t>(i), LinkContours(fills_[i])});
    for (std::size_t i = 1; i < lines_.size(); ++i)
      if (!lines_[i].empty())
        layer.strokes.push_back({static_cast<uint32_t>(i), JoinStrokes(lines_[i])});
    return layer;
  }

 private:
  static Error Bad(const char* kind, uint32_t index, std::size_t record) {
    return Error{std::string(kind) + " style index " + std::to_string(index) +
                     " is beyond the style arrays (shape record " + std::to_string(record) + ")",
                 record};
  }

  StyleCounts counts_;
  std::vector<std::vector<Segment>> fills_;
  std::vector<std::vector<Segment>> lines_;
  std::size_t fill0_ = 0;
  std::size_t fill1_ = 0;
  std::size_t line_ = 0;
  Segment run0_, run1_, run_line_;
  Point pen_;
};

// Checked addition: a hostile shape can hold deltas that overflow int32 over many records.
bool Add(int32_t a, int32_t b, int32_t& out) { return !__builtin_add_overflow(a, b, &out); }

}  // namespace

Result<std::vector<ShapeLayer>> ShapeToLayers(StyleCounts initial,
                                              const std::vector<ShapeRecord>& records) {
  std::vector<ShapeLayer> layers;
  LayerBuilder layer(initial);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    if (auto* c = std::get_if<StyleChange>(&record)) {
      layer.Flush();
      if (c->new_styles) {
        Point pen = layer.pen();
        layers.push_back(layer.Finish());
        layer = LayerBuilder({c->new_styles->fills.size(), c->new_styles->lines.size()});
        layer.MoveTo(pen);
      }
      if (auto st = layer.SetStyles(*c, i); !st) return st.error();
      if (c->move_to) layer.MoveTo(*c->move_to);
      continue;
    }
    Point pen = layer.pen();
    PathCommand cmd;
    bool fits = true;
    if (auto* s = std::get_if<StraightEdge>(&record)) {
      cmd.kind = Kind::kLineTo;
      fits = Add(pen.x, s->dx, cmd.to.x) && Add(pen.y, s->dy, cmd.to.y);
    } else {
      const auto& e = std::get<CurvedEdge>(record);
      cmd.kind = Kind::kQuadTo;
      fits = Add(pen.x, e.control_dx, cmd.control.x) && Add(pen.y, e.control_dy, cmd.control.y) &&
             Add(cmd.control.x, e.anchor_dx, cmd.to.x) && Add(cmd.control.y, e.anchor_dy, cmd.to.y);
    }
    if (!fits)
      return Error{"shape coordinates overflow (shape record " + std::to_string(i) + ")", i};
    layer.Edge(cmd);
  }
  layers.push_back(layer.Finish());
  return layers;
}

// ---------------------------------------------------------------------------------------

namespace {

constexpr int32_t kMaxDelta = 65535;  // what a 17-bit signed edge field holds

void AddLine(std::vector<ShapeRecord>& out, Point from, Point to) {
  int64_t dx = int64_t{to.x} - from.x;
  int64_t dy = int64_t{to.y} - from.y;
  if (dx == 0 && dy == 0) return;
  int64_t pieces = std::max((std::llabs(dx) + kMaxDelta - 1) / kMaxDelta,
                            (std::llabs(dy) + kMaxDelta - 1) / kMaxDelta);
  Point at = from;
  for (int64_t k = 1; k <= pieces; ++k) {
    Point next{static_cast<int32_t>(from.x + dx * k / pieces),
               static_cast<int32_t>(from.y + dy * k / pieces)};
    out.emplace_back(StraightEdge{next.x - at.x, next.y - at.y});
    at = next;
  }
}

void AddQuad(std::vector<ShapeRecord>& out, Point from, Point control, Point to, int depth) {
  auto far = [](Point a, Point b) {
    return std::llabs(int64_t{b.x} - a.x) > kMaxDelta || std::llabs(int64_t{b.y} - a.y) > kMaxDelta;
  };
  if ((far(from, control) || far(control, to)) && depth < 16) {
    // Split at the middle; the halves' points are rounded to whole twips.
    auto mid = [](Point a, Point b) {
      return Point{static_cast<int32_t>((int64_t{a.x} + b.x) / 2),
                   static_cast<int32_t>((int64_t{a.y} + b.y) / 2)};
    };
    Point c1 = mid(from, control);
    Point c2 = mid(control, to);
    Point m = mid(c1, c2);
    AddQuad(out, from, c1, m, depth + 1);
    AddQuad(out, m, c2, to, depth + 1);
    return;
  }
  if (from == control && control == to) return;
  out.emplace_back(
      CurvedEdge{control.x - from.x, control.y - from.y, to.x - control.x, to.y - control.y});
}

}  // namespace

std::vector<ShapeRecord> PathsToRecords(const std::vector<StyledPath>& paths) {
  std::vector<ShapeRecord> out;
  uint32_t fill0 = 0;
  uint32_t fill1 = 0;
  uint32_t line = 0;
  Point pen;
  for (const auto& p : paths) {
    bool first = true;
    for (const auto& c : p.path) {
      if (c.kind == Kind::kMoveTo) {
        StyleChange change;
        if (first) {
          if (fill0 != 0) change.fill_style0 = fill0 = 0;
          if (fill1 != p.fill_style) change.fill_style1 = fill1 = p.fill_style;
          if (line != p.line_style) change.line_style = line = p.line_style;
        }
        if (!(pen == c.to) || out.empty()) change.move_to = c.to;
        if (change != StyleChange{}) out.emplace_back(change);
        pen = c.to;
        first = false;
      } else if (c.kind == Kind::kLineTo) {
        AddLine(out, pen, c.to);
        pen = c.to;
      } else {
        AddQuad(out, pen, c.control, c.to, 0);
        pen = c.to;
      }
    }
  }
  return out;
}

}  // namespace velmora::swf
