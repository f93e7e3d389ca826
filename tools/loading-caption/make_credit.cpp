// Writes the loading screen's lettering, all of it outlines of real fonts through FreeType:
//   credit.svg        the credit drawing: the logo "Velmora" in red with a grey shadow
//                     between grey rules, a grey tagline beside the caption's place, and the
//                     six-line contact block in black below the progress bar;
//   foot.svg          the signature "维尔莫拉" in brown, fitted to the foot artwork's box;
//   caption_font.svg  the six glyphs of the credit caption "维尔莫拉钢琴" for the movie's
//                     "宋体" font record, on a 1024-unit em square, in ascending code order.
//   make_credit <out dir> <serif bold> <serif> <sans> <kai>   (each: FILE FAMILY)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "outlines.h"

#include FT_TRUETYPE_TABLES_H

namespace {

// The credit drawing's box on the stage, and what stands in it that is not drawn here.
constexpr double kCreditX0 = 94.0, kCreditX1 = 462.9, kCreditY0 = 59.2, kCreditY1 = 316.5;
constexpr double kCentre = (kCreditX0 + kCreditX1) / 2;
constexpr double kCaptionX = 168.7, kCaptionBaseline = 127.4, kCaptionEm = 32 * 0.4698;
constexpr int kCaptionCharacters = 6;
// The link area lies over the web address line.
constexpr double kLinkX0 = 135.2, kLinkX1 = 224.0, kLinkY0 = 260.6, kLinkY1 = 270.7;
constexpr double kFootX0 = 236.7, kFootX1 = 313.4, kFootY0 = 341.8, kFootY1 = 359.6;

constexpr double kLogoHeight = 36;  // ink of "Velmora", top to bottom
constexpr double kShadow = 2.2;     // the grey copy's offset, right and down
constexpr double kRuleGap = 16;     // from the red ink to the diamond at the rule's end
constexpr double kRuleThickness = 1.6;
constexpr double kDiamond = 3.2;   // half its diagonal
constexpr double kLabelGap = 3.6;  // from a label's ink to the value column

constexpr const char* kRed = "#FE0000";
constexpr const char* kGrey = "#BABABA";
constexpr const char* kBlack = "#000000";
constexpr const char* kBrown = "#663300";

constexpr std::u32string_view kCaption = U"维尔莫拉钢琴";
constexpr std::u32string_view kSignature = U"维尔莫拉";
constexpr std::u32string_view kAddress = U"https://example.org/";
struct ContactLine {
  std::u32string_view label, value;
};
constexpr ContactLine kContact[] = {
    {U"名称：", U"Velmora 键盘钢琴"},
    {U"版本：", U"0.1.0"},
    {U"制作：", U"维尔莫拉"},
    {U"网址：", kAddress},  // the fourth line: under the link area
    {U"邮箱：", U"hello@example.org"},
    {U"弹奏：", U"按 A–Z 键，一键一音"},
};
constexpr int kAddressLine = 3;

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  void Add(const Box& b) {
    x0 = std::min(x0, b.x0), x1 = std::max(x1, b.x1), y0 = std::min(y0, b.y0),
    y1 = std::max(y1, b.y1);
  }
};

// A run of text in one face and size, laid out from its origin (pen start, baseline).
struct Run {
  std::vector<outlines::Glyph> glyphs;
  std::vector<double> pen;  // each glyph's origin x, pixels from the run's
  double scale = 0;         // pixels to a font unit
  double advance = 0;       // pixels
  Box ink;                  // pixels from the origin, y down
};

bool Lay(FT_Face face, std::u32string_view text, double em, Run& run) {
  run = Run{};
  run.scale = em / double(face->units_per_EM);
  for (char32_t c : text) {
    outlines::Glyph g;
    if (!outlines::Load(face, c, g)) return false;
    if (!g.commands.empty()) {
      run.ink.Add({run.advance + double(g.box.xMin) * run.scale,
                   run.advance + double(g.box.xMax) * run.scale, -double(g.box.yMax) * run.scale,
                   -double(g.box.yMin) * run.scale});
    }
    run.pen.push_back(run.advance);
    run.advance += g.advance * run.scale;
    run.glyphs.push_back(std::move(g));
  }
  return true;
}

