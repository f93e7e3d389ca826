// Glyph outlines from a font file through FreeType, in font units (y up), and their
// placing as SVG path data in stage pixels (y down). Shared by the loading screen's tools.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace outlines {

// One glyph's outline as SVG path commands, its ink box and its advance, in font units.
struct Glyph {
  std::vector<std::pair<char, std::vector<double>>> commands;
  FT_BBox box{};
  double advance = 0;
};

namespace detail {
inline int MoveTo(const FT_Vector* to, void* user) {
  auto* g = static_cast<Glyph*>(user);
  if (!g->commands.empty()) g->commands.push_back({'Z', {}});
  g->commands.push_back({'M', {double(to->x), double(to->y)}});
  return 0;
}
inline int LineTo(const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back({'L', {double(to->x), double(to->y)}});
  return 0;
}
inline int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back(
      {'Q', {double(c->x), double(c->y), double(to->x), double(to->y)}});
  return 0;
}
inline int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back(
      {'C',
       {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)}});
  return 0;
}
}  // namespace detail

// The face of `family` in a font file; a collection holds several faces. Null if none.
inline FT_Face OpenFace(FT_Library library, const char* file, const std::string& family) {
  for (FT_Long index = 0;; ++index) {
    FT_Face candidate;
    if (FT_New_Face(library, file, index, &candidate) != 0) return nullptr;
    if (candidate->family_name != nullptr && family == candidate->family_name) return candidate;
    const FT_Long faces = candidate->num_faces;
    FT_Done_Face(candidate);
    if (index + 1 >= faces) return nullptr;
  }
}

// The outline of character `c`; false (with a message) when the face has none.
inline bool Load(FT_Face face, char32_t c, Glyph& g) {
  if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    std::fprintf(stderr, "no outline for U+%04X in %s\n", unsigned(c), face->family_name);
    return false;
  }
  g = Glyph{};
  const FT_Outline_Funcs funcs{
      detail::MoveTo, detail::LineTo, detail::ConicTo, detail::CubicTo, 0, 0};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &g);
  if (!g.commands.empty()) g.commands.push_back({'Z', {}});
  FT_Outline_Get_BBox(&face->glyph->outline, &g.box);
  g.advance = double(face->glyph->advance.x);
  return true;
}

// Path data for the glyph scaled by `scale` (pixels to a font unit) with its origin at
// (x, y): font y up becomes stage y down. One closed subpath to a line.
inline std::string PathData(const Glyph& g, double scale, double x, double y) {
  std::ostringstream path;
  path.setf(std::ios::fixed);
  path.precision(2);
  for (const auto& [op, v] : g.commands) {
    path << op;
    for (std::size_t i = 0; i < v.size(); i += 2)
      path << ' ' << x + v[i] * scale << ' ' << y - v[i + 1] * scale;
    path << (op == 'Z' ? "\n" : " ");
  }
  return path.str();
}

}  // namespace outlines
