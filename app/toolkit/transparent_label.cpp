#include "app/toolkit/transparent_label.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/toolkit/fonts.h"

namespace velmora::toolkit {
namespace {

// Splits at CR LF, and at a lone CR or LF, keeping empty lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Characters that reach highest and lowest in the labels' texts: ideographs, full-width and
// ASCII parentheses, capitals. Their ink decides where a line's baseline sits.
constexpr std::string_view kInkSample = "谱歌（括）(QJ)";

// The language whose faces fill in for glyphs the requested face lacks, by the character
// set a font request names; empty for a set with no one script (ANSI: the default).
const char* LanguageOf(int character_set) {
  switch (character_set) {
    case 128: return "ja";
    case 129: return "ko";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    default: return "";
  }
}

// A pango layout in the label's font, for measuring and drawing one line at a time. The
// label's character set picks the language of the faces that fill in for glyphs the face
// lacks (simplified-Chinese faces for GB2312), and a fixed-pitch request falls back to a
// fixed-pitch face.
//
// A multi-line label stacks its lines one character height apart, with no internal
// leading: the substitute faces' ascent plus descent is three pixels more than that and
// would push a thirteen-line score out of the label. Each line's baseline is placed so that
// the ink of the tallest characters is centred in the line, which keeps the glyphs inside
// it whatever face the font matching supplied.
class LineLayout {
 public:
  LineLayout(cairo_t* cr, const LabelStyle& style) : layout_(pango_cairo_create_layout(cr)) {
    InstallFontAliases();
    if (const char* language = LanguageOf(style.character_set); *language != '\0') {
      PangoContext* context = pango_layout_get_context(layout_);
      pango_context_set_language(context, pango_language_from_string(language));
      pango_layout_context_changed(layout_);
    }
    PangoFontDescription* font = pango_font_description_new();
    const std::string face = FaceFamilies(style.family);
    const std::string families = style.fixed_pitch ? face + ",monospace" : face;
    pango_font_description_set_family(font, families.c_str());
    pango_font_description_set_absolute_size(font, style.character_height * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);
    line_pitch_ = style.character_height;
    SetText(kInkSample);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout_, &ink, nullptr);
    const int ink_top_above_baseline = Baseline() - ink.y;
    baseline_in_line_ = (line_pitch_ - ink.height) / 2 + ink_top_above_baseline;
  }
  ~LineLayout() { g_object_unref(layout_); }
  LineLayout(const LineLayout&) = delete;
  LineLayout& operator=(const LineLayout&) = delete;

  int line_pitch() const { return line_pitch_; }
  // Whether some character drawn so far had no face to draw it (pango drew a box).
  bool drew_boxes() const { return drew_boxes_; }

  // The logical extents of one line of text.
  PangoRectangle Extents(std::string_view line) {
    SetText(line);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout_, nullptr, &logical);
    return logical;
  }
  int Width(std::string_view line) { return Extents(line).width; }

  // Draws the line with its logical box's top-left corner at (x, y).
  void Draw(cairo_t* cr, std::string_view line, int x, int y) {
    const PangoRectangle logical = Extents(line);
    cairo_move_to(cr, x - logical.x, y - logical.y);
    Show(cr);
  }

  // Draws one line of a stack, the line's top at y, centred in `width`. A line wider than
  // that is one phrase that may not be broken; it is narrowed until its ink fits with a
  // pixel to spare on each side, since cutting it would lose the outer letters' edges.
  void DrawInLine(cairo_t* cr, std::string_view line, int width, int y) {
    SetText(line);
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout_, &ink, &logical);
    const double top = y + baseline_in_line_ - Baseline();
    if (logical.width <= width) {
      cairo_move_to(cr, (width - logical.width) / 2 - logical.x, top);
      Show(cr);
      return;
    }
    const double narrowing = (width - 2.0) / ink.width;
    cairo_save(cr);
    cairo_translate(cr, 1.0 - ink.x * narrowing, 0);
    cairo_scale(cr, narrowing, 1.0);
    cairo_move_to(cr, 0, top);
    Show(cr);
    cairo_restore(cr);
  }

 private:
  void Show(cairo_t* cr) {
    pango_cairo_show_layout(cr, layout_);
    drew_boxes_ = drew_boxes_ || pango_layout_get_unknown_glyphs_count(layout_) > 0;
  }
  void SetText(std::string_view text) {
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
  }
  // The baseline of the current text, in pixels below the layout's top.
  int Baseline() const { return PANGO_PIXELS(pango_layout_get_baseline(layout_)); }

  PangoLayout* layout_;
  int line_pitch_ = 0;
  int baseline_in_line_ = 0;
  bool drew_boxes_ = false;
};