std::string PathOf(const Run& run, double x, double y) {
  std::string d;
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    d += outlines::PathData(run.glyphs[i], run.scale, x + run.pen[i], y);
  }
  return d;
}

Box Placed(const Run& run, double x, double y) {
  return {x + run.ink.x0, x + run.ink.x1, y + run.ink.y0, y + run.ink.y1};
}

std::string Fixed(double v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(2);
  s << v;
  return s.str();
}

// Drawing elements and the box they cover.
struct Drawing {
  std::ostringstream svg;
  Box box;

  void Text(const Run& run, double x, double y, const char* colour) {
    svg << "  <path fill=\"" << colour << "\" d=\"" << PathOf(run, x, y) << "\"/>\n";
    box.Add(Placed(run, x, y));
  }
  void Rect(double x0, double x1, double y0, double y1, const char* colour) {
    svg << "  <rect x=\"" << Fixed(x0) << "\" y=\"" << Fixed(y0) << "\" width=\"" << Fixed(x1 - x0)
        << "\" height=\"" << Fixed(y1 - y0) << "\" fill=\"" << colour << "\"/>\n";
    box.Add({x0, x1, y0, y1});
  }
  void Diamond(double cx, double cy, double r, const char* colour) {
    svg << "  <polygon fill=\"" << colour << "\" points=\"" << Fixed(cx - r) << ',' << Fixed(cy)
        << ' ' << Fixed(cx) << ',' << Fixed(cy - r) << ' ' << Fixed(cx + r) << ',' << Fixed(cy)
        << ' ' << Fixed(cx) << ',' << Fixed(cy + r) << "\"/>\n";
    box.Add({cx - r, cx + r, cy - r, cy + r});
  }
};

