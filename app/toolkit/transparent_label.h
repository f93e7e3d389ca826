// Transparent label: text drawn straight onto whatever lies behind it, with no background.
//
// A single-line label centres its one line across and never wraps it. A multi-line label
// starts a new line at each line break of its text (CR LF, or a lone CR or LF), wraps a
// line whose ink is wider than the label at blanks only, never inside a phrase, centres
// each line across and stacks them one character height apart (no internal leading). The
// text stands at the label's top, or is centred top to bottom, as the style says. A phrase
// wider than the label by itself is drawn narrowed to fit; lines below the label's lower
// edge are cut off. Stretches of the text may be marked: drawn in an ink of their own,
// underlined or not, wherever the wrapping puts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/toolkit/control.h"

namespace velmora::toolkit {

struct LabelStyle {
  std::string family;
  int character_height = 12;  // pixels, the characters themselves without leading
  int weight = 400;           // 400 normal, 700 bold
  // The character set the font is asked for, as a font request names it (0 ANSI, 128
  // Shift-JIS, 129 Hangul, 134 GB2312, 136 Big5): glyphs the face lacks come from faces
  // for that script.
  int character_set = 0;
  bool fixed_pitch = false;  // a face that lacks a glyph falls back to a fixed-pitch one
  bool multi_line = false;
  bool centred_vertically = false;  // otherwise the text stands at the label's top
  std::uint32_t colour = 0x000000;  // 0xRRGGBB
};

// A stretch of a label's text drawn in another ink: bytes [begin, end) of the text.
struct TextMark {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint32_t colour = 0x000000;  // 0xRRGGBB
  bool underline = false;
  bool operator==(const TextMark&) const = default;
};

// One line as a label shows it: where it begins in the text, and its bytes there (a line
// is always one stretch of the text: a wrap drops the blank it breaks at, nothing else).
struct ShownLine {
  std::size_t begin = 0;
  std::string_view text;
};

// Splits `text` at its line breaks and wraps each line at blanks so that it is no wider
// than `width` by `measure`, unless a single phrase is wider by itself: that phrase gets a
// line of its own, unbroken.
std::vector<ShownLine> WrapLines(std::string_view text, int width,
                                 const std::function<int(std::string_view)>& measure);
// The same lines, as text.
std::vector<std::string> WrapAtBlanks(std::string_view text, int width,
                                      const std::function<int(std::string_view)>& measure);

class TransparentLabel final : public Control {
 public:
  TransparentLabel(std::string name, Rect place, LabelStyle style, std::string text);

  const std::string& text() const { return text_; }
  // Replaces the text: the area behind the label is repainted first, then the new text,
  // unmarked; then `on_text_set` is told, even when the text is the same as before.
  void SetText(std::string text);
  const LabelStyle& style() const { return style_; }

  // Marks stretches of the text (in byte order, not overlapping), until the next text or
  // marks; repaints when they change.
  void SetMarks(std::vector<TextMark> marks);
  const std::vector<TextMark>& marks() const { return marks_; }

  std::function<void()> on_text_set;

  // The lines the label shows, after line breaks and wrapping.
  std::vector<std::string> Lines() const;
  // How far apart a multi-line label stacks its lines, in pixels: its character height.
  int LinePitch() const;

  void Paint(cairo_t* cr) override;

 private:
  LabelStyle style_;
  std::string text_;
  std::vector<TextMark> marks_;
};

}  // namespace velmora::toolkit
