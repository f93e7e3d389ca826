#include "stage/movie/svg/svg_contours.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <utility>

#include "stage/movie/svg/svg_attributes.h"

namespace velmora::movie::svg {

namespace {

// Builds contours in the drawing's root units from local coordinates under `ctm`.
class ContourBuilder {
 public:
  ContourBuilder(const Affine& ctm, double tolerance) : ctm_(ctm), tolerance_(tolerance) {}

  void MoveTo(Vec2 p) {
    Finish();
    current_.start = ctm_.Apply(p);
    current_.segments.clear();
    current_.closed = false;
    open_ = true;
    local_start_ = local_ = p;
  }
  void LineTo(Vec2 p) {
    current_.segments.push_back({false, {}, ctm_.Apply(p)});
    local_ = p;
  }
  void QuadTo(Vec2 c, Vec2 p) {
    current_.segments.push_back({true, ctm_.Apply(c), ctm_.Apply(p)});
    local_ = p;
  }
  void CubicTo(Vec2 c1, Vec2 c2, Vec2 p) {
    Vec2 from = current_.segments.empty() ? current_.start : current_.segments.back().to;
    CubicToQuads(from, ctm_.Apply(c1), ctm_.Apply(c2), ctm_.Apply(p), tolerance_,
                 current_.segments);
    current_.segments.back().to = ctm_.Apply(p);
    local_ = p;
  }
  // The elliptical arc of a path, after the endpoint-to-centre conversion of SVG's
  // implementation notes.
  void ArcTo(double rx, double ry, double angle_deg, bool large, bool sweep, Vec2 p) {
    Vec2 p0 = local_;
    if (p0.x == p.x && p0.y == p.y) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) return LineTo(p);
    double phi = angle_deg * std::numbers::pi / 180.0;
    double cs = std::cos(phi), sn = std::sin(phi);
    double hx = (p0.x - p.x) / 2, hy = (p0.y - p.y) / 2;
    double x1 = cs * hx + sn * hy, y1 = -sn * hx + cs * hy;
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = std::sqrt(std::max(0.0, num / den)) * (large != sweep ? 1.0 : -1.0);
    double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    Vec2 centre{cs * cx1 - sn * cy1 + (p0.x + p.x) / 2, sn * cx1 + cs * cy1 + (p0.y + p.y) / 2};
    double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double dt = t1 - t0;
    if (sweep && dt < 0) dt += 2 * std::numbers::pi;
    if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
    Affine e = ctm_ * Affine{cs * rx, sn * rx, -sn * ry, cs * ry, centre.x, centre.y};
    UnitArcToQuads(e, t0, t0 + dt, tolerance_, current_.segments);
    current_.segments.back().to = ctm_.Apply(p);
    local_ = p;
  }
  void Close() {
    if (!open_) return;
    Vec2 end = current_.segments.empty() ? current_.start : current_.segments.back().to;
    if (end.x != current_.start.x || end.y != current_.start.y)
      current_.segments.push_back({false, {}, current_.start});
    current_.closed = true;
    Vec2 start = local_start_;
    Finish();
    // A command after Z without a move starts again at the subpath's start.
    MoveTo(start);
  }
  Vec2 local() const { return local_; }
  Vec2 local_start() const { return local_start_; }
  std::vector<Contour> Take() {
    Finish();
    return std::move(done_);
  }
  void Add(Contour c) { done_.push_back(std::move(c)); }