bool Write(const std::string& path, const std::string& comment, const std::string& root_attributes,
           const std::string& body) {
  std::ofstream out(path, std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- " << comment
      << "\n     Made by tools/loading-caption/make; do not edit by hand. -->\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      << root_attributes << ">\n"
      << body << "</svg>\n";
  return bool(out);
}

// Prints a box beside the one it should match; false if it is off by more than `slack`.
bool Report(const char* what, const Box& got, double x0, double x1, double y0, double y1,
            double slack) {
  std::printf("%-16s %7.2f-%7.2f x %7.2f-%7.2f  (box %.1f-%.1f x %.1f-%.1f)\n", what, got.x0,
              got.x1, got.y0, got.y1, x0, x1, y0, y1);
  const double worst = std::max(
      {std::abs(got.x0 - x0), std::abs(got.x1 - x1), std::abs(got.y0 - y0), std::abs(got.y1 - y1)});
  if (worst > slack) std::fprintf(stderr, "%s: off its box by %.2f px\n", what, worst);
  return worst <= slack;
}

// The credit drawing: logo, tagline and contact block.
bool MakeCredit(FT_Face logo_face, FT_Face sans, const std::string& out_path) {
  Drawing d;
  // The logo: "Velmora" in red on a grey shadow, its ink top on the box's top, centred.
  Run logo;
  if (!Lay(logo_face, U"Velmora", 100, logo)) return false;
  if (!Lay(logo_face, U"Velmora", 100 * kLogoHeight / (logo.ink.y1 - logo.ink.y0), logo))
    return false;
  const double logo_x = kCentre - (logo.ink.x0 + logo.ink.x1) / 2, logo_y = kCreditY0 - logo.ink.y0;
  d.Text(logo, logo_x + kShadow, logo_y + kShadow, kGrey);
  d.Text(logo, logo_x, logo_y, kRed);
  // Rules out to the box's sides at the height of the small letters' middle, each ending
  // in a red diamond by the word.
  const Box red = Placed(logo, logo_x, logo_y);
  const double rule_y = red.y0 + 0.62 * kLogoHeight;
  const double left_end = red.x0 - kRuleGap, right_end = red.x1 + kShadow + kRuleGap;
  d.Rect(kCreditX0, left_end, rule_y - kRuleThickness / 2, rule_y + kRuleThickness / 2, kGrey);
  d.Rect(right_end, kCreditX1, rule_y - kRuleThickness / 2, rule_y + kRuleThickness / 2, kGrey);
  d.Diamond(left_end, rule_y, kDiamond, kRed);
  d.Diamond(right_end, rule_y, kDiamond, kRed);

  // The tagline, after the caption on its baseline, so that the two are centred together.
  Run tagline;
  if (!Lay(sans, U"keyboard piano", kCaptionEm, tagline)) return false;
  const double caption_end = kCaptionX + kCaptionCharacters * kCaptionEm;
  const double tagline_x = 2 * kCentre - kCaptionX - tagline.ink.x1;
  if (tagline_x + tagline.ink.x0 < caption_end + 8) {
    std::fprintf(stderr, "the tagline runs into the caption\n");
    return false;
  }
  d.Text(tagline, tagline_x, kCaptionBaseline, kGrey);

  // The contact block: its size from the address filling the link area's width (it comes
  // out a little lower than the area is tall), its fourth line centred on the link area, its last
  // line's ink ending on the box's bottom.
  Run address;
  if (!Lay(sans, kAddress, 100, address)) return false;
  const double em = 100 * (kLinkX1 - kLinkX0) / (address.ink.x1 - address.ink.x0);
  if (!Lay(sans, kAddress, em, address)) return false;
  const double value_x = kLinkX0 - address.ink.x0;
  const double address_y = (kLinkY0 + kLinkY1) / 2 - (address.ink.y0 + address.ink.y1) / 2;
  Run last;
  if (!Lay(sans, std::u32string(kContact[5].label) + U" " + std::u32string(kContact[5].value), em,
           last)) {
    return false;
  }
  const double pitch = (kCreditY1 - last.ink.y1 - address_y) / (5 - kAddressLine);
  for (int i = 0; i < 6; ++i) {
    const double y = address_y + (i - kAddressLine) * pitch;
    Run label, value;
    if (!Lay(sans, kContact[i].label, em, label) || !Lay(sans, kContact[i].value, em, value))
      return false;
    d.Text(label, kLinkX0 - kLabelGap - label.ink.x1, y, kBlack);
    d.Text(value, value_x, y, kBlack);
    if (i == kAddressLine && !Report("web address", Placed(value, value_x, y), kLinkX0, kLinkX1,
                                     kLinkY0, kLinkY1, 0.5)) {
      return false;
    }
  }
  std::printf("contact block: %.2f px letters, lines %.2f px apart\n", em, pitch);
  if (!Report("credit drawing", d.box, kCreditX0, kCreditX1, kCreditY0, kCreditY1, 0.05))
    return false;
  return Write(
      out_path,
      "The loading screen's credit drawing, in stage pixels: the logo, the tagline beside\n"
      "     the caption (the caption itself is text: caption_font.svg) and the contact block.\n"
      "     Lettering: " +
          std::string(logo_face->family_name) + " " + logo_face->style_name + " and " +
          sans->family_name + " " + sans->style_name + " (SIL Open Font License).",
      "viewBox=\"0 0 550 400\"", d.svg.str());
}

// The signature: the characters' ink filling the foot artwork's box, the room left across
// shared out evenly between them.
bool MakeFoot(FT_Face kai, const std::string& out_path) {
  std::vector<outlines::Glyph> glyphs;
  FT_Pos top = std::numeric_limits<FT_Pos>::min(), bottom = std::numeric_limits<FT_Pos>::max();
  for (char32_t c : kSignature) {
    outlines::Glyph g;
    if (!outlines::Load(kai, c, g)) return false;
    top = std::max(top, g.box.yMax), bottom = std::min(bottom, g.box.yMin);
    glyphs.push_back(std::move(g));
  }
  const double scale = (kFootY1 - kFootY0) / double(top - bottom);
  double inked = 0;
  for (const auto& g : glyphs) inked += double(g.box.xMax - g.box.xMin) * scale;
  const double gap = (kFootX1 - kFootX0 - inked) / double(glyphs.size() - 1);
  std::string path;
  double left = kFootX0;
  for (const auto& g : glyphs) {
    path += outlines::PathData(g, scale, left - double(g.box.xMin) * scale,
                               kFootY0 + double(top) * scale);
    left += double(g.box.xMax - g.box.xMin) * scale + gap;
  }
  std::printf("signature: gaps of %.2f px\n", gap);
  return Write(out_path,
               "The loading screen's foot artwork, in stage pixels: the signature \"维尔莫拉\" in\n"
               "     " +
                   std::string(kai->family_name) + " " + kai->style_name +
                   " (Arphic Public License), fitted to 236.7-313.4 x 341.8-359.6.",
               "viewBox=\"0 0 550 400\"",
               "  <path fill=\"" + std::string(kBrown) + "\" d=\"" + path + "\"/>\n");
}

// The caption's glyphs as the font record holds them: units of a 1024 em, y down from the
// baseline, each glyph at its own origin (the group's transform only lays them out for a
// viewer; the builder reads the paths as they stand).
bool MakeCaptionFont(FT_Face serif, const std::string& out_path) {
  std::u32string codes(kCaption);
  std::sort(codes.begin(), codes.end());
  const double scale = 1024.0 / double(serif->units_per_EM);
  double ascent = 0.88 * 1024, descent = 0.12 * 1024;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(serif, FT_SFNT_OS2))) {
    ascent = os2->sTypoAscender * scale, descent = -os2->sTypoDescender * scale;
  }
  std::ostringstream body;
  int k = 0;
  for (char32_t c : codes) {
    outlines::Glyph g;
    if (!outlines::Load(serif, c, g)) return false;
    char code[8];
    std::snprintf(code, sizeof code, "%04X", unsigned(c));
    body << "  <g data-code=\"" << code << "\" data-advance=\"" << std::lround(g.advance * scale)
         << "\" transform=\"translate(" << 1024 * k++ << ' ' << std::lround(ascent)
         << ")\">\n    <path d=\"" << outlines::PathData(g, scale, 0, 0) << "\"/>\n  </g>\n";
  }
  std::ostringstream root;
  root << "viewBox=\"0 0 " << 1024 * k << ' ' << std::lround(ascent + descent)
       << "\" data-ascent=\"" << std::lround(ascent) << "\" data-descent=\"" << std::lround(descent)
       << '"';
  return Write(
      out_path,
      "The credit caption's glyphs for the font record \"宋体\": " +
          std::string(serif->family_name) + " " + serif->style_name +
          "\n     (SIL Open Font License), on a 1024-unit em square, y down from the baseline, in\n"
          "     ascending code order.",
      root.str(), body.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(
        stderr,
        "usage: %s OUT_DIR LOGO_FILE FAMILY SERIF_FILE FAMILY SANS_FILE FAMILY KAI_FILE FAMILY\n",
        argv[0]);
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  FT_Face faces[4];
  for (int i = 0; i < 4; ++i) {
    faces[i] = outlines::OpenFace(library, argv[2 + 2 * i], argv[3 + 2 * i]);
    if (faces[i] == nullptr) {
      std::fprintf(stderr, "make_credit: no face of family %s in %s\n", argv[3 + 2 * i],
                   argv[2 + 2 * i]);
      return 1;
    }
  }
  const std::string dir = argv[1];
  const bool ok = MakeCredit(faces[0], faces[2], dir + "/credit.svg") &&
                  MakeFoot(faces[3], dir + "/foot.svg") &&
                  MakeCaptionFont(faces[1], dir + "/caption_font.svg");
  for (FT_Face f : faces) FT_Done_Face(f);
  FT_Done_FreeType(library);
  return ok ? 0 : 1;
}
