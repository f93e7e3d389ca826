// Writes the loading overlay's drawing: the opaque black sheet and the white caption
// "加载中..." with its three characters taken as outlines from a real font through
// FreeType, fitted to the caption's box, and three round dots.
//   make_caption <font file> <family name> <out.svg>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "outlines.h"

namespace {

// Where the caption goes, in stage pixels.
constexpr double kCaptionX0 = 69.4, kCaptionX1 = 345.9, kCaptionY0 = 155.4, kCaptionY1 = 244.7;
constexpr double kDotDiameter = 19.4, kDotBottom = 235.5;
constexpr double kDotX0[] = {365.3, 413.3, 461.3};
constexpr char32_t kCharacters[] = {U'加', U'载', U'中'};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FONT_FILE FAMILY OUT.svg\n", argv[0]);
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  FT_Face face = outlines::OpenFace(library, argv[1], argv[2]);
  if (face == nullptr) {
    std::fprintf(stderr, "make_caption: no face of family %s in %s\n", argv[2], argv[1]);
    return 1;
  }

  std::vector<outlines::Glyph> glyphs;
  for (char32_t c : kCharacters) {
    outlines::Glyph g;
    if (!outlines::Load(face, c, g)) return 1;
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

  std::string path;
  double left = kCaptionX0;
  for (const auto& g : glyphs) {
    path += outlines::PathData(g, scale, left - double(g.box.xMin) * scale,
                               kCaptionY0 + double(top) * scale);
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
      << path << "\"/>\n";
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
