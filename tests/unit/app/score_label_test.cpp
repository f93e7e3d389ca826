// Every song of the catalogue as the score panel shows it: all its lines inside the score
// label, the player's place marked where its letters are drawn, and songs 18 (the longest)
// and 5 (chord groups) against committed pictures of the panel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/platform/recording_platform.h"
#include "app/score_follow.h"
#include "app/song_menu.h"
#include "app/toolkit/transparent_label.h"
#include "songbook/catalogue.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"

namespace velmora::app {
namespace {

constexpr std::uint32_t kPaper = 0xe8d8b0;
// The score label in client pixels: the panel at (252, 11) on the board, the label at
// (11, 63) in the panel.
constexpr int kLabelLeft = 252 + 11;
constexpr int kLabelTop = 11 + 63;
constexpr int kLabelWidth = 220;
constexpr int kLabelHeight = 211;

// The main window with its panel shown, on the panel picture given.
std::unique_ptr<MainWindow> PanelWindow(platform::RecordingPlatform& platform,
                                        test::ProbeView& view, const PictureSource& pictures) {
  EventHandlers handlers;
  BindSongMenu(handlers);
  auto window = MainWindow::Build(platform, std::move(handlers), &view, pictures);
  if (window) window->SetControlVisible(kScorePanel, true);
  return window;
}

// The main window with its panel shown on plain paper, so that what the labels draw can be
// told from it pixel by pixel.
struct PaperPanel {
  PaperPanel()
      : window(PanelWindow(platform, view,
                           [this](std::string_view name) -> std::span<const std::uint8_t> {
                             if (name == "panel.png") return paper;
                             if (name == "menu_button.png") return button;
                             return {};
                           })) {}
  const std::vector<std::uint8_t> paper = test::SolidPng(242, 312, kPaper);
  const std::vector<std::uint8_t> button = test::SolidPng(99, 27, 0x8b5a2b);
  platform::RecordingPlatform platform;
  test::ProbeView view;
  std::unique_ptr<MainWindow> window;
};

int InkIn(cairo_surface_t* canvas, int row, int rows) {
  return test::CountOtherThan(canvas, kLabelLeft, kLabelTop + row, kLabelWidth, rows, kPaper);
}

TEST(ScorePanel, EverySongShowsAllItsLinesInsideTheLabel) {
  PaperPanel panel;
  auto& window = panel.window;
  ASSERT_NE(window, nullptr);
  const auto* label = window->Find<toolkit::TransparentLabel>(kScoreLabel);
  ASSERT_NE(label, nullptr);
  cairo_surface_t* canvas = window->window().canvas();
  const int pitch = label->LinePitch();
  for (const songbook::SongEntry& song : songbook::Catalogue()) {
    SCOPED_TRACE("position " + std::to_string(song.position));
    SelectSong(*window, song.position);
    const std::vector<std::string> lines = label->Lines();
    const int used = static_cast<int>(lines.size()) * pitch;
    EXPECT_LE(used, kLabelHeight) << lines.size() << " lines do not fit";
    // Every line that has text has ink in its own rows, and nothing lies below the last.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const int row = static_cast<int>(i) * pitch;
      if (lines[i].empty() || row >= kLabelHeight) continue;
      EXPECT_GT(InkIn(canvas, row, std::min(pitch, kLabelHeight - row)), 0) << "line " << i + 1;
    }
    if (used < kLabelHeight) {
      EXPECT_EQ(InkIn(canvas, used, kLabelHeight - used), 0);
    }
    // A line cut at a side would leave ink in the label's outermost columns.
    EXPECT_EQ(test::CountOtherThan(canvas, kLabelLeft, kLabelTop, 1, kLabelHeight, kPaper), 0);
    EXPECT_EQ(test::CountOtherThan(canvas, kLabelLeft + kLabelWidth - 1, kLabelTop, 1, kLabelHeight,
                                   kPaper),
              0);
  }
}

// The score panel as drawn now, cut out of the window pixel for pixel: at the window's
// scale, that many times its size.
cairo_surface_t* PanelPicture(MainWindow& window) {
  const int scale = window.Scale();
  cairo_surface_t* panel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 242 * scale, 312 * scale);
  cairo_surface_set_device_scale(panel, scale, scale);
  cairo_t* cr = cairo_create(panel);
  cairo_set_source_surface(cr, window.window().canvas(), -252, -11);
  cairo_paint(cr);
  cairo_destroy(cr);
  return panel;
}

