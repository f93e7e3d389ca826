#include "stage/movie/svg/svg_font.h"

#include <pugixml.hpp>

#include <charconv>
#include <fstream>
#include <sstream>

#include "stage/movie/svg/svg_shape.h"

namespace velmora::movie {
namespace {

using swf::Error;

// A glyph's outline is far smaller on the stage than its em square: a tenth of a unit is
// well below anything visible.
constexpr double kGlyphTolerance = 0.1;

bool ParseInt(std::string_view text, int base, long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
  return ec == std::errc{} && ptr == end && !text.empty();
}

// The glyph's shape: the converter's records with their one fill as the glyph's fill and
// no line, on the font's units (placed at 20 so that a unit stays a unit, not 20 twips).
swf::Result<swf::Glyph> ConvertGlyph(const pugi::xml_node& group, const std::string& where) {
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (const auto& child : group.children()) child.print(svg, "", pugi::format_raw);
  svg << "</svg>";
  SvgShapeOptions options;
  options.placement = Affine{swf::kTwipsPerPixel, 0, 0, swf::kTwipsPerPixel, 0, 0};
  options.tolerance = kGlyphTolerance;
  auto shape = SvgToShape(svg.str(), options, where);
  if (!shape.ok()) return shape.error();
  if (shape->shape.styles.fills.size() != 1 || !shape->shape.styles.lines.empty()) {
    return Error{where + ": a glyph is one plain fill, without strokes", 0};
  }
  swf::Glyph glyph;
  for (auto record : shape->shape.records) {
    if (auto* change = std::get_if<swf::StyleChange>(&record)) {
      if (change->new_styles) return Error{where + ": a glyph cannot be stacked in layers", 0};
      change->line_style.reset();
    }
    glyph.shape.records.push_back(record);
  }
  glyph.bounds = shape->bounds;
  return glyph;
}

}  // namespace

swf::Result<SvgFont> SvgToFont(std::string_view svg_text, std::string_view name) {
  const std::string file(name);
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(svg_text.data(), svg_text.size());
  if (!parsed) {
    return Error{file + ": not well-formed XML: " + parsed.description(),
                 static_cast<std::size_t>(parsed.offset)};
  }
  const auto root = doc.document_element();
  SvgFont font;
  long ascent = 0, descent = 0;
  if (std::string_view(root.name()) != "svg" ||
      !ParseInt(root.attribute("data-ascent").value(), 10, ascent) ||
      !ParseInt(root.attribute("data-descent").value(), 10, descent) || ascent < 0 ||
      ascent > 32767 || descent < 0 || descent > 32767) {
    return Error{file + ": the root must be <svg> with data-ascent and data-descent in font units",
                 0};
  }
  font.ascent = static_cast<int16_t>(ascent);
  font.descent = static_cast<int16_t>(descent);
  for (const auto& group : root.children("g")) {
    const std::string where = file + " at byte " + std::to_string(group.offset_debug());
    long code = 0, advance = 0;
    if (!ParseInt(group.attribute("data-code").value(), 16, code) || code <= 0 || code > 0xFFFF ||
        !ParseInt(group.attribute("data-advance").value(), 10, advance) || advance < -32768 ||
        advance > 32767) {
      return Error{where + ": a glyph needs data-code (hex, up to FFFF) and data-advance", 0};
    }
    if (!font.glyphs.empty() && code <= font.glyphs.back().code) {
      return Error{where + ": glyph codes must ascend", 0};
    }
    auto glyph = ConvertGlyph(group, where);
    if (!glyph.ok()) return glyph.error();
    glyph->code = static_cast<uint16_t>(code);
    glyph->advance = static_cast<int16_t>(advance);
    font.glyphs.push_back(std::move(*glyph));
  }
  if (font.glyphs.empty()) return Error{file + ": no glyphs", 0};
  return font;
}

swf::Result<SvgFont> SvgFileToFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path + ": cannot be read", 0};
  std::stringstream text;
  text << in.rdbuf();
  return SvgToFont(text.str(), path);
}

}  // namespace velmora::movie
