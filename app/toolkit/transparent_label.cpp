#include "app/toolkit/transparent_label.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/toolkit/fonts.h"

namespace velmora::toolkit {
namespace {

// Splits at CR LF, and at a lone CR or LF, keeping empty lines.
std::vector<ShownLine> SplitLines(std::string_view text) {
  std::vector<ShownLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back({start, text.substr(start, i - start)});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back({start, text.substr(start)});
  return lines;
}

void SetSource(cairo_t* cr, std::uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                       (rgb & 0xff) / 255.0);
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
  // How wide the line's ink is: what a wrap must keep inside the label. A blank at its end
  // has no ink, and neither have the glyphs' side bearings.
  int InkWidth(std::string_view line) {
    SetText(line);
    PangoRectangle ink{};
    pango_layout_get_pixel_extents(layout_, &ink, nullptr);
    return ink.width;
  }

  // Draws the line, `shown` of the label's text, with its logical box's top-left corner at
  // (x, y).
  void Draw(cairo_t* cr, const ShownLine& shown, const std::vector<TextMark>& marks, int x, int y) {
    const PangoRectangle logical = Extents(shown.text);
    cairo_move_to(cr, x - logical.x, y - logical.y);
    Show(cr, shown, marks);
  }

  // Draws one line of a stack, the line's top at y, centred in `width`: by its logical box
  // when that fits, else by its ink. A line whose ink is wider is one phrase that may not be
  // broken; it is narrowed until its ink fits with a pixel to spare on each side, since
  // cutting it would lose the outer letters' edges.
  void DrawInLine(cairo_t* cr, const ShownLine& shown, const std::vector<TextMark>& marks,
                  int width, int y) {
    SetText(shown.text);
    PangoRectangle ink{};
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout_, &ink, &logical);
    const double top = y + baseline_in_line_ - Baseline();
    if (logical.width <= width) {
      cairo_move_to(cr, (width - logical.width) / 2 - logical.x, top);
      Show(cr, shown, marks);
      return;
    }
    if (ink.width <= width) {
      cairo_move_to(cr, (width - ink.width) / 2 - ink.x, top);
      Show(cr, shown, marks);
      return;
    }
    const double narrowing = (width - 2.0) / ink.width;
    cairo_save(cr);
    cairo_translate(cr, 1.0 - ink.x * narrowing, 0);
    cairo_scale(cr, narrowing, 1.0);
    cairo_move_to(cr, 0, top);
    Show(cr, shown, marks);
    cairo_restore(cr);
  }

