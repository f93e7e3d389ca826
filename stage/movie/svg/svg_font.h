#pragma once
// The glyphs of an embedded font from an SVG made for them (one per font record): the root
// carries data-ascent and data-descent, each glyph is a <g> with data-code (its character
// code, hex) and data-advance, holding paths of the glyph on a 1024-unit em square, y down
// from the baseline, origin at the pen. A group's transform only lays the glyphs out for a
// viewer and is not applied. Glyphs must come in ascending code order, as a font record
// stores them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::movie {

struct SvgFont {
  std::vector<swf::Glyph> glyphs;  // shapes, codes, advances and bounds, in font units
  int16_t ascent = 0;
  int16_t descent = 0;
};

swf::Result<SvgFont> SvgToFont(std::string_view svg_text, std::string_view name = "svg");
swf::Result<SvgFont> SvgFileToFont(const std::string& path);

}  // namespace velmora::movie