// The panel against a committed picture in tests/unit/app/golden/. Set
// VELMORA_UPDATE_GOLDEN=1 to write the picture anew after a deliberate change of the look.
void ExpectPanelLooksAsCommitted(MainWindow& window, const std::string& name) {
  cairo_surface_t* panel = PanelPicture(window);
  const std::string golden = VELMORA_SOURCE_DIR "/tests/unit/app/golden/" + name + ".png";
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    ASSERT_EQ(cairo_surface_write_to_png(panel, golden.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(panel);
    GTEST_SKIP() << "wrote " << golden;
  }
  cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << "cannot read " << golden;
  // Glyph edges may differ by a level or two between font renderer builds; a moved line
  // or a lost one changes hundreds of pixels.
  const int width = cairo_image_surface_get_width(panel);
  const int height = cairo_image_surface_get_height(panel);
  ASSERT_EQ(cairo_image_surface_get_width(expected), width) << golden;
  ASSERT_EQ(cairo_image_surface_get_height(expected), height) << golden;
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t a = test::PixelAt(panel, x, y);
      const std::uint32_t b = test::PixelAt(expected, x, y);
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                         static_cast<int>((b >> shift) & 0xff)));
      }
      differing += worst > 24;
    }
  }
  const std::string actual = ::testing::TempDir() + name + ".actual.png";
  // As many glyph-edge pixels in proportion at a larger scale.
  const int allowed = 40 * width * height / (242 * 312);
  if (differing > allowed) cairo_surface_write_to_png(panel, actual.c_str());
  EXPECT_LE(differing, allowed) << "ours is " << actual;
  cairo_surface_destroy(expected);
  cairo_surface_destroy(panel);
}

// Plays the key letters of `keys` as a player reading them would, one step 300 ms after the
// last, a chord group's letters 10 ms apart; blanks and line breaks are passed over. The
// clock stands at the last note when it returns.
void Play(ScoreFollow& follow, platform::RecordingPlatform& platform, std::string_view keys) {
  bool in_group = false;
  bool group_begun = false;
  for (const char c : keys) {
    if (c == '(' || c == ')') {
      in_group = c == '(';
      group_begun = false;
      continue;
    }
    if (c < 'A' || c > 'Z') continue;
    platform.AdvanceClock(in_group && group_begun ? 10 : 300);
    group_begun = in_group;
    follow.KeyNoteStarted(c);
  }
}

// A step of a score as the label shows it, read from the label's lines: a key letter or a
// parenthesised group, the shown line it stands on and the places of its first and last
// characters in that line (the lines of key letters are ASCII: a byte is a character).
struct ShownStep {
  std::string keys;
  int line = 0;
  int first = 0;
  int last = 0;
};
std::vector<ShownStep> StepsAsShown(const std::vector<std::string>& lines) {
  std::vector<ShownStep> steps;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    for (std::size_t i = 0; i < line.size(); ++i) {
      const int at = static_cast<int>(i);
      if (line[i] >= 'A' && line[i] <= 'Z') {
        steps.push_back({std::string(1, line[i]), static_cast<int>(n), at, at});
      } else if (line[i] == '(') {
        const std::size_t close = line.find(')', i);
        steps.push_back(
            {line.substr(i + 1, close - i - 1), static_cast<int>(n), at, static_cast<int>(close)});
        i = close;
      }
    }
  }
  return steps;
}

// Where pixels of one kind lie in the score label: how many, and the rows and columns
// they span (label pixels, -1 for none).
struct Spread {
  int count = 0;
  int top = -1, bottom = -1, left = -1, right = -1;
};
template <typename Kind>
Spread SpreadIn(cairo_surface_t* canvas, int top, int height, Kind is_kind) {
  Spread s;
  cairo_surface_flush(canvas);
  const unsigned char* data = cairo_image_surface_get_data(canvas);
  const int stride = cairo_image_surface_get_stride(canvas);
  for (int y = std::max(0, top); y < std::min(kLabelHeight, top + height); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + (kLabelTop + y) * stride);
    for (int x = 0; x < kLabelWidth; ++x) {
      if (!is_kind(row[kLabelLeft + x] & 0xffffff)) continue;
      ++s.count;
      if (s.top < 0) s.top = y;
      s.bottom = y;
      s.left = s.left < 0 ? x : std::min(s.left, x);
      s.right = std::max(s.right, x);
    }
  }
  return s;
}
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }
// The seal's red, at two thirds' cover or more: far redder than the brown ink or the paper.
bool IsNextInk(std::uint32_t p) { return Channel(p, 16) - Channel(p, 8) > 90; }
// The faded ink where it covers a pixel whole.
bool IsPlayedInk(std::uint32_t p) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(Channel(p, shift) - Channel(kPlayedInk, shift)) > 10) return false;
  }
  return true;
}
#if !defined(_WIN32)
bool IsInk(std::uint32_t p) { return p != kPaper; }
#endif