 private:
  void Finish() {
    if (open_ && !current_.segments.empty()) done_.push_back(current_);
    open_ = false;
    current_.segments.clear();
  }
  Affine ctm_;
  double tolerance_;
  Contour current_;
  bool open_ = false;
  Vec2 local_, local_start_;
  std::vector<Contour> done_;
};

void ParsePathData(const pugi::xml_node& node, ContourBuilder& b) {
  std::string_view d = node.attribute("d").value();
  Scanner in(d);
  char cmd = 0;
  Vec2 last_control;  // for S and T: the previous curve's second control point
  char last_kind = 0;
  bool started = false;
  auto num = [&]() {
    auto v = in.Number();
    if (!v)
      Fail(node, "d", "a number is missing or malformed after command " + std::string(1, cmd));
    return *v;
  };
  while (!in.Done()) {
    char c = in.Peek();
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cmd = c;
      in.Advance();
      if (std::string_view("MmLlHhVvQqTtCcSsAaZz").find(cmd) == std::string_view::npos)
        Fail(node, "d", "path command " + std::string(1, cmd) + " is not supported");
    } else if (cmd == 0) {
      Fail(node, "d", "path data must begin with a command");
    }
    bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    Vec2 cur = b.local();
    auto pt = [&]() {
      double x = num();
      double y = num();
      return rel ? Vec2{cur.x + x, cur.y + y} : Vec2{x, y};
    };
    if (up != 'M' && up != 'Z' && !started) Fail(node, "d", "path data must begin with a move");
    char kind = up;
    switch (up) {
      case 'M':
        b.MoveTo(pt());
        started = true;
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L': b.LineTo(pt()); break;
      case 'H': {
        double x = num();
        b.LineTo({rel ? cur.x + x : x, cur.y});
        break;
      }
      case 'V': {
        double y = num();
        b.LineTo({cur.x, rel ? cur.y + y : y});
        break;
      }
      case 'Q': {
        Vec2 c1 = pt();
        Vec2 p = pt();
        b.QuadTo(c1, p);
        last_control = c1;
        break;
      }
      case 'T': {
        Vec2 c1 = last_kind == 'Q' ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y}
                                   : cur;
        Vec2 p = pt();
        b.QuadTo(c1, p);
        last_control = c1;
        kind = 'Q';
        break;
      }
      case 'C': {
        Vec2 c1 = pt();
        Vec2 c2 = pt();
        Vec2 p = pt();
        b.CubicTo(c1, c2, p);
        last_control = c2;
        break;
      }
      case 'S': {
        Vec2 c1 = last_kind == 'C' ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y}
                                   : cur;
        Vec2 c2 = pt();
        Vec2 p = pt();
        b.CubicTo(c1, c2, p);
        last_control = c2;
        kind = 'C';
        break;
      }
      case 'A': {
        double rx = num(), ry = num(), angle = num();
        auto large = in.Flag();
        auto sweep = large ? in.Flag() : std::nullopt;
        if (!large || !sweep) Fail(node, "d", "an arc flag must be 0 or 1");
        b.ArcTo(rx, ry, angle, *large, *sweep, pt());
        break;
      }
      case 'Z': b.Close(); break;
    }
    last_kind = kind;
    if (up == 'Z') cmd = 0, in.SkipSeparators();
    if (up == 'Z' && !in.Done() && !std::isalpha(static_cast<unsigned char>(in.Peek())))
      Fail(node, "d", "numbers after Z need a command");
  }
}

std::vector<Vec2> ParsePoints(const pugi::xml_node& node) {
  Scanner in(node.attribute("points").value());
  std::vector<Vec2> pts;
  while (!in.Done()) {
    auto x = in.Number();
    auto y = x ? in.Number() : std::nullopt;
    if (!x || !y) Fail(node, "points", "must be pairs of numbers");
    pts.push_back({*x, *y});
  }
  return pts;
}

}  // namespace

std::vector<Contour> ElementContours(const pugi::xml_node& node, const Affine& ctm,
                                     double tolerance) {
  std::string_view tag = node.name();
  ContourBuilder b(ctm, tolerance);
  auto positive = [&](const char* name) {
    double v = NumberAttr(node, name, 0.0);
    if (v < 0) Fail(node, name, "is negative");
    return v;
  };
  if (tag == "path") {
    ParsePathData(node, b);
  } else if (tag == "rect") {
    if (NumberAttr(node, "rx", 0.0) != 0 || NumberAttr(node, "ry", 0.0) != 0)
      Fail(node, node.attribute("rx") ? "rx" : "ry", "rounded corners are not supported");
    double x = NumberAttr(node, "x", 0.0), y = NumberAttr(node, "y", 0.0);
    double w = positive("width"), h = positive("height");
    if (w > 0 && h > 0) {
      b.MoveTo({x, y});
      b.LineTo({x + w, y});
      b.LineTo({x + w, y + h});
      b.LineTo({x, y + h});
      b.Close();
    }
  } else if (tag == "circle" || tag == "ellipse") {
    double rx = tag == "circle" ? positive("r") : positive("rx");
    double ry = tag == "circle" ? rx : positive("ry");
    if (rx > 0 && ry > 0)
      b.Add(EllipseContour(ctm, {NumberAttr(node, "cx", 0.0), NumberAttr(node, "cy", 0.0)}, rx, ry,
                           tolerance));
  } else {  // polygon, polyline
    auto pts = ParsePoints(node);
    if (!pts.empty()) {
      b.MoveTo(pts[0]);
      for (std::size_t i = 1; i < pts.size(); ++i) b.LineTo(pts[i]);
      if (tag == "polygon") b.Close();
    }
  }
  return b.Take();
}

}  // namespace velmora::movie::svg
