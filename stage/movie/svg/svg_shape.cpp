#include "stage/movie/svg/svg_shape.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "stage/movie/svg/layers.h"

namespace velmora::movie {

namespace {

using swf::Error;

constexpr double kSquare = 16384.0;  // half the side of the gradient square, in twips
constexpr double kTwips = swf::kTwipsPerPixel;

// An error about one element, or one of its attributes.
struct Failure {
  std::string what;
  std::ptrdiff_t offset = 0;
};

[[noreturn]] void fail(const pugi::xml_node& node, std::string_view attribute,
                       const std::string& message) {
  std::string what = "<" + std::string(node.name()) + ">";
  if (!attribute.empty()) what += " " + std::string(attribute);
  throw Failure{what + ": " + message, node.offset_debug()};
}

// ---------------------------------------------------------------------------- numbers

class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  void skip_separators() {
    while (pos_ < s_.size() && (is_space(s_[pos_]) || s_[pos_] == ',')) ++pos_;
  }
  void skip_spaces() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }
  bool done() {
    skip_separators();
    return pos_ >= s_.size();
  }
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void advance() { ++pos_; }
  bool at_number() {
    skip_separators();
    char c = peek();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  std::optional<double> number() {
    skip_separators();
    const char* begin = s_.data() + pos_;
    const char* end = s_.data() + s_.size();
    if (begin < end && *begin == '+') ++begin;
    double v = 0;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    pos_ = static_cast<std::size_t>(ptr - s_.data());
    return v;
  }
  // An arc flag: a single 0 or 1, which may run straight into the next number.
  std::optional<bool> flag() {
    skip_separators();
    char c = peek();
    if (c != '0' && c != '1') return std::nullopt;
    ++pos_;
    return c == '1';
  }
  std::string_view rest() const { return s_.substr(pos_); }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  std::string_view s_;
  std::size_t pos_ = 0;
};

double parse_number(const pugi::xml_node& node, const char* name, std::string_view text) {
  Scanner in(text);
  auto v = in.number();
  in.skip_spaces();
  std::string_view rest = in.rest();
  if (v && rest == "px") return *v;
  if (!v || !rest.empty()) fail(node, name, "\"" + std::string(text) + "\" is not a number");
  return *v;
}

std::optional<double> number_attr(const pugi::xml_node& node, const char* name) {
  auto a = node.attribute(name);
  if (!a) return std::nullopt;
  return parse_number(node, name, a.value());
}

double number_attr(const pugi::xml_node& node, const char* name, double fallback) {
  return number_attr(node, name).value_or(fallback);
}

double opacity_attr(const pugi::xml_node& node, const char* name, double fallback) {
  auto a = node.attribute(name);
  if (!a) return fallback;
  std::string_view text = a.value();
  double v = 0;
  if (!text.empty() && text.back() == '%')
    v = parse_number(node, name, text.substr(0, text.size() - 1)) / 100.0;
  else
    v = parse_number(node, name, text);
  return std::clamp(v, 0.0, 1.0);
}

// ---------------------------------------------------------------------------- transforms

Affine parse_transform(const pugi::xml_node& node, const char* name) {
  std::string_view text = node.attribute(name).value();
  Affine m;
  Scanner in(text);
  while (!in.done()) {
    std::string word;
    while (std::isalpha(static_cast<unsigned char>(in.peek()))) {
      word += in.peek();
      in.advance();
    }
    in.skip_spaces();
    if (word.empty() || in.peek() != '(')
      fail(node, name, "cannot read \"" + std::string(text) + "\"");
    in.advance();
    std::vector<double> v;
    while (in.at_number()) {
      auto x = in.number();
      if (!x) fail(node, name, "cannot read \"" + std::string(text) + "\"");
      v.push_back(*x);
    }
    in.skip_separators();
    if (in.peek() != ')') fail(node, name, "cannot read \"" + std::string(text) + "\"");
    in.advance();
    auto count = [&](std::size_t lo, std::size_t hi) {
      if (v.size() < lo || v.size() > hi)
        fail(node, name, word + "() takes " + std::to_string(lo) +
                             (lo == hi ? "" : " to " + std::to_string(hi)) + " numbers");
    };
    Affine t;
    double rad = 0;
    if (word == "matrix") {
      count(6, 6);
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (word == "translate") {
      count(1, 2);
      t = {1, 0, 0, 1, v[0], v.size() > 1 ? v[1] : 0.0};
    } else if (word == "scale") {
      count(1, 2);
      t = {v[0], 0, 0, v.size() > 1 ? v[1] : v[0], 0, 0};
    } else if (word == "rotate") {
      if (v.size() == 2) count(1, 1);
      count(1, 3);
      rad = v[0] * std::numbers::pi / 180.0;
      t = {std::cos(rad), std::sin(rad), -std::sin(rad), std::cos(rad), 0, 0};
      if (v.size() == 3)
        t = Affine{1, 0, 0, 1, v[1], v[2]} * t * Affine{1, 0, 0, 1, -v[1], -v[2]};
    } else if (word == "skewX") {
      count(1, 1);
      t = {1, 0, std::tan(v[0] * std::numbers::pi / 180.0), 1, 0, 0};
    } else if (word == "skewY") {
      count(1, 1);
      t = {1, std::tan(v[0] * std::numbers::pi / 180.0), 0, 1, 0, 0};
    } else {
      fail(node, name, word + "() is not supported");
    }
    m = m * t;
  }
  return m;
}

// ---------------------------------------------------------------------------- colours

struct Colour {
  double r = 0, g = 0, b = 0;  // 0..255
};

std::optional<Colour> named_colour(std::string_view name) {
  static const std::map<std::string_view, uint32_t> kNames = {
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"lime", 0x00FF00},
      {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"cyan", 0x00FFFF},   {"aqua", 0x00FFFF},
      {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080}, {"grey", 0x808080},
      {"silver", 0xC0C0C0}, {"maroon", 0x800000}, {"olive", 0x808000}, {"green", 0x008000},
      {"purple", 0x800080}, {"teal", 0x008080},  {"navy", 0x000080},   {"orange", 0xFFA500},
      {"brown", 0xA52A2A}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return std::nullopt;
  return Colour{double((it->second >> 16) & 0xFF), double((it->second >> 8) & 0xFF),
                double(it->second & 0xFF)};
}

Colour parse_colour(const pugi::xml_node& node, const char* name, std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (!text.empty() && text[0] == '#' && (text.size() == 4 || text.size() == 7)) {
    std::vector<int> d;
    for (char c : text.substr(1)) d.push_back(hex(c));
    if (std::none_of(d.begin(), d.end(), [](int x) { return x < 0; })) {
      if (d.size() == 3) return {d[0] * 17.0, d[1] * 17.0, d[2] * 17.0};
      return {d[0] * 16.0 + d[1], d[2] * 16.0 + d[3], d[4] * 16.0 + d[5]};
    }
  }
  if (auto c = named_colour(text)) return *c;
  fail(node, name, "\"" + std::string(text) + "\" is not a supported colour");
}

// ---------------------------------------------------------------------------- paint state

struct Paint {
  enum class Kind { None, Colour, Gradient };
  Kind kind = Kind::None;
  Colour colour;
  std::string gradient_id;
  pugi::xml_node source;  // the element that set it, for messages
};

struct Style {
  Paint fill{Paint::Kind::Colour, {}, {}, {}};
  Paint stroke;
  double fill_opacity = 1;
  double stroke_opacity = 1;
  double opacity = 1;  // the product of every `opacity` on the way down
  double stroke_width = 1;
  bool evenodd = false;
};

Paint parse_paint(const pugi::xml_node& node, const char* name) {
  std::string_view text = node.attribute(name).value();
  Paint p;
  p.source = node;
  if (text == "none") return p;
  if (text.starts_with("url(#") && text.ends_with(")")) {
    p.kind = Paint::Kind::Gradient;
    p.gradient_id = std::string(text.substr(5, text.size() - 6));
    return p;
  }
  p.kind = Paint::Kind::Colour;
  p.colour = parse_colour(node, name, text);
  return p;
}

void apply_presentation(const pugi::xml_node& node, Style& s) {
  if (node.attribute("fill")) s.fill = parse_paint(node, "fill");
  if (node.attribute("stroke")) s.stroke = parse_paint(node, "stroke");
  s.fill_opacity = opacity_attr(node, "fill-opacity", s.fill_opacity);
  s.stroke_opacity = opacity_attr(node, "stroke-opacity", s.stroke_opacity);
  s.opacity *= opacity_attr(node, "opacity", 1.0);
  if (auto w = number_attr(node, "stroke-width")) {
    if (*w < 0) fail(node, "stroke-width", "is negative");
    s.stroke_width = *w;
  }
  if (auto a = node.attribute("fill-rule")) {
    std::string_view v = a.value();
    if (v != "evenodd" && v != "nonzero") fail(node, "fill-rule", "must be evenodd or nonzero");
    s.evenodd = v == "evenodd";
  }
  // Shape lines always have round joins and ends; anything else cannot be drawn.
  if (auto a = node.attribute("stroke-linejoin"); a && std::string_view(a.value()) != "round")
    fail(node, "stroke-linejoin", "only round joins can be drawn");
  if (auto a = node.attribute("stroke-linecap"); a && std::string_view(a.value()) != "round")
    fail(node, "stroke-linecap", "only round ends can be drawn");
}

// ---------------------------------------------------------------------------- the subset

const std::set<std::string_view> kPresentation = {
    "id",           "fill",           "fill-opacity",    "fill-rule",       "stroke",
    "stroke-width", "stroke-opacity", "stroke-linejoin", "stroke-linecap",  "opacity",
    "transform"};

const std::map<std::string_view, std::set<std::string_view>> kElementAttributes = {
    {"svg", {"width", "height", "viewBox", "version", "xmlns", "xmlns:xlink"}},
    {"g", {}},
    {"defs", {"id"}},
    {"path", {"d"}},
    {"rect", {"x", "y", "width", "height", "rx", "ry"}},
    {"circle", {"cx", "cy", "r"}},
    {"ellipse", {"cx", "cy", "rx", "ry"}},
    {"polygon", {"points"}},
    {"polyline", {"points"}},
    {"linearGradient",
     {"id", "x1", "y1", "x2", "y2", "gradientUnits", "gradientTransform", "spreadMethod",
      "xlink:href", "href"}},
    {"radialGradient",
     {"id", "cx", "cy", "r", "fx", "fy", "gradientUnits", "gradientTransform",
      "spreadMethod", "xlink:href", "href"}},
    {"stop", {"offset", "stop-color", "stop-opacity"}},
};

bool is_painted(std::string_view tag) {
  return tag == "svg" || tag == "g" || tag == "path" || tag == "rect" || tag == "circle" ||
         tag == "ellipse" || tag == "polygon" || tag == "polyline";
}

void check_attributes(const pugi::xml_node& node) {
  std::string_view tag = node.name();
  auto it = kElementAttributes.find(tag);
  if (it == kElementAttributes.end()) fail(node, "", "this element is not supported");
  for (auto a : node.attributes()) {
    std::string_view n = a.name();
    if (it->second.count(n) || (is_painted(tag) && kPresentation.count(n))) continue;
    if (tag == "svg" && n.starts_with("xmlns")) continue;
    fail(node, n, "this attribute is not supported");
  }
}

// ---------------------------------------------------------------------------- geometry

// Builds contours in the drawing's root units from local coordinates under `ctm`.
class ContourBuilder {
 public:
  ContourBuilder(const Affine& ctm, double tolerance) : ctm_(ctm), tolerance_(tolerance) {}

  void move_to(Vec2 p) {
    finish();
    current_.start = ctm_.apply(p);
    current_.segments.clear();
    current_.closed = false;
    open_ = true;
    local_start_ = local_ = p;
  }
  void line_to(Vec2 p) {
    current_.segments.push_back({false, {}, ctm_.apply(p)});
    local_ = p;
  }
  void quad_to(Vec2 c, Vec2 p) {
    current_.segments.push_back({true, ctm_.apply(c), ctm_.apply(p)});
    local_ = p;
  }
  void cubic_to(Vec2 c1, Vec2 c2, Vec2 p) {
    Vec2 from = current_.segments.empty() ? current_.start : current_.segments.back().to;
    cubic_to_quads(from, ctm_.apply(c1), ctm_.apply(c2), ctm_.apply(p), tolerance_,
                   current_.segments);
    current_.segments.back().to = ctm_.apply(p);
    local_ = p;
  }
  // The elliptical arc of a path, after the endpoint-to-centre conversion of SVG's
  // implementation notes.
  void arc_to(double rx, double ry, double angle_deg, bool large, bool sweep, Vec2 p) {
    Vec2 p0 = local_;
    if (p0.x == p.x && p0.y == p.y) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) return line_to(p);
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
    unit_arc_to_quads(e, t0, t0 + dt, tolerance_, current_.segments);
    current_.segments.back().to = ctm_.apply(p);
    local_ = p;
  }
  void close() {
    if (!open_) return;
    Vec2 end = current_.segments.empty() ? current_.start : current_.segments.back().to;
    if (end.x != current_.start.x || end.y != current_.start.y)
      current_.segments.push_back({false, {}, current_.start});
    current_.closed = true;
    Vec2 start = local_start_;
    finish();
    // A command after Z without a move starts again at the subpath's start.
    move_to(start);
  }
  Vec2 local() const { return local_; }
  Vec2 local_start() const { return local_start_; }
  std::vector<Contour> take() {
    finish();
    return std::move(done_);
  }
  void add(Contour c) { done_.push_back(std::move(c)); }

 private:
  void finish() {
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

void parse_path_data(const pugi::xml_node& node, ContourBuilder& b) {
  std::string_view d = node.attribute("d").value();
  Scanner in(d);
  char cmd = 0;
  Vec2 last_control;  // for S and T: the previous curve's second control point
  char last_kind = 0;
  bool started = false;
  auto num = [&]() {
    auto v = in.number();
    if (!v) fail(node, "d", "a number is missing or malformed after command " +
                                std::string(1, cmd));
    return *v;
  };
  while (!in.done()) {
    char c = in.peek();
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cmd = c;
      in.advance();
      if (std::string_view("MmLlHhVvQqTtCcSsAaZz").find(cmd) == std::string_view::npos)
        fail(node, "d", "path command " + std::string(1, cmd) + " is not supported");
    } else if (cmd == 0) {
      fail(node, "d", "path data must begin with a command");
    }
    bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
    char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    Vec2 cur = b.local();
    auto pt = [&]() {
      double x = num();
      double y = num();
      return rel ? Vec2{cur.x + x, cur.y + y} : Vec2{x, y};
    };
    if (up != 'M' && up != 'Z' && !started) fail(node, "d", "path data must begin with a move");
    char kind = up;
    switch (up) {
      case 'M':
        b.move_to(pt());
        started = true;
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        b.line_to(pt());
        break;
      case 'H': {
        double x = num();
        b.line_to({rel ? cur.x + x : x, cur.y});
        break;
      }
      case 'V': {
        double y = num();
        b.line_to({cur.x, rel ? cur.y + y : y});
        break;
      }
      case 'Q': {
        Vec2 c1 = pt();
        Vec2 p = pt();
        b.quad_to(c1, p);
        last_control = c1;
        break;
      }
      case 'T': {
        Vec2 c1 = last_kind == 'Q' ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y}
                                   : cur;
        Vec2 p = pt();
        b.quad_to(c1, p);
        last_control = c1;
        kind = 'Q';
        break;
      }
      case 'C': {
        Vec2 c1 = pt();
        Vec2 c2 = pt();
        Vec2 p = pt();
        b.cubic_to(c1, c2, p);
        last_control = c2;
        break;
      }
      case 'S': {
        Vec2 c1 = last_kind == 'C' ? Vec2{2 * cur.x - last_control.x, 2 * cur.y - last_control.y}
                                   : cur;
        Vec2 c2 = pt();
        Vec2 p = pt();
        b.cubic_to(c1, c2, p);
        last_control = c2;
        kind = 'C';
        break;
      }
      case 'A': {
        double rx = num(), ry = num(), angle = num();
        auto large = in.flag();
        auto sweep = large ? in.flag() : std::nullopt;
        if (!large || !sweep) fail(node, "d", "an arc flag must be 0 or 1");
        b.arc_to(rx, ry, angle, *large, *sweep, pt());
        break;
      }
      case 'Z':
        b.close();
        break;
    }
    last_kind = kind;
    if (up == 'Z') cmd = 0, in.skip_separators();
    if (up == 'Z' && !in.done() && !std::isalpha(static_cast<unsigned char>(in.peek())))
      fail(node, "d", "numbers after Z need a command");
  }
}

std::vector<Vec2> parse_points(const pugi::xml_node& node) {
  Scanner in(node.attribute("points").value());
  std::vector<Vec2> pts;
  while (!in.done()) {
    auto x = in.number();
    auto y = x ? in.number() : std::nullopt;
    if (!x || !y) fail(node, "points", "must be pairs of numbers");
    pts.push_back({*x, *y});
  }
  return pts;
}

std::vector<Contour> element_contours(const pugi::xml_node& node, const Affine& ctm,
                                      double tolerance) {
  std::string_view tag = node.name();
  ContourBuilder b(ctm, tolerance);
  auto positive = [&](const char* name) {
    double v = number_attr(node, name, 0.0);
    if (v < 0) fail(node, name, "is negative");
    return v;
  };
  if (tag == "path") {
    parse_path_data(node, b);
  } else if (tag == "rect") {
    if (number_attr(node, "rx", 0.0) != 0 || number_attr(node, "ry", 0.0) != 0)
      fail(node, node.attribute("rx") ? "rx" : "ry", "rounded corners are not supported");
    double x = number_attr(node, "x", 0.0), y = number_attr(node, "y", 0.0);
    double w = positive("width"), h = positive("height");
    if (w > 0 && h > 0) {
      b.move_to({x, y});
      b.line_to({x + w, y});
      b.line_to({x + w, y + h});
      b.line_to({x, y + h});
      b.close();
    }
  } else if (tag == "circle" || tag == "ellipse") {
    double rx = tag == "circle" ? positive("r") : positive("rx");
    double ry = tag == "circle" ? rx : positive("ry");
    if (rx > 0 && ry > 0)
      b.add(ellipse_contour(ctm, {number_attr(node, "cx", 0.0), number_attr(node, "cy", 0.0)},
                            rx, ry, tolerance));
  } else {  // polygon, polyline
    auto pts = parse_points(node);
    if (!pts.empty()) {
      b.move_to(pts[0]);
      for (std::size_t i = 1; i < pts.size(); ++i) b.line_to(pts[i]);
      if (tag == "polygon") b.close();
    }
  }
  return b.take();
}

// ---------------------------------------------------------------------------- fill rule

double cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool segments_cross(Vec2 p, Vec2 q, Vec2 r, Vec2 s) {
  double d1 = cross(p, q, r), d2 = cross(p, q, s), d3 = cross(r, s, p), d4 = cross(r, s, q);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

int winding(const std::vector<Vec2>& poly, Vec2 p) {
  int w = 0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[i + 1];
    if (a.y <= p.y) {
      if (b.y > p.y && cross(a, b, p) > 0) ++w;
    } else if (b.y <= p.y && cross(a, b, p) < 0) {
      --w;
    }
  }
  return w;
}

double signed_area(const std::vector<Vec2>& poly) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i)
    a += poly[i].x * poly[i + 1].y - poly[i + 1].x * poly[i].y;
  return a / 2;
}

