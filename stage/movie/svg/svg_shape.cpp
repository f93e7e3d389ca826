#include "stage/movie/svg/svg_shape.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "stage/movie/svg/fill_rule.h"
#include "stage/movie/svg/layers.h"
#include "stage/movie/svg/svg_attributes.h"
#include "stage/movie/svg/svg_contours.h"

namespace velmora::movie {

namespace {

using namespace svg;
using swf::Error;

constexpr double kSquare = 16384.0;  // half the side of the gradient square, in twips
constexpr double kTwips = swf::kTwipsPerPixel;

// ---------------------------------------------------------------------------- the walk

uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

swf::Rgba Rgba(const Colour& c, double alpha) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(alpha * 255.0)};
}

int32_t Fixed16(double v, const pugi::xml_node& node) {
  double f = std::round(v * swf::kFixed16One);
  if (std::abs(f) > 2147483647.0) Fail(node, "gradientTransform", "the gradient is too large");
  return static_cast<int32_t>(f);
}

class Converter {
 public:
  Converter(const SvgShapeOptions& options, pugi::xml_node root)
      : options_(options),
        to_shape_(Affine{kTwips, 0, 0, kTwips, 0, 0} * options.placement.inverse()) {
    for (auto n : root.select_nodes("//*[@id]")) ids_[n.node().attribute("id").value()] = n.node();
  }

