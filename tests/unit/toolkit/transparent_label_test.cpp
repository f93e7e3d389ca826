#include "app/toolkit/transparent_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit/fonts.h"
#include "app/toolkit/picture_box.h"
#include "tests/support/pixels.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::toolkit {
namespace {

using test::CountOtherThan;
using test::PixelAt;

// Ten pixels a byte: enough to see where lines break.
int TenPerByte(std::string_view s) { return static_cast<int>(s.size()) * 10; }

TEST(WrapAtBlanksTest, BreaksLinesAndWrapsOnlyAtBlanks) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"fits", "QWE RTY", 100, {"QWE RTY"}},
      {"CR LF starts a line", "QWE\r\nRTY", 100, {"QWE", "RTY"}},
      {"lone LF and lone CR too", "A\nB\rC", 100, {"A", "B", "C"}},
      {"empty lines between sections stay", "A\r\n\r\nB", 100, {"A", "", "B"}},
      {"wraps at the last blank that fits", "AAA BBB CCC", 75, {"AAA BBB", "CCC"}},
      {"a phrase wider than the label keeps its own line whole",
       "AA BBBBBBBBBBBB CC",
       50,
       {"AA", "BBBBBBBBBBBB", "CC"}},
      {"a lone overlong phrase is never broken", "QQWWEERRTTYY", 30, {"QQWWEERRTTYY"}},
      {"text ending in a line break ends in an empty line", "A\r\n", 100, {"A", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrapAtBlanks(c.text, c.width, TenPerByte), c.lines);
  }
}

constexpr std::uint32_t kPaper = 0xe8d8b0;
constexpr std::uint32_t kInk = 0x804000;

// A label on a paper-coloured picture box, as the score panel holds them.
class LabelTest : public ToolkitTest {
 protected:
  TransparentLabel& AddLabel(Rect place, LabelStyle style, std::string text) {
    auto& panel =
        window_->Add(std::make_unique<PictureBox>("panel", Rect{252, 11, 242, 312},
                                                  ImageFromPng(test::SolidPng(242, 312, kPaper))),
                     nullptr);
    auto& label = window_->Add(
        std::make_unique<TransparentLabel>("label", place, std::move(style), std::move(text)),
        &panel);
    ShowAll();
    return label;
  }
  static LabelStyle Score() {
    return {.family = "仿宋",
            .character_height = 16,
            .weight = 400,
            .character_set = 134,
            .fixed_pitch = true,
            .multi_line = true,
            .colour = kInk};
  }
  static LabelStyle Title() {
    return {.family = "微软雅黑",
            .character_height = 14,
            .weight = 700,
            .character_set = 134,
            .centred_vertically = true,
            .colour = kInk};
  }
  // The label's area in client pixels.
  static constexpr int kLeft = 252 + 11;
  static constexpr int kTop = 11 + 63;
};