// Shape fills are even-odd. A nonzero fill becomes the same area under even-odd when its
// subpaths do not cross: keep exactly the subpaths across which the fill turns on or off.
// Subpaths that cross one another (stems drawn into one bundle, say) are returned one per
// group to be filled separately, which paints their union: exact for an opaque fill whose
// subpaths all run the same way round. Anything else is refused.
std::vector<std::vector<Contour>> nonzero_as_evenodd(const pugi::xml_node& node,
                                                     std::vector<Contour> contours, bool opaque) {
  std::vector<std::vector<Vec2>> polys;
  std::vector<Box> boxes;
  for (const auto& c : contours) {
    polys.push_back(flatten(c, 0.01));
    Box b;
    for (auto p : polys.back()) b.add(p);
    boxes.push_back(b);
  }
  auto refuse = [&](const std::string& why) {
    fail(node, "fill-rule",
         why + " cannot be drawn as a shape fill; use fill-rule=\"evenodd\" or separate paths");
  };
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
          found = segments_cross(a[u], a[u + 1], b[v], b[v + 1]);
        }
      }
      if (found && i == j) refuse("the nonzero fill of a subpath that crosses itself");
      crossing = crossing || found;
    }
  }
  std::vector<int> outside(contours.size(), 0);
  for (std::size_t i = 0; i < contours.size(); ++i)
    for (std::size_t j = 0; j < polys.size(); ++j)
      if (j != i) outside[i] += winding(polys[j], polys[i][0]);
  std::vector<std::vector<Contour>> groups;
  if (crossing) {
    if (!opaque) refuse("the translucent nonzero fill of crossing subpaths");
    // Running all one way round, every point's winding counts the subpaths around it, so
    // nonzero is their union; a subpath the other way round would cut a hole.
    std::set<bool> turns;
    for (const auto& p : polys) turns.insert(signed_area(p) > 0);
    if (turns.size() > 1) refuse("the nonzero fill of crossing subpaths running both ways round");
    for (auto& c : contours) groups.push_back({std::move(c)});
    return groups;
  }
  groups.emplace_back();
  for (std::size_t i = 0; i < contours.size(); ++i) {
    double area = signed_area(polys[i]);
    int inside = outside[i] + (area > 0 ? 1 : area < 0 ? -1 : 0);
    if ((outside[i] != 0) != (inside != 0)) groups[0].push_back(std::move(contours[i]));
  }
  return groups;
}