 private:
  // Shows the layout's text, `shown`, at the current point, the marks that fall on it in
  // their own ink. A mark changes no glyph's place, so the line lies where it was measured.
  void Show(cairo_t* cr, const ShownLine& shown, const std::vector<TextMark>& marks) {
    double x = 0;
    double y = 0;
    cairo_get_current_point(cr, &x, &y);
    PangoAttrList* attributes = pango_attr_list_new();
    struct Underline {
      int from, to;  // bytes of the line
      std::uint32_t colour;
    };
    std::vector<Underline> underlines;
    const std::size_t end = shown.begin + shown.text.size();
    for (const TextMark& mark : marks) {
      const std::size_t from = std::max(mark.begin, shown.begin);
      const std::size_t to = std::min(mark.end, end);
      if (from >= to) continue;
      // Pango's colours run to 65535: 257 times a byte's value.
      PangoAttribute* ink =
          pango_attr_foreground_new(static_cast<guint16>(((mark.colour >> 16) & 0xff) * 257),
                                    static_cast<guint16>(((mark.colour >> 8) & 0xff) * 257),
                                    static_cast<guint16>((mark.colour & 0xff) * 257));
      ink->start_index = static_cast<guint>(from - shown.begin);
      ink->end_index = static_cast<guint>(to - shown.begin);
      pango_attr_list_insert(attributes, ink);
      if (mark.underline) {
        underlines.push_back({static_cast<int>(from - shown.begin),
                              static_cast<int>(to - shown.begin), mark.colour});
      }
    }
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);
    pango_cairo_show_layout(cr, layout_);
    drew_boxes_ = drew_boxes_ || pango_layout_get_unknown_glyphs_count(layout_) > 0;
    pango_layout_set_attributes(layout_, nullptr);
    // Pango's own underline is a hairline that a single marked letter hides under; this one
    // is two pixels, in the gap that capitals leave below the baseline.
    for (const Underline& u : underlines) {
      PangoRectangle first{};
      PangoRectangle last{};
      pango_layout_index_to_pos(layout_, u.from, &first);
      pango_layout_index_to_pos(layout_, u.to - 1, &last);
      const double left = x + static_cast<double>(first.x) / PANGO_SCALE;
      const double right = x + static_cast<double>(last.x + last.width) / PANGO_SCALE;
      cairo_save(cr);
      SetSource(cr, u.colour);
      cairo_rectangle(cr, left, y + Baseline() + 1, right - left, 2);
      cairo_fill(cr);
      cairo_restore(cr);
    }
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

std::vector<ShownLine> WrapLines(std::string_view text, int width,
                                 const std::function<int(std::string_view)>& measure) {
  std::vector<ShownLine> out;
  for (const ShownLine& whole : SplitLines(text)) {
    const std::string_view line = whole.text;
    if (measure(line) <= width) {
      out.push_back(whole);
      continue;
    }
    // Greedy: take phrases while the line still fits; the blank at a break is dropped. The
    // line being made runs from `from` to the end of its last phrase, `to`.
    std::size_t from = 0;
    std::size_t to = 0;
    bool has_phrase = false;
    std::size_t start = 0;
    while (start <= line.size()) {
      std::size_t end = line.find(' ', start);
      if (end == std::string_view::npos) end = line.size();
      if (has_phrase && measure(line.substr(from, end - from)) > width) {
        out.push_back({whole.begin + from, line.substr(from, to - from)});
        has_phrase = false;
      }
      if (!has_phrase) from = start;
      to = end;
      has_phrase = true;
      start = end + 1;
    }
    out.push_back({whole.begin + from, line.substr(from, to - from)});
  }
  return out;
}

std::vector<std::string> WrapAtBlanks(std::string_view text, int width,
                                      const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> out;
  for (const ShownLine& line : WrapLines(text, width, measure)) out.emplace_back(line.text);
  return out;
}

TransparentLabel::TransparentLabel(std::string name, Rect place, LabelStyle style, std::string text)
    : Control(std::move(name), place), style_(std::move(style)), text_(std::move(text)) {}

void TransparentLabel::SetText(std::string text) {
  text_ = std::move(text);
  marks_.clear();  // they were stretches of the old text
  // The window repaints the label's area from the bottom up: what lies behind first.
  Invalidate();
  if (on_text_set) on_text_set();
}

void TransparentLabel::SetMarks(std::vector<TextMark> marks) {
  if (marks == marks_) return;
  marks_ = std::move(marks);
  Invalidate();
}

std::vector<std::string> TransparentLabel::Lines() const {
  if (!style_.multi_line) return {text_};
  return WithScratch([this](cairo_t* cr) {
    LineLayout layout(cr, style_);
    return WrapAtBlanks(text_, place().width,
                        [&layout](std::string_view s) { return layout.InkWidth(s); });
  });
}

int TransparentLabel::LinePitch() const { return style_.character_height; }

void TransparentLabel::Paint(cairo_t* cr) {
  const int width = place().width;
  const int height = place().height;
  LineLayout layout(cr, style_);
  SetSource(cr, style_.colour);
  if (!style_.multi_line) {
    const PangoRectangle box = layout.Extents(text_);
    layout.Draw(cr, {0, text_}, marks_, (width - box.width) / 2,
                style_.centred_vertically ? (height - box.height) / 2 : 0);
  } else {
    const std::vector<ShownLine> lines =
        WrapLines(text_, width, [&layout](std::string_view s) { return layout.InkWidth(s); });
    const int stack = static_cast<int>(lines.size()) * layout.line_pitch();
    // A stack taller than the label keeps its top at the label's top: the end is what is cut.
    int y = style_.centred_vertically ? std::max(0, (height - stack) / 2) : 0;
    for (const ShownLine& line : lines) {
      if (y >= height) break;  // the rest is below the label's lower edge
      if (!line.text.empty()) layout.DrawInLine(cr, line, marks_, width, y);
      y += layout.line_pitch();
    }
  }
  if (layout.drew_boxes() && host() != nullptr) {
    host()->platform().ReportProblem(std::string(kNoFaceForLabels));
  }
}

}  // namespace velmora::toolkit