// Every score played through as written: after each step the next one is marked red on its
// own shown line and over its own letters, wrapped lines, empty lines, the instruction line
// and thirteen-line scores included; at the end the whole score shows played, and two
// seconds later the label is as it was before the player began.
TEST(ScorePanel, TheMarksFollowTheLabelsOwnLayoutOnEveryScore) {
  PaperPanel panel;
  auto& window = panel.window;
  auto& platform = panel.platform;
  ASSERT_NE(window, nullptr);
  ScoreFollow follow(*window);
  const auto* label = window->Find<toolkit::TransparentLabel>(kScoreLabel);
  cairo_surface_t* canvas = window->window().canvas();
  const int pitch = label->LinePitch();
  for (const songbook::SongEntry& song : songbook::Catalogue()) {
    SCOPED_TRACE("position " + std::to_string(song.position));
    SelectSong(*window, song.position);
    const std::vector<std::string> lines = label->Lines();
    cairo_surface_t* before = PanelPicture(*window);
    const std::vector<ShownStep> steps = StepsAsShown(lines);
    if (steps.empty()) {
      Play(follow, platform, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
      EXPECT_TRUE(label->marks().empty()) << "a song without a score never follows";
    }
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const ShownStep& step = steps[k];
      Play(follow, platform, step.keys.size() == 1 ? step.keys : "(" + step.keys + ")");
      if (k == 0 || k + 1 == steps.size()) continue;
      SCOPED_TRACE("after step " + std::to_string(k + 1) + " of " + std::to_string(steps.size()));
      const ShownStep& next = steps[k + 1];
      const int top = next.line * pitch;
      // The underline lies in the gap below the line's letters, above the next line's.
      const Spread red = SpreadIn(canvas, 0, kLabelHeight, IsNextInk);
      ASSERT_GT(red.count, 0) << "the next step is marked";
      EXPECT_GE(red.top, top) << "on shown line " << next.line + 1;
      EXPECT_LE(red.bottom, top + pitch + 2) << "on shown line " << next.line + 1;
      EXPECT_GT(SpreadIn(canvas, top, pitch, IsPlayedInk).count +
                    SpreadIn(canvas, steps[k].line * pitch, pitch, IsPlayedInk).count,
                0)
          << "the step just played is faded";
#if !defined(_WIN32)
      // Over its own letters: the face is fixed-pitch, so a character's place in the line
      // is its share of the line's ink (a narrowed line is narrowed evenly).
      const std::string& shown = lines[static_cast<std::size_t>(next.line)];
      const int characters = static_cast<int>(shown.find_last_not_of(' ') + 1);
      const Spread ink = SpreadIn(canvas, top + 2, pitch - 4, IsInk);
      const double cell = (ink.right - ink.left + 1) / static_cast<double>(characters);
      EXPECT_NEAR(red.left, ink.left + next.first * cell, cell / 2);
      EXPECT_NEAR(red.right + 1, ink.left + (next.last + 1) * cell, cell / 2);
#endif
    }
    if (steps.size() > 2) {
      EXPECT_EQ(SpreadIn(canvas, 0, kLabelHeight, IsNextInk).count, 0) << "at the end";
      for (const int line : {steps.front().line, steps.back().line}) {
        EXPECT_GT(SpreadIn(canvas, line * pitch, pitch, IsPlayedInk).count, 0)
            << "the whole score shows played, line " << line + 1;
      }
      platform.AdvanceClock(1999);
      EXPECT_FALSE(label->marks().empty()) << "shown for two seconds";
      platform.AdvanceClock(1);
    }
    EXPECT_TRUE(label->marks().empty());
    cairo_surface_t* after = PanelPicture(*window);
    EXPECT_EQ(test::CountDifferences(before, after), 0) << "as before the player began";
    cairo_surface_destroy(after);
    cairo_surface_destroy(before);
  }
}

// Until the player plays the shown score, the label is as the window record has it: notes
// that are not the score's (or a line's) first two steps change no pixel.
TEST(ScorePanel, NotesThatAreNotTheScoresLeaveTheLabelAsItWas) {
  platform::RecordingPlatform platform;
  test::ProbeView view;
  auto window = PanelWindow(platform, view, EmbeddedPicture);
  ASSERT_NE(window, nullptr);
  ScoreFollow follow(*window);
  SelectSong(*window, 1);  // OOSSTTS RRQQPPO / SSRRQQP SSRRQQP / OOSSTTS RRQQPPO
  cairo_surface_t* before = PanelPicture(*window);
  Play(follow, platform, "O ZZ RR QQPPO A");
  cairo_surface_t* after = PanelPicture(*window);
  EXPECT_EQ(test::CountDifferences(before, after), 0);
  EXPECT_TRUE(window->Find<toolkit::TransparentLabel>(kScoreLabel)->marks().empty());
  cairo_surface_destroy(after);
  cairo_surface_destroy(before);
}

