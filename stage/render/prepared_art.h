#pragma once
// The renderer's prepared art: what each character kind becomes once it is made ready
// to draw (renderer-internal).

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "stage/render/character.h"
#include "stage/render/path.h"
#include "stage/swf/shape.h"
#include "stage/swf/shape_geometry.h"

namespace velmora::render {

// A decoded bitmap as a premultiplied ARGB32 surface.
struct BitmapArt {
  std::shared_ptr<cairo_surface_t> surface;
  int width = 0;
  int height = 0;
};

// One fill or stroke of a layer with its style; the styles are kept as the tag stores
// them so that morph shapes can share the drawing code after blending.
struct FillPart {
  CairoPath path;
  swf::FillStyle style;
  // Gradient pattern for an untransformed colour, made on first use.
  mutable std::shared_ptr<cairo_pattern_t> pattern;
};
struct StrokePart {
  CairoPath path;
  swf::LineStyle style;
};
struct ArtLayer {
  std::vector<FillPart> fills;
  std::vector<StrokePart> strokes;
};

// Shape geometry ready to draw: layers bottom to top, the bitmaps its fills use, and its
// bounds in character twips (strokes included).
struct ShapeArt {
  std::vector<ArtLayer> layers;
  std::vector<std::pair<uint16_t, BitmapArt>> bitmaps;
  swf::Bounds bounds;
};

struct MorphArt {
  swf::DefineMorphShape tag;
  std::vector<std::pair<uint16_t, BitmapArt>> bitmaps;
  swf::Bounds bounds;  // both ends
  // The last blend drawn: morphs are usually shown at one ratio for many frames.
  mutable std::optional<uint16_t> cached_ratio;
  mutable ShapeArt cached;
};

struct GlyphArt {
  CairoPath path;  // em-square units of the font
  uint16_t code = 0;
  double advance = 0;  // em units
};
struct FontArt {
  std::string name;
  double em = 1024;            // units to the em: 1024, or 20480 for DefineFont3
  double ascent = 0.8 * 1024;  // em units above the baseline: the font's, else 0.8 em
  bool bold = false;
  bool italic = false;
  std::vector<GlyphArt> glyphs;
  const GlyphArt* glyph_for_code(uint16_t code) const;
};

// A run of glyphs of one font, height and colour, placed in the text's own space.
struct GlyphPlacement {
  const GlyphArt* glyph = nullptr;
  double x = 0;
  double y = 0;
};
struct TextRun {
  double scale = 1;  // text twips per em unit
  swf::Rgba color;
  std::vector<GlyphPlacement> glyphs;
};
struct TextArt {
  swf::Matrix matrix;
  std::vector<TextRun> runs;
  swf::Bounds bounds;
};

struct EditTextArt {
  swf::DefineEditText tag;
  const FontArt* font = nullptr;  // with use_outlines and an embedded font
  std::string font_families;      // what pango is asked for: the device font's name, or a list
  swf::Bounds bounds;
};

struct CharacterArt {
  uint16_t id = 0;
  std::string problem;
  using Value =
      std::variant<std::monostate, ShapeArt, MorphArt, BitmapArt, FontArt, TextArt, EditTextArt>;
  Value value;
};

// Builds the cached paths of shape records with the given initial styles.
ShapeArt BuildShapeArt(const swf::ShapeStyles& styles, const std::vector<swf::ShapeRecord>& records,
                       const CharacterLibrary* library, std::string& problem);

}  // namespace velmora::render
