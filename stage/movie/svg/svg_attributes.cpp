#include "stage/movie/svg/svg_attributes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <set>
#include <vector>

namespace velmora::movie::svg {

[[noreturn]] void Fail(const pugi::xml_node& node, std::string_view attribute,
                       const std::string& message) {
  std::string what = "<" + std::string(node.name()) + ">";
  if (!attribute.empty()) what += " " + std::string(attribute);
  throw Failure{what + ": " + message, node.offset_debug()};
}

// ---------------------------------------------------------------------------- numbers

double ParseNumber(const pugi::xml_node& node, const char* name, std::string_view text) {
  Scanner in(text);
  auto v = in.Number();
  in.SkipSpaces();
  std::string_view rest = in.Rest();
  if (v && rest == "px") return *v;
  if (!v || !rest.empty()) Fail(node, name, "\"" + std::string(text) + "\" is not a number");
  return *v;
}

std::optional<double> NumberAttr(const pugi::xml_node& node, const char* name) {
  auto a = node.attribute(name);
  if (!a) return std::nullopt;
  return ParseNumber(node, name, a.value());
}

double NumberAttr(const pugi::xml_node& node, const char* name, double fallback) {
  return NumberAttr(node, name).value_or(fallback);
}

double OpacityAttr(const pugi::xml_node& node, const char* name, double fallback) {
  auto a = node.attribute(name);
  if (!a) return fallback;
  std::string_view text = a.value();
  double v = 0;
  if (!text.empty() && text.back() == '%')
    v = ParseNumber(node, name, text.substr(0, text.size() - 1)) / 100.0;
  else v = ParseNumber(node, name, text);
  return std::clamp(v, 0.0, 1.0);
}

// ---------------------------------------------------------------------------- transforms

Affine ParseTransform(const pugi::xml_node& node, const char* name) {
  std::string_view text = node.attribute(name).value();
  Affine m;
  Scanner in(text);
  while (!in.Done()) {
    std::string word;
    while (std::isalpha(static_cast<unsigned char>(in.Peek()))) {
      word += in.Peek();
      in.Advance();
    }
    in.SkipSpaces();
    if (word.empty() || in.Peek() != '(')
      Fail(node, name, "cannot read \"" + std::string(text) + "\"");
    in.Advance();
    std::vector<double> v;
    while (in.AtNumber()) {
      auto x = in.Number();
      if (!x) Fail(node, name, "cannot read \"" + std::string(text) + "\"");
      v.push_back(*x);
    }
    in.SkipSeparators();
    if (in.Peek() != ')') Fail(node, name, "cannot read \"" + std::string(text) + "\"");
    in.Advance();
    auto count = [&](std::size_t lo, std::size_t hi) {
      if (v.size() < lo || v.size() > hi)
        Fail(node, name,
             word + "() takes " + std::to_string(lo) +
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
      if (v.size() == 3) t = Affine{1, 0, 0, 1, v[1], v[2]} * t * Affine{1, 0, 0, 1, -v[1], -v[2]};
    } else if (word == "skewX") {
      count(1, 1);
      t = {1, 0, std::tan(v[0] * std::numbers::pi / 180.0), 1, 0, 0};
    } else if (word == "skewY") {
      count(1, 1);
      t = {1, std::tan(v[0] * std::numbers::pi / 180.0), 0, 1, 0, 0};
    } else {
      Fail(node, name, word + "() is not supported");
    }
    m = m * t;
  }
  return m;
}

// ---------------------------------------------------------------------------- colours

namespace {

std::optional<Colour> NamedColour(std::string_view name) {
  static const std::map<std::string_view, uint32_t> kNames = {
      {"black", 0x000000},   {"white", 0xFFFFFF},   {"red", 0xFF0000},   {"lime", 0x00FF00},
      {"blue", 0x0000FF},    {"yellow", 0xFFFF00},  {"cyan", 0x00FFFF},  {"aqua", 0x00FFFF},
      {"magenta", 0xFF00FF}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080},  {"grey", 0x808080},
      {"silver", 0xC0C0C0},  {"maroon", 0x800000},  {"olive", 0x808000}, {"green", 0x008000},
      {"purple", 0x800080},  {"teal", 0x008080},    {"navy", 0x000080},  {"orange", 0xFFA500},
      {"brown", 0xA52A2A}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return std::nullopt;
  return Colour{double((it->second >> 16) & 0xFF), double((it->second >> 8) & 0xFF),
                double(it->second & 0xFF)};
}

}  // namespace

Colour ParseColour(const pugi::xml_node& node, const char* name, std::string_view text) {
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
  if (auto c = NamedColour(text)) return *c;
  Fail(node, name, "\"" + std::string(text) + "\" is not a supported colour");
}

// ---------------------------------------------------------------------------- paint state

namespace {

Paint ParsePaint(const pugi::xml_node& node, const char* name) {
  std::string_view text = node.attribute(name).value();
  Paint p;
  p.source = node;
  if (text == "none") return p;
  if (text.starts_with("url(#") && text.ends_with(")")) {
    p.kind = Paint::Kind::kGradient;
    p.gradient_id = std::string(text.substr(5, text.size() - 6));
    return p;
  }
  p.kind = Paint::Kind::kColour;
  p.colour = ParseColour(node, name, text);
  return p;
}

}  // namespace

void ApplyPresentation(const pugi::xml_node& node, Style& s) {
  if (node.attribute("fill")) s.fill = ParsePaint(node, "fill");
  if (node.attribute("stroke")) s.stroke = ParsePaint(node, "stroke");
  s.fill_opacity = OpacityAttr(node, "fill-opacity", s.fill_opacity);
  s.stroke_opacity = OpacityAttr(node, "stroke-opacity", s.stroke_opacity);
  s.opacity *= OpacityAttr(node, "opacity", 1.0);
  if (auto w = NumberAttr(node, "stroke-width")) {
    if (*w < 0) Fail(node, "stroke-width", "is negative");
    s.stroke_width = *w;
  }
  if (auto a = node.attribute("fill-rule")) {
    std::string_view v = a.value();
    if (v != "evenodd" && v != "nonzero") Fail(node, "fill-rule", "must be evenodd or nonzero");
    s.evenodd = v == "evenodd";
  }
  // Shape lines always have round joins and ends; anything else cannot be drawn.
  if (auto a = node.attribute("stroke-linejoin"); a && std::string_view(a.value()) != "round")
    Fail(node, "stroke-linejoin", "only round joins can be drawn");
  if (auto a = node.attribute("stroke-linecap"); a && std::string_view(a.value()) != "round")
    Fail(node, "stroke-linecap", "only round ends can be drawn");
}

// ---------------------------------------------------------------------------- the subset

namespace {

const std::set<std::string_view> kPresentation = {
    "id",           "fill",           "fill-opacity",    "fill-rule",      "stroke",
    "stroke-width", "stroke-opacity", "stroke-linejoin", "stroke-linecap", "opacity",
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
     {"id", "cx", "cy", "r", "fx", "fy", "gradientUnits", "gradientTransform", "spreadMethod",
      "xlink:href", "href"}},
    {"stop", {"offset", "stop-color", "stop-opacity"}},
};

bool IsPainted(std::string_view tag) {
  return tag == "svg" || tag == "g" || tag == "path" || tag == "rect" || tag == "circle" ||
         tag == "ellipse" || tag == "polygon" || tag == "polyline";
}

}  // namespace

void CheckAttributes(const pugi::xml_node& node) {
  std::string_view tag = node.name();
  auto it = kElementAttributes.find(tag);
  if (it == kElementAttributes.end()) Fail(node, "", "this element is not supported");
  for (auto a : node.attributes()) {
    std::string_view n = a.name();
    if (it->second.count(n) || (IsPainted(tag) && kPresentation.count(n))) continue;
    if (tag == "svg" && n.starts_with("xmlns")) continue;
    Fail(node, n, "this attribute is not supported");
  }
}

}  // namespace velmora::movie::svg
