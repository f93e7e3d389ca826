// Writes the loading overlay's drawing: the opaque black sheet and the white caption
// "加载中..." with its three characters taken as outlines from a real font through
// FreeType, fitted to the caption's box, and three round dots.
//   make_caption <font file> <family name> <out.svg>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where the caption goes, in stage pixels.
constexpr double kCaptionX0 = 69.4, kCaptionX1 = 345.9, kCaptionY0 = 155.4, kCaptionY1 = 244.7;
constexpr double kDotDiameter = 19.4, kDotBottom = 235.5;
constexpr double kDotX0[] = {365.3, 413.3, 461.3};
constexpr char32_t kCharacters[] = {U'加', U'载', U'中'};

// One glyph's outline as SVG path commands in font units (y up), and its ink box.
struct Glyph {
  std::vector<std::pair<char, std::vector<double>>> commands;
  FT_BBox box{};
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* g = static_cast<Glyph*>(user);
  if (!g->commands.empty()) g->commands.push_back({'Z', {}});
  g->commands.push_back({'M', {double(to->x), double(to->y)}});
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back({'L', {double(to->x), double(to->y)}});
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back(
      {'Q', {double(c->x), double(c->y), double(to->x), double(to->y)}});
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<Glyph*>(user)->commands.push_back(
      {'C', {double(c1->x), double(c1->y), double(c2->x), double(c2->y), double(to->x), double(to->y)}});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FONT_FILE FAMILY OUT.svg\n", argv[0]);
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  // A collection holds several faces: take the one of the family asked for.
  FT_Face face = nullptr;
  for (FT_Long index = 0;; ++index) {
    FT_Face candidate;
    if (FT_New_Face(library, argv[1], index, &candidate) != 0) break;
    if (candidate->family_name != nullptr && std::string(candidate->family_name) == argv[2]) {
      face = candidate;
      break;
    }
    const FT_Long faces = candidate->num_faces;
    FT_Done_Face(candidate);
    if (index + 1 >= faces) break;
  }
  if (face == nullptr) {
    std::fprintf(stderr, "make_caption: no face of family %s in %s\n", argv[2], argv[1]);
    return 1;
  }

  std::vector<Glyph> glyphs;
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (char32_t c : kCharacters) {
    if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      std::fprintf(stderr, "make_caption: no outline for U+%04X\n", unsigned(c));
      return 1;
    }
    Glyph g;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &g);
    g.commands.push_back({'Z', {}});
    FT_Outline_Get_BBox(&face->glyph->outline, &g.box);
    glyphs.push_back(std::move(g));
  }

  // One scale for all three, from the tallest ink; the room left across is shared out
  // evenly between the characters, so the ink fills the box exactly.
  FT_Pos top = glyphs[0].box.yMax, bottom = glyphs[0].box.yMin;
  double inked = 0;
  for (const auto& g : glyphs) {
    top = std::max(top, g.box.yMax);
    bottom = std::min(bottom, g.box.yMin);
  }
  const double scale = (kCaptionY1 - kCaptionY0) / double(top - bottom);
  for (const auto& g : glyphs) inked += double(g.box.xMax - g.box.xMin) * scale;
  const double gap = (kCaptionX1 - kCaptionX0 - inked) / double(glyphs.size() - 1);

  std::ostringstream path;
  path.setf(std::ios::fixed);
  path.precision(2);
  double left = kCaptionX0;
  for (const auto& g : glyphs) {
    for (const auto& [op, v] : g.commands) {
      path << op;
      for (std::size_t i = 0; i < v.size(); i += 2) {
        path << ' ' << left + (v[i] - double(g.box.xMin)) * scale << ' '
             << kCaptionY0 + (double(top) - v[i + 1]) * scale;
      }
      path << (op == 'Z' ? "\n" : " ");
    }
    left += double(g.box.xMax - g.box.xMin) * scale + gap;
  }

  std::ofstream out(argv[3], std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- The loading overlay: an opaque black sheet larger than the stage with a 1 px black\n"
         "     edge, and the caption \"加载中...\" in white: three characters of "
      << face->family_name << " " << face->style_name
      << "\n     (SIL Open Font License) as outlines, and three dots. Made by\n"
         "     tools/loading-caption/make; do not edit by hand. Drawn in stage pixels. -->\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"729\" height=\"423\" viewBox=\"-48 -7 729 423\">\n"
         "  <rect x=\"-47.5\" y=\"-6.5\" width=\"728\" height=\"422\" fill=\"#000000\" stroke=\"#000000\" stroke-width=\"1\"/>\n"
         "  <path fill=\"#FFFFFF\" d=\""
      << path.str() << "\"/>\n";
  out.precision(6);
  for (double x0 : kDotX0) {
    out << "  <circle cx=\"" << x0 + kDotDiameter / 2 << "\" cy=\"" << kDotBottom - kDotDiameter / 2
        << "\" r=\"" << kDotDiameter / 2 << "\" fill=\"#FFFFFF\"/>\n";
  }
  out << "</svg>\n";
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return out ? 0 : 1;
}