TEST_F(LabelTest, DrawsOnlyTextWithThePictureShowingAround) {
  AddLabel({11, 63, 220, 211}, Score(), "QWER TYUI");
  int ink = 0;
  for (int y = kTop; y < kTop + 211; ++y) {
    for (int x = kLeft; x < kLeft + 220; ++x) ink += PixelAt(window_->canvas(), x, y) != kPaper;
  }
  EXPECT_GT(ink, 20) << "the text was drawn";
  EXPECT_EQ(PixelAt(window_->canvas(), kLeft + 2, kTop + 100), kPaper) << "no background painted";
  // The line is centred: as much paper left of the ink as right of it, to a pixel or two.
  int first = -1, last = -1;
  for (int x = kLeft; x < kLeft + 220; ++x) {
    if (CountOtherThan(window_->canvas(), x, kTop, 1, 24, kPaper) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_NEAR(first - kLeft, kLeft + 219 - last, 3);
}

TEST_F(LabelTest, AScoreLongerThanTheLabelIsCutOffAtItsLowerEdge) {
  std::string score;
  for (int i = 0; i < 40; ++i) score += "QQWWEE RRTTYY\r\n";
  TransparentLabel& label = AddLabel({11, 63, 220, 211}, Score(), score);
  ASSERT_GT(static_cast<int>(label.Lines().size()) * label.LinePitch(), 211 + 40);
  // Ink reaches down to the last rows of the label, and not one row below it.
  EXPECT_GT(CountOtherThan(window_->canvas(), kLeft, kTop + 211 - 12, 220, 12, kPaper), 0);
  EXPECT_EQ(CountOtherThan(window_->canvas(), kLeft, kTop + 211, 220, 312 - 63 - 211 - 11, kPaper),
            0);
}

// The rows of the label (0 at its top) that hold ink, as first and one past the last.
std::pair<int, int> InkRows(cairo_surface_t* canvas, int left, int top, int width, int height) {
  int first = -1, end = -1;
  for (int y = 0; y < height; ++y) {
    if (CountOtherThan(canvas, left, top + y, width, 1, kPaper) == 0) continue;
    if (first < 0) first = y;
    end = y + 1;
  }
  return {first, end};
}

TEST_F(LabelTest, LinesStandOneCharacterHeightApartWithEveryGlyphInsideItsLine) {
  // Capitals, chord groups and the ideographs of an instruction or a note to the player:
  // everything a score label shows. Each is drawn as the first line and as the third; the
  // third must be the first moved down by exactly two lines, so nothing of the first was
  // cut at the label's top, and its ink must lie inside its own 16 rows.
  const std::string samples[] = {"QWERTYUIOPASDFGHJKLZXCVBNM", "(AH)(EL) (CM)", "括号里面的一起按",
                                 "（本曲乐谱暂缺）", "歌谱"};
  TransparentLabel& label = AddLabel({11, 63, 220, 211}, Score(), "");
  ASSERT_EQ(label.LinePitch(), 16);
  for (const std::string& sample : samples) {
    SCOPED_TRACE(sample);
    label.SetText(sample);
    const auto [first, end] = InkRows(window_->canvas(), kLeft, kTop, 220, 211);
    const int ink = CountOtherThan(window_->canvas(), kLeft, kTop, 220, 211, kPaper);
    ASSERT_GE(first, 0) << "drawn";
    EXPECT_LE(end, 16) << "the glyphs reach into the next line";
    label.SetText("\r\n\r\n" + sample);
    EXPECT_EQ(InkRows(window_->canvas(), kLeft, kTop, 220, 211),
              (std::pair<int, int>{first + 32, end + 32}));
    EXPECT_EQ(CountOtherThan(window_->canvas(), kLeft, kTop, 220, 211, kPaper), ink)
        << "the first line lost ink at the label's top";
  }
}

TEST_F(LabelTest, ThirteenLinesFitTheScoreLabel) {
  std::string score = "QWE";
  for (int i = 1; i < 13; ++i) score += "\r\nQWE";
  AddLabel({11, 63, 220, 211}, Score(), score);
  // The thirteenth line is drawn whole, above the label's lower edge.
  const auto [first, end] = InkRows(window_->canvas(), kLeft, kTop + 12 * 16, 220, 211 - 12 * 16);
  EXPECT_GE(first, 0);
  EXPECT_LE(end, 16);
}

TEST_F(LabelTest, APhraseWiderThanTheLabelIsNotBroken) {
  const std::string phrase = "QWERTYUIOPASDFGHJKLZXCVBNMQWERTY";
  TransparentLabel& label = AddLabel({11, 63, 220, 211}, Score(), "AB " + phrase + " CD");
  EXPECT_EQ(label.Lines(), (std::vector<std::string>{"AB", phrase, "CD"}));
  // Drawn whole, narrowed: ink near both sides of the label but none in its outer columns,
  // where a cut glyph would end.
  const int row = kTop + label.LinePitch();
  const int pitch = label.LinePitch();
  EXPECT_EQ(CountOtherThan(window_->canvas(), kLeft, row, 1, pitch, kPaper), 0);
  EXPECT_EQ(CountOtherThan(window_->canvas(), kLeft + 219, row, 1, pitch, kPaper), 0);
  EXPECT_GT(CountOtherThan(window_->canvas(), kLeft + 1, row, 4, pitch, kPaper), 0);
  EXPECT_GT(CountOtherThan(window_->canvas(), kLeft + 215, row, 4, pitch, kPaper), 0);
}

// The ink of a label's area: pixels other than the paper, counted, and the columns they
// span.
struct Ink {
  int pixels = 0;
  int first = -1;
  int last = -1;
};
Ink InkIn(cairo_surface_t* canvas, int left, int top, int width, int height) {
  Ink ink;
  for (int x = left; x < left + width; ++x) {
    const int here = CountOtherThan(canvas, x, top, 1, height, kPaper);
    if (here == 0) continue;
    ink.pixels += here;
    if (ink.first < 0) ink.first = x;
    ink.last = x;
  }
  return ink;
}

TEST_F(LabelTest, ABlankAtALinesEndTakesNoRoomInTheWrap) {
  // The longest line of two phrases the label shows unwrapped, found with the face this
  // machine has; with a blank after it, it is still one line, drawn as wide and centred.
  TransparentLabel& label = AddLabel({11, 63, 220, 211}, Score(), "");
  const auto line = [](int letters) {
    return std::string(static_cast<std::size_t>(letters / 2), 'Q') + " " +
           std::string(static_cast<std::size_t>(letters - letters / 2), 'W');
  };
  int letters = 2;
  for (;; ++letters) {
    label.SetText(line(letters + 1));
    if (label.Lines().size() > 1) break;
  }
  label.SetText(line(letters));
  const Ink plain = InkIn(window_->canvas(), kLeft, kTop, 220, 16);
  label.SetText(line(letters) + " ");
  EXPECT_EQ(label.Lines(), (std::vector<std::string>{line(letters) + " "}));
  const Ink blank = InkIn(window_->canvas(), kLeft, kTop, 220, 16);
  EXPECT_EQ(blank.pixels, plain.pixels) << "drawn whole, not narrowed";
  EXPECT_NEAR(blank.first - kLeft, kLeft + 219 - blank.last, 1) << "centred by its letters";
  EXPECT_EQ(InkIn(window_->canvas(), kLeft, kTop + 16, 220, 195).pixels, 0) << "nothing below";
}

// Pixels of a mark's colour, blue or green, told from the brown ink and the paper, which
// have more red than either.
enum class Hue { kBlue, kGreen };
bool IsOfHue(std::uint32_t p, Hue hue) {
  const int red = static_cast<int>((p >> 16) & 0xff);
  const int other = static_cast<int>(hue == Hue::kBlue ? p & 0xff : (p >> 8) & 0xff);
  return other > red + 20;
}
int CountOfHue(cairo_surface_t* canvas, Hue hue, int left, int top, int width, int height) {
  int n = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) n += IsOfHue(PixelAt(canvas, x, y), hue);
  }
  return n;
}
// The longest run of pixels of a hue in one row: an underline's length.
int LongestRun(cairo_surface_t* canvas, Hue hue, int left, int top, int width, int height) {
  int longest = 0;
  for (int y = top; y < top + height; ++y) {
    int run = 0;
    for (int x = left; x < left + width; ++x) {
      run = IsOfHue(PixelAt(canvas, x, y), hue) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

TEST_F(LabelTest, MarksDrawTheirStretchesInTheirOwnInkWhereTheWrapPutsThem) {
  // Two lines of the text; the first wraps, its last phrase going down to a line of its own.
  const std::string first = "QWERTYUIOP ASDFGHJKL ZXCVBNMQ";
  const std::string text = first + "\r\nMNBVCX";
  TransparentLabel& label = AddLabel({11, 63, 220, 211}, Score(), text);
  ASSERT_EQ(label.Lines(),
            (std::vector<std::string>{"QWERTYUIOP ASDFGHJKL", "ZXCVBNMQ", "MNBVCX"}));
  const std::size_t wrapped = first.find("ZXC");
  const std::size_t second = text.find("MNB");
  cairo_surface_t* canvas = window_->canvas();
  const Ink unmarked = InkIn(canvas, kLeft, kTop, 220, 48);

  // "ZXC" underlined in blue, "BVC" in green, colours no letter of the label has otherwise.
  label.SetMarks({{wrapped, wrapped + 3, 0x0000ff, true}, {second + 2, second + 5, 0x00c000}});
  const Ink zx = InkIn(canvas, kLeft, kTop + 16, 220, 14);
  const Ink mn = InkIn(canvas, kLeft, kTop + 35, 220, 13);
  EXPECT_EQ(CountOfHue(canvas, Hue::kBlue, kLeft, kTop, 220, 16), 0) << "the first line";
  EXPECT_EQ(CountOfHue(canvas, Hue::kGreen, kLeft, kTop, 220, 32), 0);
  // The marked letters are the first three of "ZXCVBNMQ" and the middle of "MNBVCX".
  const int zx_letter = (zx.last - zx.first + 1) / 8;
  EXPECT_GT(CountOfHue(canvas, Hue::kBlue, zx.first, kTop + 16, 3 * zx_letter, 16), 30);
  EXPECT_EQ(CountOfHue(canvas, Hue::kBlue, zx.first + 4 * zx_letter, kTop, 4 * zx_letter, 48), 0);
  const int mn_letter = (mn.last - mn.first + 1) / 6;
  EXPECT_EQ(CountOfHue(canvas, Hue::kGreen, mn.first, kTop, 2 * mn_letter - 1, 48), 0);
  EXPECT_GT(CountOfHue(canvas, Hue::kGreen, mn.first + 2 * mn_letter, kTop + 32, 3 * mn_letter, 16),
            30);
  EXPECT_EQ(CountOfHue(canvas, Hue::kGreen, mn.first + 5 * mn_letter + 1, kTop, mn_letter, 48), 0);
  // The underline runs under the three letters; a letter's own strokes are far shorter.
  EXPECT_GE(LongestRun(canvas, Hue::kBlue, kLeft, kTop, 220, 48), 3 * zx_letter * 9 / 10);
  EXPECT_LT(LongestRun(canvas, Hue::kGreen, kLeft, kTop, 220, 48), 3 * mn_letter / 2);
  EXPECT_EQ(InkIn(canvas, kLeft, kTop, 220, 48).first, unmarked.first) << "no letter moved";
  EXPECT_EQ(InkIn(canvas, kLeft, kTop, 220, 48).last, unmarked.last);

  // One stretch over three shown lines: from the first line's second phrase to "MNB".
  label.SetMarks({{text.find("ASD"), second + 3, 0x00c000}});
  EXPECT_EQ(CountOfHue(canvas, Hue::kBlue, kLeft, kTop, 220, 48), 0);
  const Ink qw = InkIn(canvas, kLeft, kTop, 220, 14);
  const int qw_letter = (qw.last - qw.first + 1) / 20;
  EXPECT_EQ(CountOfHue(canvas, Hue::kGreen, qw.first, kTop, 10 * qw_letter, 14), 0);
  EXPECT_GT(CountOfHue(canvas, Hue::kGreen, qw.first + 11 * qw_letter, kTop, 9 * qw_letter, 14),
            90);
  EXPECT_GT(CountOfHue(canvas, Hue::kGreen, zx.first, kTop + 16, 8 * zx_letter, 16), 90);
  EXPECT_GT(CountOfHue(canvas, Hue::kGreen, mn.first, kTop + 32, 3 * mn_letter, 16), 30);
  EXPECT_EQ(
      CountOfHue(canvas, Hue::kGreen, mn.first + 3 * mn_letter + 1, kTop + 32, 3 * mn_letter, 16),
      0);

  label.SetText(text);
  EXPECT_TRUE(label.marks().empty()) << "a new text comes unmarked";
  EXPECT_EQ(CountOfHue(canvas, Hue::kBlue, kLeft, kTop, 220, 48), 0);
}

TEST_F(LabelTest, ATextChangeLeavesNothingOfTheOldText) {
  TransparentLabel& label = AddLabel({13, 32, 215, 34}, Title(), "小星星小星星小星星");
  label.SetText("童话");
  // The same window drawn with the new text from the start.
  platform::RecordingPlatform other_platform;
  Window other(other_platform, {.title = "t",
                                .client = {746, 543},
                                .outer = {752, 572},
                                .drag_anywhere = true,
                                .esc_closes = true});
  other.Create();
  auto& panel =
      other.Add(std::make_unique<PictureBox>("panel", Rect{252, 11, 242, 312},
                                             ImageFromPng(test::SolidPng(242, 312, kPaper))),
                nullptr);
  other.Add(std::make_unique<TransparentLabel>("label", Rect{13, 32, 215, 34}, Title(), "童话"),
            &panel);
  for (const auto& c : other.controls()) c->SetVisible(true);
  other.Show(true);
  EXPECT_EQ(test::CountDifferences(window_->canvas(), other.canvas()), 0);
}

TEST_F(LabelTest, TitleIsOneCentredLineNeverWrapped) {
  TransparentLabel& label =
      AddLabel({13, 32, 215, 34}, Title(), "一二三四五六七八九十一二三四五六七八九十");
  EXPECT_EQ(label.Lines().size(), 1u);
  // Centred both ways: the ink's middle row is near the label's middle row.
  const int top = 11 + 32;
  int first = -1, last = -1;
  for (int y = top; y < top + 34; ++y) {
    if (CountOtherThan(window_->canvas(), 252 + 13, y, 215, 1, kPaper) > 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_NEAR((first + last) / 2.0, top + 17, 3);
}

// Text that no installed face can draw shows as boxes: the user is told why, and text that
// the faces draw says nothing. U+10FFFD (private use, plane 16) is in no installed face.
TEST_F(LabelTest, TextThatDrawsAsBoxesIsSaid) {
  const struct {
    const char* what;
    LabelStyle style;
    std::string text;
    bool boxes;
  } cases[] = {
      {"a score", Score(), "QWER TYUI\r\n(QW)ER", false},
      {"a title", Title(), "小星星", false},
      {"a score line with a character no face has", Score(), "QWER\r\nTY \U0010FFFD", true},
      {"a title of it", Title(), "\U0010FFFD", true},
  };
  for (const auto& c : cases) {
    platform_.problems.clear();
    TransparentLabel& label = AddLabel({11, 63, 220, 211}, c.style, "");
    label.SetText(c.text);
    const bool said = std::find(platform_.problems.begin(), platform_.problems.end(),
                                kNoFaceForLabels) != platform_.problems.end();
    EXPECT_EQ(said, c.boxes) << c.what;
  }
}

}  // namespace
}  // namespace velmora::toolkit