  void Walk(const pugi::xml_node& node, const Affine& parent_ctm, const Style& parent) {
    CheckAttributes(node);
    std::string_view tag = node.name();
    if (tag == "linearGradient" || tag == "radialGradient") {
      for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        CheckAttributes(child);
        if (std::string_view(child.name()) != "stop")
          Fail(child, "", "only <stop> may stand in a gradient");
      }
      return;
    }
    if (tag == "stop") Fail(node, "", "a <stop> belongs in a gradient");
    Style style = parent;
    Affine ctm = parent_ctm;
    if (tag != "defs") {
      ApplyPresentation(node, style);
      if (node.attribute("transform")) ctm = ctm * ParseTransform(node, "transform");
    }
    if (tag == "svg" || tag == "g" || tag == "defs") {
      for (auto child : node.children()) {
        if (child.type() == pugi::node_pcdata &&
            std::string_view(child.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
          Fail(node, "", "text is not supported");
        if (child.type() != pugi::node_element) continue;
        std::string_view name = child.name();
        if (name == "title" || name == "desc" || name == "metadata") continue;
        if (tag == "defs" && name != "linearGradient" && name != "radialGradient")
          Fail(child, "", "only gradients may stand in <defs> (nothing here draws them)");
        Walk(child, ctm, style);
      }
      return;
    }
    PaintElement(node, ctm, style);
  }

  std::vector<PaintItem> Take() { return std::move(items_); }

 private:
  void PaintElement(const pugi::xml_node& node, const Affine& ctm, const Style& style) {
    auto contours = ElementContours(node, ctm, options_.tolerance);
    if (contours.empty()) return;
    PaintItem item;
    bool filled = style.fill.kind != Paint::Kind::kNone;
    bool stroked = style.stroke.kind != Paint::Kind::kNone && style.stroke_width > 0;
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
      const FillRule rule = style.evenodd ? FillRule::kEvenOdd : FillRule::kNonZero;
      auto grouped = FillGroups(std::move(area), rule, IsOpaque(*item.fill));
      if (!grouped.ok())
        Fail(node, "fill-rule",
             grouped.error().what +
                 " cannot be drawn as a shape fill; use "
                 "fill-rule=\"evenodd\" or separate paths");
      groups = std::move(*grouped);
      // All groups but the last go in as fills of their own, below the last and its line.
      for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        PaintItem part;
        part.fill = item.fill;
        part.fill_contours = Map(groups[i]);
        items_.push_back(std::move(part));
      }
      item.fill_contours = Map(groups.back());
    }
    if (stroked) {
      if (style.stroke.kind == Paint::Kind::kGradient)
        Fail(style.stroke.source, "stroke", "gradient strokes are not supported");
      double width = style.stroke_width * std::sqrt(std::abs((to_shape_ * ctm).determinant()));
      if (width > 65535) Fail(node, "stroke-width", "is too wide");
      // A width of 0 would be a hairline, drawn a pixel wide at any scale.
      item.line = swf::LineStyle{static_cast<uint16_t>(std::max(1L, std::lround(width))),
                                 Rgba(style.stroke.colour, style.stroke_opacity * style.opacity)};
      bool same = filled && groups.size() == 1 &&
                  std::all_of(contours.begin(), contours.end(),
                              [](const Contour& c) { return c.closed; }) &&
                  item.fill_contours.size() == contours.size();
      if (!same) item.stroke_contours = Map(contours);
    }
    if (item.fill || item.line) items_.push_back(std::move(item));
  }

  std::vector<Contour> Map(const std::vector<Contour>& contours) const {
    std::vector<Contour> out;
    for (const auto& c : contours) {
      Contour m{to_shape_.Apply(c.start), {}, c.closed};
      for (const auto& s : c.segments)
        m.segments.push_back({s.curved, to_shape_.Apply(s.control), to_shape_.Apply(s.to)});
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
    if (!v.starts_with("#")) Fail(g, "xlink:href", "must refer to a gradient by #id");
    auto it = ids_.find(std::string(v.substr(1)));
    if (it == ids_.end() || (std::string_view(it->second.name()) != "linearGradient" &&
                             std::string_view(it->second.name()) != "radialGradient"))
      Fail(g, "xlink:href", "refers to no gradient");
    return it->second;
  }

  swf::FillStyle fill_style(const pugi::xml_node& node, const Affine& ctm, const Style& style,
                            const std::vector<Contour>& contours) {
    double alpha = style.fill_opacity * style.opacity;
    if (style.fill.kind == Paint::Kind::kColour)
      return swf::SolidFill{Rgba(style.fill.colour, alpha)};
    auto it = ids_.find(style.fill.gradient_id);
    if (it == ids_.end() || (std::string_view(it->second.name()) != "linearGradient" &&
                             std::string_view(it->second.name()) != "radialGradient"))
      Fail(style.fill.source, "fill", "url(#" + style.fill.gradient_id + ") refers to no gradient");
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
        o = ParseNumber(s, "offset", off.substr(0, off.size() - 1)) / 100.0;
      else o = NumberAttr(s, "offset", 0.0);
      o = std::clamp(std::max(o, last), 0.0, 1.0);
      last = o;
      Colour c = s.attribute("stop-color")
                     ? ParseColour(s, "stop-color", s.attribute("stop-color").value())
                     : Colour{};
      gradient.stops.push_back(
          {ToByte(o * 255.0), Rgba(c, OpacityAttr(s, "stop-opacity", 1.0) * alpha)});
    }
    if (gradient.stops.empty()) Fail(g, "", "a gradient needs at least one <stop>");
    if (gradient.stops.size() > 15) Fail(g, "", "a shape gradient holds at most 15 stops");
    if (gradient.stops.size() == 1) return swf::SolidFill{gradient.stops[0].color};

    std::string_view spread = gradient_attr(g, "spreadMethod").value();
    if (spread.empty() || spread == "pad") gradient.spread_mode = 0;
    else if (spread == "reflect") gradient.spread_mode = 1;
    else if (spread == "repeat") gradient.spread_mode = 2;
    else Fail(g, "spreadMethod", "must be pad, reflect or repeat");

    std::string_view units = gradient_attr(g, "gradientUnits").value();
    bool bbox_units = units.empty() || units == "objectBoundingBox";
    if (!bbox_units && units != "userSpaceOnUse")
      Fail(g, "gradientUnits", "must be userSpaceOnUse or objectBoundingBox");
    auto coord = [&](const char* name, std::optional<double> fallback) {
      auto a = gradient_attr(g, name);
      if (!a) {
        if (!fallback || !bbox_units) Fail(g, name, "must be given in user space units");
        return *fallback;
      }
      std::string_view v = a.value();
      if (!v.empty() && v.back() == '%') {
        if (!bbox_units) Fail(g, name, "percentages need objectBoundingBox units");
        return ParseNumber(g, name, v.substr(0, v.size() - 1)) / 100.0;
      }
      return ParseNumber(g, name, v);
    };

    Affine units_matrix;
    if (bbox_units) {
      Extent b = ContoursBox(contours, ctm.inverse());
      if (b.x1 - b.x0 <= 0 || b.y1 - b.y0 <= 0)
        Fail(node, "fill", "a bounding-box gradient on a shape without area");
      units_matrix = {b.x1 - b.x0, 0, 0, b.y1 - b.y0, b.x0, b.y0};
    }
    Affine gradient_transform;
    pugi::xml_attribute gt = gradient_attr(g, "gradientTransform");
    if (gt)
      gradient_transform =
          ParseTransform(gradient_owner(g, "gradientTransform"), "gradientTransform");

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
          Fail(g, "fx", "a focal point off the centre is not supported");
      }
      double r = coord("r", 0.5);
      if (r <= 0) return swf::SolidFill{gradient.stops.back().color};
      square = {r / kSquare, 0, 0, r / kSquare, coord("cx", 0.5), coord("cy", 0.5)};
    }
    Affine m = to_shape_ * ctm * units_matrix * gradient_transform * square;
    if (std::abs(m.determinant()) < 1e-12) return swf::SolidFill{gradient.stops.back().color};
    swf::GradientFill fill;
    fill.kind = linear ? swf::GradientFill::Kind::kLinear : swf::GradientFill::Kind::kRadial;
    fill.gradient = std::move(gradient);
    fill.matrix.scale_x = Fixed16(m.a, g);
    fill.matrix.rotate_skew0 = Fixed16(m.b, g);
    fill.matrix.rotate_skew1 = Fixed16(m.c, g);
    fill.matrix.scale_y = Fixed16(m.d, g);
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

swf::Result<swf::DefineShape> SvgToShape(std::string_view svg_text, const SvgShapeOptions& options,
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
    return Error{where("the document element must be <svg>"),
                 static_cast<std::size_t>(root.offset_debug())};
  try {
    Converter converter(options, root);
    Style style;
    converter.Walk(root, Affine{}, style);
    StackedShape stacked = StackItems(converter.Take());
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

swf::Result<swf::DefineShape> SvgFileToShape(const std::string& path,
                                             const SvgShapeOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path + ": cannot be read", 0};
  std::stringstream text;
  text << in.rdbuf();
  return SvgToShape(text.str(), options, path);
}

}  // namespace velmora::movie
