#include "stage/render/text.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string_view>
#include <vector>

#include "stage/render/draw.h"
#include "stage/render/paint.h"

namespace velmora::render {
namespace {

constexpr double kGutter = 2 * swf::kTwipsPerPixel;  // players keep 2 px inside the box

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    ++i;
    for (; extra > 0 && i < s.size(); --extra, ++i) {
      c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    }
    out.push_back(c);
  }
  return out;
}

// Glyph outlines of the embedded font, line by line from the box's top, each line placed
// by the text's alignment (justified lines are set flush left).
void AppendOutlineText(cairo_t* cr, const EditTextArt& text, const std::string& shown) {
  const FontArt& font = *text.font;
  const double scale = text.tag.font_height / font.em;
  const auto& layout = text.tag.layout;
  const double left =
      text.tag.bounds.x_min + kGutter + (layout ? layout->left_margin + layout->indent : 0);
  const double right = text.tag.bounds.x_max - kGutter - (layout ? layout->right_margin : 0);
  const uint8_t align = layout ? layout->align : 0;
  const double line_height = text.tag.font_height + (layout ? layout->leading : 0);
  double y = text.tag.bounds.y_min + kGutter + font.ascent * scale;
  std::vector<const GlyphArt*> line;
  auto flush = [&] {
    double width = 0;
    for (const GlyphArt* g : line) width += g->advance * scale;
    double x = align == 1 ? right - width : align == 2 ? (left + right - width) / 2 : left;
    for (const GlyphArt* g : line) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, scale, scale);
      g->path.AppendTo(cr);
      cairo_restore(cr);
      x += g->advance * scale;
    }
    line.clear();
    y += line_height;
  };
  for (char32_t c : DecodeUtf8(shown)) {
    if (c == U'\n') {
      flush();
      continue;
    }
    const GlyphArt* glyph = c <= 0xFFFF ? font.glyph_for_code(static_cast<uint16_t>(c)) : nullptr;
    if (glyph != nullptr) line.push_back(glyph);
  }
  flush();
}

PangoAlignment Alignment(const EditTextArt& text) {
  if (!text.tag.layout) return PANGO_ALIGN_LEFT;
  switch (text.tag.layout->align) {
    case 1: return PANGO_ALIGN_RIGHT;
    case 2: return PANGO_ALIGN_CENTER;
    default: return PANGO_ALIGN_LEFT;
  }
}

}  // namespace

std::string PlainText(const std::string& text, bool html) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (html && c == '<') {
      const std::size_t end = text.find('>', i);
      if (end == std::string::npos) break;
      const std::string_view tag(text.data() + i + 1, end - i - 1);
      if (tag == "br" || tag == "br/" || tag == "/p" || tag == "BR" || tag == "/P") out += '\n';
      i = end;
      continue;
    }
    if (html && c == '&') {
      static constexpr std::pair<std::string_view, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      bool matched = false;
      for (const auto& [name, value] : kEntities) {
        if (text.compare(i, name.size(), name) == 0) {
          out += value;
          i += name.size() - 1;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out += c == '\r' ? '\n' : c;
  }
  return out;
}

void AppendGlyphRun(cairo_t* cr, const TextRun& run) {
  for (const auto& g : run.glyphs) {
    cairo_save(cr);
    cairo_translate(cr, g.x, g.y);
    cairo_scale(cr, run.scale, run.scale);
    g.glyph->path.AppendTo(cr);
    cairo_restore(cr);
  }
}

void DrawEditText(cairo_t* cr, const EditTextArt& text, const swf::ColorTransform& color, bool mask,
                  const Look& look) {
  const auto& tag = text.tag;
  std::string shown = PlainText(look.text.value_or(tag.initial_text.value_or("")), tag.html);
  if (!tag.multiline) {
    const auto cut = shown.find('\n');
    if (cut != std::string::npos) shown.resize(cut);
  }
  if (tag.password) shown.assign(DecodeUtf8(shown).size(), '*');
  // A field shows far less than this; a script may set a text of a megabyte, which would
  // take pango half a second to lay out at every redraw, past any frame's budget.
  constexpr std::size_t kMostShownBytes = 16 << 10;
  if (shown.size() > kMostShownBytes) {
    std::size_t cut = kMostShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown.resize(cut);  // at a character's first byte
  }
  const swf::Rect& box = tag.bounds;
  if (box.x_max <= box.x_min || box.y_max <= box.y_min) return;
  cairo_rectangle(cr, box.x_min, box.y_min, box.x_max - box.x_min, box.y_max - box.y_min);
  if (tag.border && !mask) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, swf::kTwipsPerPixel);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
  }
  cairo_clip(cr);
  if (shown.empty()) return;
  if (mask) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  } else {
    SetSourceColor(cr, Apply(color, tag.color.value_or(swf::Rgba{0, 0, 0, 255})));
  }
  cairo_new_path(cr);
  if (text.font != nullptr) {
    AppendOutlineText(cr, text, shown);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    return;
  }
  // Device font: pango works in pixels here.
  const auto& layout_info = tag.layout;
  const double left =
      box.x_min + kGutter + (layout_info ? layout_info->left_margin + layout_info->indent : 0);
  const double width = box.x_max - box.x_min - 2 * kGutter -
                       (layout_info ? layout_info->left_margin + layout_info->right_margin : 0);
  cairo_translate(cr, left, box.y_min + kGutter);
  cairo_scale(cr, swf::kTwipsPerPixel, swf::kTwipsPerPixel);
  std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout{pango_cairo_create_layout(cr),
                                                                 g_object_unref};
  std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font{
      pango_font_description_new(), pango_font_description_free};
  pango_font_description_set_family(
      font.get(), text.font_families.empty() ? "sans" : text.font_families.c_str());
  pango_font_description_set_absolute_size(
      font.get(), tag.font_height / double{swf::kTwipsPerPixel} * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_alignment(layout.get(), Alignment(text));
  pango_layout_set_width(layout.get(), static_cast<int>(width / swf::kTwipsPerPixel * PANGO_SCALE));
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  if (!tag.word_wrap && Alignment(text) == PANGO_ALIGN_LEFT)
    pango_layout_set_width(layout.get(), -1);
  pango_layout_set_text(layout.get(), shown.c_str(), static_cast<int>(shown.size()));
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace velmora::render