// Choosing a song starts afresh, the song already shown included; the notes played before
// count for nothing after.
TEST(ScorePanel, ChoosingASongStartsAfresh) {
  platform::RecordingPlatform platform;
  test::ProbeView view;
  auto window = PanelWindow(platform, view, EmbeddedPicture);
  ASSERT_NE(window, nullptr);
  ScoreFollow follow(*window);
  const auto* label = window->Find<toolkit::TransparentLabel>(kScoreLabel);
  const auto next = [label]() -> std::string {
    for (const toolkit::TextMark& mark : label->marks()) {
      if (mark.colour == kNextInk) return label->text().substr(mark.begin, mark.end - mark.begin);
    }
    return "";
  };
  SelectSong(*window, 6);  // ABCA ABCA / CDE CDE / ...
  Play(follow, platform, "ABC");
  EXPECT_EQ(next(), "A");
  SelectSong(*window, 6);
  EXPECT_TRUE(label->marks().empty()) << "the same song again";
  Play(follow, platform, "A");
  EXPECT_TRUE(label->marks().empty()) << "its first two steps again";
  Play(follow, platform, "B");
  EXPECT_EQ(next(), "C");
  SelectSong(*window, 1);
  EXPECT_TRUE(label->marks().empty()) << "another song";
  Play(follow, platform, "O");
  EXPECT_TRUE(label->marks().empty());
  Play(follow, platform, "O");
  EXPECT_EQ(next(), "S");
}

// The panel with a song on the real panel picture, the player some way into it; in a
// window at scale 1, or at another.
class PanelLook : public ::testing::Test {
 protected:
  explicit PanelLook(int scale = 1) { platform_.scale = scale; }
  void SetUp() override {
#if defined(_WIN32)
    // The pictures hold the glyphs of the Linux build's faces; Windows draws with its own.
    GTEST_SKIP() << "the committed pictures are drawn with the Linux faces";
#endif
    window_ = PanelWindow(platform_, view_, EmbeddedPicture);
    ASSERT_NE(window_, nullptr);
    follow_.emplace(*window_);
  }
  platform::RecordingPlatform platform_;
  test::ProbeView view_;
  std::unique_ptr<MainWindow> window_;
  std::optional<ScoreFollow> follow_;
};

TEST_F(PanelLook, SongEighteenLooksAsCommitted) {
  SelectSong(*window_, 18);
  ExpectPanelLooksAsCommitted(*window_, "score_panel_18");
}

// Thirteen lines, the mark on the tenth: the played letters faded, the next one red and
// underlined, in the lines' own places.
TEST_F(PanelLook, SongEighteenPartPlayedLooksAsCommitted) {
  SelectSong(*window_, 18);
  Play(*follow_, platform_, "LJ LIJIH HGFGHGHIJ LJLPONO HGFGHGHIH LJ LIJIH HGFGHGHIJ");
  Play(*follow_, platform_, "LJLPONO HGFGHGHIH LMNONONMLML HIJKJKLHIJJ LMNONOPOPQL");
  Play(*follow_, platform_, "HIJKJKJIHGH LMNONONMLML HIJKJKLHIJJ LMNONOP");
  ExpectPanelLooksAsCommitted(*window_, "score_panel_18_part_played");
}

// At scale 2 the panel is its picture made for that scale with the labels' text from the
// same faces at twice the size: the same lines in the same places, as sharp as the screen.
class ScaledPanelLook : public PanelLook {
 protected:
  ScaledPanelLook() : PanelLook(2) {}
};

TEST_F(ScaledPanelLook, SongEighteenPartPlayedLooksAsCommittedAtScaleTwo) {
  ASSERT_EQ(window_->Scale(), 2);
  SelectSong(*window_, 18);
  Play(*follow_, platform_, "LJ LIJIH HGFGHGHIJ LJLPONO HGFGHGHIH LJ LIJIH HGFGHGHIJ");
  Play(*follow_, platform_, "LJLPONO HGFGHGHIH LMNONONMLML HIJKJKLHIJJ LMNONOPOPQL");
  Play(*follow_, platform_, "HIJKJKJIHGH LMNONONMLML HIJKJKLHIJJ LMNONOP");
  ExpectPanelLooksAsCommitted(*window_, "score_panel_18_part_played@2x");
}

// Chord groups after the instruction line, in lines narrowed to fit the label.
TEST_F(PanelLook, SongFivePartPlayedLooksAsCommitted) {
  SelectSong(*window_, 5);
  Play(*follow_, platform_, "(AH)(AH)(EL)(EL)(CM)(CM)(EL)(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)(AL)(AL)");
  ExpectPanelLooksAsCommitted(*window_, "score_panel_5_part_played");
}

}  // namespace
}  // namespace velmora::app
