// Prints how long the main window takes to repaint, at scale 1 and at scale 2 (a 200 %
// desktop): the whole client area, the area a hosted view asks to redraw on each of its
// frames (the board, with the score panel over it), and the score label on a note that
// moves the player's mark. Run it from an optimised build; the figures are for reading, not
// for pass or fail.
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/platform/recording_platform.h"
#include "app/score_follow.h"
#include "app/toolkit/fonts.h"
#include "songbook/catalogue.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double MillisecondsPer(int rounds, F&& body) {
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) body();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

// The figures for a window at `scale`, its pictures made for that scale.
void Run(int scale) {
  const auto for_scale = [scale](std::string_view name) {
    return velmora::app::PictureFileAt(name, scale);
  };
  std::map<std::string, std::vector<std::uint8_t>> files = {
      {for_scale("panel.png"), velmora::test::SolidPng(242 * scale, 312 * scale, 0xe8d8b0)},
      {for_scale("menu_button.png"), velmora::test::SolidPng(99 * scale, 27 * scale, 0x8b5a2b)},
      {for_scale("contact_normal.png"), velmora::test::SolidPng(77 * scale, 22 * scale, 0x66aaee)}};
  const velmora::app::PictureSource pictures = [&](std::string_view name) {
    const auto it = files.find(std::string(name));
    return it == files.end() ? std::span<const std::uint8_t>()
                             : std::span<const std::uint8_t>(it->second);
  };
  velmora::platform::RecordingPlatform platform;
  platform.scale = scale;
  velmora::test::ProbeView view;
  auto window = velmora::app::MainWindow::Build(platform, {}, &view, pictures);
  std::string score;
  for (int i = 0; i < 12; ++i) score += "QQTTYYT RREEWWQ TTRREEW\r\n";
  window->SetAddress(velmora::app::kBrowserBox, "/tmp/bench.swf");
  window->SetLabelText(velmora::app::kTitleLabel, "月亮代表我的心");
  window->SetLabelText(velmora::app::kScoreLabel, score);
  window->SetControlVisible(velmora::app::kScorePanel, true);
  window->SetControlVisible(velmora::app::kContactButton, true);

  auto& w = window->window();
  const double whole = MillisecondsPer(200, [&] { w.Repaint(); });
  const double frame = MillisecondsPer(200, [&] {
    view.host->RequestRedraw();
    w.TickControls();
  });
  const double label =
      MillisecondsPer(200, [&] { window->SetLabelText(velmora::app::kScoreLabel, score); });
  // Song 18, thirteen lines, played letter by letter: each note moves the mark, and at the
  // end the next two notes start the run again.
  const std::string_view song = velmora::songbook::FindSong(18)->score;
  window->SetLabelText(velmora::app::kScoreLabel, std::string(song));
  velmora::app::ScoreFollow follow(*window);
  std::size_t at = 0;
  const double note = MillisecondsPer(400, [&] {
    while (song[at % song.size()] < 'A' || song[at % song.size()] > 'Z') ++at;
    platform.AdvanceClock(300);
    follow.KeyNoteStarted(song[at++ % song.size()]);
  });
  std::printf("at scale %d (%d x %d pixels):\n", scale, 746 * scale, 543 * scale);
  std::printf("whole client area repaint:     %.3f ms\n", whole);
  std::printf("hosted view frame (the board): %.3f ms\n", frame);
  std::printf("score label text change:       %.3f ms\n", label);
  std::printf("a note that moves the mark:    %.3f ms\n", note);
}

}  // namespace

int main() {
  velmora::toolkit::InstallFontAliases();
  for (const int scale : {1, 2}) Run(scale);
  return 0;
}