bool is_opaque(const swf::FillStyle& f) {
  if (auto* s = std::get_if<swf::SolidFill>(&f)) return s->color.a == 255;
  if (auto* g = std::get_if<swf::GradientFill>(&f))
    return std::all_of(g->gradient.stops.begin(), g->gradient.stops.end(),
                       [](const swf::GradientStop& s) { return s.color.a == 255; });
  return false;
}

// ---------------------------------------------------------------------------- the walk

uint8_t to_byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

swf::Rgba rgba(const Colour& c, double alpha) {
  return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(alpha * 255.0)};
}

int32_t fixed16(double v, const pugi::xml_node& node) {
  double f = std::round(v * swf::kFixed16One);
  if (std::abs(f) > 2147483647.0) fail(node, "gradientTransform", "the gradient is too large");
  return static_cast<int32_t>(f);
}

class Converter {
 public:
  Converter(const SvgShapeOptions& options, pugi::xml_node root)
      : options_(options),
        to_shape_(Affine{kTwips, 0, 0, kTwips, 0, 0} * options.placement.inverse()) {
    for (auto n : root.select_nodes("//*[@id]")) ids_[n.node().attribute("id").value()] = n.node();
  }

  void walk(const pugi::xml_node& node, const Affine& parent_ctm, const Style& parent) {
    check_attributes(node);
    std::string_view tag = node.name();
    if (tag == "linearGradient" || tag == "radialGradient") {
      for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        check_attributes(child);
        if (std::string_view(child.name()) != "stop")
          fail(child, "", "only <stop> may stand in a gradient");
      }
      return;
    }
    if (tag == "stop") fail(node, "", "a <stop> belongs in a gradient");
    Style style = parent;
    Affine ctm = parent_ctm;
    if (tag != "defs") {
      apply_presentation(node, style);
      if (node.attribute("transform")) ctm = ctm * parse_transform(node, "transform");
    }
    if (tag == "svg" || tag == "g" || tag == "defs") {
      for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata && std::string_view(child.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
          fail(node, "", "text is not supported");
        if (child.type() != pugi::node_element) continue;
        std::string_view name = child.name();
        if (name == "title" || name == "desc" || name == "metadata") continue;
        if (tag == "defs" && name != "linearGradient" && name != "radialGradient")
          fail(child, "", "only gradients may stand in <defs> (nothing here draws them)");
        walk(child, ctm, style);
      }
      return;
    }
    paint_element(node, ctm, style);
  }

  std::vector<PaintItem> take() { return std::move(items_); }

 private:
  void paint_element(const pugi::xml_node& node, const Affine& ctm, const Style& style) {
    auto contours = element_contours(node, ctm, options_.tolerance);
    if (contours.empty()) return;
    PaintItem item;
    bool filled = style.fill.kind != Paint::Kind::None;
    bool stroked = style.stroke.kind != Paint::Kind::None && style.stroke_width > 0;
    std::vector<std::vector<Contour>> groups;
    if (filled) {
      std::vector<Contour> area = contours;
      for (auto& c : area) {
        if (!c.closed) {
          Vec2 end = c.segments.back().to;
          if (end.x != c.start.x || end.y != c.start.y) c.segments.push_back({false, {}, c.start});
          c.closed = true;
        }
      }
      item.fill = fill_style(node, ctm, style, contours);
      if (style.evenodd) groups.push_back(std::move(area));
      else groups = nonzero_as_evenodd(node, std::move(area), is_opaque(*item.fill));
      // All groups but the last go in as fills of their own, below the last and its line.
      for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        PaintItem part;
        part.fill = item.fill;
        part.fill_contours = map(groups[i]);
        items_.push_back(std::move(part));
      }
      item.fill_contours = map(groups.back());
    }
    if (stroked) {
      if (style.stroke.kind == Paint::Kind::Gradient)
        fail(style.stroke.source, "stroke", "gradient strokes are not supported");
      double width = style.stroke_width * std::sqrt(std::abs((to_shape_ * ctm).determinant()));
      if (width > 65535) fail(node, "stroke-width", "is too wide");
      // A width of 0 would be a hairline, drawn a pixel wide at any scale.
      item.line = swf::LineStyle{static_cast<uint16_t>(std::max(1L, std::lround(width))),
                                 rgba(style.stroke.colour, style.stroke_opacity * style.opacity)};
      bool same = filled && groups.size() == 1 &&
                  std::all_of(contours.begin(), contours.end(),
                              [](const Contour& c) { return c.closed; }) &&
                  item.fill_contours.size() == contours.size();
      if (!same) item.stroke_contours = map(contours);
    }
    if (item.fill || item.line) items_.push_back(std::move(item));
  }

  std::vector<Contour> map(const std::vector<Contour>& contours) const {
    std::vector<Contour> out;
    for (const auto& c : contours) {
      Contour m{to_shape_.apply(c.start), {}, c.closed};
      for (const auto& s : c.segments)
        m.segments.push_back({s.curved, to_shape_.apply(s.control), to_shape_.apply(s.to)});
      out.push_back(std::move(m));
    }
    return out;
  }

  // A gradient element's attribute, looked up along its xlink:href chain.
  pugi::xml_attribute gradient_attr(pugi::xml_node g, const char* name) const {
    for (int hops = 0; g && hops < 16; ++hops) {
      if (auto a = g.attribute(name)) return a;
      g = referenced(g);
    }
    return {};
  }
  pugi::xml_node gradient_owner(pugi::xml_node g, const char* name) const {
    for (int hops = 0; g && hops < 16; ++hops) {
      if (g.attribute(name)) return g;
      g = referenced(g);
    }
    return {};
  }
  pugi::xml_node referenced(const pugi::xml_node& g) const {
    auto href = g.attribute("xlink:href") ? g.attribute("xlink:href") : g.attribute("href");
    if (!href) return {};
    std::string_view v = href.value();
    if (!v.starts_with("#")) fail(g, "xlink:href", "must refer to a gradient by #id");
    auto it = ids_.find(std::string(v.substr(1)));
    if (it == ids_.end() || (std::string_view(it->second.name()) != "linearGradient" &&
                             std::string_view(it->second.name()) != "radialGradient"))
      fail(g, "xlink:href", "refers to no gradient");
    return it->second;
  }

  swf::FillStyle fill_style(const pugi::xml_node& node, const Affine& ctm, const Style& style,
                            const std::vector<Contour>& contours) {
    double alpha = style.fill_opacity * style.opacity;
    if (style.fill.kind == Paint::Kind::Colour) return swf::SolidFill{rgba(style.fill.colour, alpha)};
    auto it = ids_.find(style.fill.gradient_id);
    if (it == ids_.end() || (std::string_view(it->second.name()) != "linearGradient" &&
                             std::string_view(it->second.name()) != "radialGradient"))
      fail(style.fill.source, "fill", "url(#" + style.fill.gradient_id + ") refers to no gradient");
    pugi::xml_node g = it->second;
    bool linear = std::string_view(g.name()) == "linearGradient";

    // Stops: from the first gradient along the chain that has any.
    pugi::xml_node stops_from = g;
    for (int hops = 0; stops_from && !stops_from.child("stop") && hops < 16; ++hops)
      stops_from = referenced(stops_from);
    swf::Gradient gradient;
    double last = 0;
    for (auto s : stops_from.children("stop")) {
      std::string_view off = s.attribute("offset").value();
      double o = 0;
      if (!off.empty() && off.back() == '%')
        o = parse_number(s, "offset", off.substr(0, off.size() - 1)) / 100.0;
      else
        o = number_attr(s, "offset", 0.0);
      o = std::clamp(std::max(o, last), 0.0, 1.0);
      last = o;
      Colour c = s.attribute("stop-color") ? parse_colour(s, "stop-color", s.attribute("stop-color").value())
                                           : Colour{};
      gradient.stops.push_back(
          {to_byte(o * 255.0), rgba(c, opacity_attr(s, "stop-opacity", 1.0) * alpha)});
    }
    if (gradient.stops.empty()) fail(g, "", "a gradient needs at least one <stop>");
    if (gradient.stops.size() > 15) fail(g, "", "a shape gradient holds at most 15 stops");
    if (gradient.stops.size() == 1) return swf::SolidFill{gradient.stops[0].color};

    std::string_view spread = gradient_attr(g, "spreadMethod").value();
    if (spread.empty() || spread == "pad") gradient.spread_mode = 0;
    else if (spread == "reflect") gradient.spread_mode = 1;
    else if (spread == "repeat") gradient.spread_mode = 2;
    else fail(g, "spreadMethod", "must be pad, reflect or repeat");

    std::string_view units = gradient_attr(g, "gradientUnits").value();
    bool bbox_units = units.empty() || units == "objectBoundingBox";
    if (!bbox_units && units != "userSpaceOnUse")
      fail(g, "gradientUnits", "must be userSpaceOnUse or objectBoundingBox");
    auto coord = [&](const char* name, std::optional<double> fallback) {
      auto a = gradient_attr(g, name);
      if (!a) {
        if (!fallback || !bbox_units) fail(g, name, "must be given in user space units");
        return *fallback;
      }
      std::string_view v = a.value();
      if (!v.empty() && v.back() == '%') {
        if (!bbox_units) fail(g, name, "percentages need objectBoundingBox units");
        return parse_number(g, name, v.substr(0, v.size() - 1)) / 100.0;
      }
      return parse_number(g, name, v);
    };

    Affine units_matrix;
    if (bbox_units) {
      Box b = contours_box(contours, ctm.inverse());
      if (b.x1 - b.x0 <= 0 || b.y1 - b.y0 <= 0)
        fail(node, "fill", "a bounding-box gradient on a shape without area");
      units_matrix = {b.x1 - b.x0, 0, 0, b.y1 - b.y0, b.x0, b.y0};
    }
    Affine gradient_transform;
    pugi::xml_attribute gt = gradient_attr(g, "gradientTransform");
    if (gt) gradient_transform = parse_transform(gradient_owner(g, "gradientTransform"), "gradientTransform");

    Affine square;  // the gradient square onto the gradient's own space
    if (linear) {
      Vec2 p1{coord("x1", 0.0), coord("y1", 0.0)};
      Vec2 p2{coord("x2", 1.0), coord("y2", 0.0)};
      double dx = p2.x - p1.x, dy = p2.y - p1.y;
      if (dx == 0 && dy == 0) return swf::SolidFill{gradient.stops.back().color};
      double k = 1.0 / (2 * kSquare);
      square = {dx * k, dy * k, -dy * k, dx * k, (p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    } else {
      if (gradient_attr(g, "fx") || gradient_attr(g, "fy")) {
        double cx = coord("cx", 0.5), cy = coord("cy", 0.5);
        if (coord("fx", cx) != cx || coord("fy", cy) != cy)
          fail(g, "fx", "a focal point off the centre is not supported");
      }
      double r = coord("r", 0.5);
      if (r <= 0) return swf::SolidFill{gradient.stops.back().color};
      square = {r / kSquare, 0, 0, r / kSquare, coord("cx", 0.5), coord("cy", 0.5)};
    }
    Affine m = to_shape_ * ctm * units_matrix * gradient_transform * square;
    if (std::abs(m.determinant()) < 1e-12) return swf::SolidFill{gradient.stops.back().color};
    swf::GradientFill fill;
    fill.kind = linear ? swf::GradientFill::Kind::Linear : swf::GradientFill::Kind::Radial;
    fill.gradient = std::move(gradient);
    fill.matrix.scale_x = fixed16(m.a, g);
    fill.matrix.rotate_skew0 = fixed16(m.b, g);
    fill.matrix.rotate_skew1 = fixed16(m.c, g);
    fill.matrix.scale_y = fixed16(m.d, g);
    fill.matrix.translate_x = static_cast<int32_t>(std::lround(m.tx));
    fill.matrix.translate_y = static_cast<int32_t>(std::lround(m.ty));
    return fill;
  }

  SvgShapeOptions options_;
  Affine to_shape_;
  std::map<std::string, pugi::xml_node> ids_;
  std::vector<PaintItem> items_;
};

}  // namespace

