// Every song of the catalogue as the score panel shows it: all its lines inside the score
// label, and song 18, the longest, against a committed picture of the panel.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/platform/recording_platform.h"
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

int InkIn(cairo_surface_t* canvas, int row, int rows) {
  return test::CountOtherThan(canvas, kLabelLeft, kLabelTop + row, kLabelWidth, rows, kPaper);
}

TEST(ScorePanel, EverySongShowsAllItsLinesInsideTheLabel) {
  const std::vector<std::uint8_t> paper = test::SolidPng(242, 312, kPaper);
  const std::vector<std::uint8_t> button = test::SolidPng(99, 27, 0x8b5a2b);
  platform::RecordingPlatform platform;
  test::ProbeView view;
  auto window =
      PanelWindow(platform, view, [&](std::string_view name) -> std::span<const std::uint8_t> {
        if (name == "panel.png") return paper;
        if (name == "menu_button.png") return button;
        return {};
      });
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

// The score panel with song 18 on the real panel picture. Set VELMORA_UPDATE_GOLDEN=1 to
// write the picture anew after a deliberate change of the label's look.
TEST(ScorePanel, SongEighteenOnThePanelLooksAsCommitted) {
#if defined(_WIN32)
  // The picture holds the glyphs of the Linux build's faces; Windows draws with its own.
  GTEST_SKIP() << "the committed picture is drawn with the Linux faces";
#endif
  platform::RecordingPlatform platform;
  test::ProbeView view;
  auto window = PanelWindow(platform, view, EmbeddedPicture);
  ASSERT_NE(window, nullptr);
  SelectSong(*window, 18);
  cairo_surface_t* panel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 242, 312);
  cairo_t* cr = cairo_create(panel);
  cairo_set_source_surface(cr, window->window().canvas(), -252, -11);
  cairo_paint(cr);
  cairo_destroy(cr);

  const std::string golden = VELMORA_SOURCE_DIR "/tests/unit/app/golden/score_panel_18.png";
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    ASSERT_EQ(cairo_surface_write_to_png(panel, golden.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(panel);
    GTEST_SKIP() << "wrote " << golden;
  }
  cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
  ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << "cannot read " << golden;
  // Glyph edges may differ by a level or two between font renderer builds; a moved line
  // or a lost one changes hundreds of pixels.
  int differing = 0;
  for (int y = 0; y < 312; ++y) {
    for (int x = 0; x < 242; ++x) {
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
  const std::string actual = ::testing::TempDir() + "score_panel_18.actual.png";
  if (differing > 40) cairo_surface_write_to_png(panel, actual.c_str());
  EXPECT_LE(differing, 40) << "ours is " << actual;
  cairo_surface_destroy(expected);
  cairo_surface_destroy(panel);
}

}  // namespace
}  // namespace velmora::app