// Runs `use` with a cairo context on a scratch surface: text extents do not depend on
// where the text is drawn, as long as it is an image surface like the window's.
template <typename F>
auto WithScratch(F&& use) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  auto result = use(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return result;
}

}  // namespace

std::vector<std::string> WrapAtBlanks(std::string_view text, int width,
                                      const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> out;
  for (std::string_view line : SplitLines(text)) {
    if (measure(line) <= width) {
      out.emplace_back(line);
      continue;
    }
    // Greedy: take phrases while the line still fits; the blank at a break is dropped.
    std::string current;
    bool has_phrase = false;
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      const std::string_view phrase = line.substr(start, end - start);
      start = end + 1;
      if (!has_phrase) {
        current = phrase;
        has_phrase = true;
        continue;
      }
      std::string candidate = current + ' ' + std::string(phrase);
      if (measure(candidate) <= width) {
        current = std::move(candidate);
      } else {
        out.push_back(std::move(current));
        current = phrase;
      }
    }
    out.push_back(std::move(current));
  }
  return out;
}

TransparentLabel::TransparentLabel(std::string name, Rect place, LabelStyle style, std::string text)
    : Control(std::move(name), place), style_(std::move(style)), text_(std::move(text)) {}

void TransparentLabel::SetText(std::string text) {
  text_ = std::move(text);
  // The window repaints the label's area from the bottom up: what lies behind first.
  Invalidate();
}

std::vector<std::string> TransparentLabel::Lines() const {
  if (!style_.multi_line) return {text_};
  return WithScratch([this](cairo_t* cr) {
    LineLayout layout(cr, style_);
    return WrapAtBlanks(text_, place().width,
                        [&layout](std::string_view s) { return layout.Width(s); });
  });
}

int TransparentLabel::LinePitch() const { return style_.character_height; }

void TransparentLabel::Paint(cairo_t* cr) {
  const int width = place().width;
  const int height = place().height;
  LineLayout layout(cr, style_);
  cairo_set_source_rgb(cr, ((style_.colour >> 16) & 0xff) / 255.0,
                       ((style_.colour >> 8) & 0xff) / 255.0, (style_.colour & 0xff) / 255.0);
  if (!style_.multi_line) {
    const PangoRectangle box = layout.Extents(text_);
    layout.Draw(cr, text_, (width - box.width) / 2,
                style_.centred_vertically ? (height - box.height) / 2 : 0);
  } else {
    const std::vector<std::string> lines =
        WrapAtBlanks(text_, width, [&layout](std::string_view s) { return layout.Width(s); });
    const int stack = static_cast<int>(lines.size()) * layout.line_pitch();
    // A stack taller than the label keeps its top at the label's top: the end is what is cut.
    int y = style_.centred_vertically ? std::max(0, (height - stack) / 2) : 0;
    for (const std::string& line : lines) {
      if (y >= height) break;  // the rest is below the label's lower edge
      if (!line.empty()) layout.DrawInLine(cr, line, width, y);
      y += layout.line_pitch();
    }
  }
  if (layout.drew_boxes() && host() != nullptr) {
    host()->platform().ReportProblem(std::string(kNoFaceForLabels));
  }
}

}  // namespace velmora::toolkit