swf::Result<swf::DefineShape> svg_to_shape(std::string_view svg_text, const SvgShapeOptions& options,
                                           std::string_view name) {
  auto where = [&](const std::string& what) { return std::string(name) + ": " + what; };
  if (std::abs(options.placement.determinant()) < 1e-12)
    return Error{where("the placement matrix cannot be inverted"), 0};
  if (!(options.tolerance > 0)) return Error{where("the curve tolerance must be positive"), 0};
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(svg_text.data(), svg_text.size());
  if (!parsed)
    return Error{where(std::string("not well-formed XML: ") + parsed.description()),
                 static_cast<std::size_t>(parsed.offset)};
  auto root = doc.document_element();
  if (std::string_view(root.name()) != "svg")
    return Error{where("the document element must be <svg>"), static_cast<std::size_t>(root.offset_debug())};
  try {
    Converter converter(options, root);
    Style style;
    converter.walk(root, Affine{}, style);
    StackedShape stacked = stack_items(converter.take());
    swf::DefineShape tag;
    tag.version = 3;
    tag.id = options.id;
    tag.bounds = stacked.bounds;
    tag.shape = std::move(stacked.shape);
    return tag;
  } catch (const Failure& f) {
    return Error{where(f.what), static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, f.offset))};
  }
}

swf::Result<swf::DefineShape> svg_file_to_shape(const std::string& path, const SvgShapeOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path + ": cannot be read", 0};
  std::stringstream text;
  text << in.rdbuf();
  return svg_to_shape(text.str(), options, path);
}

}  // namespace velmora::movie
