// The main window as the program builds it, with a probe in the browser box in place of
// the stage: it prints every key, focus change and mouse press that reaches the view, one
// a line. The window's pictures are plain stand-ins of the right sizes; the score panel
// and the contact button are revealed and the labels hold a sample song, so that every
// kind of control is there to be pressed. The song menu says when it opens and closes and
// which song was chosen.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/platform/linux_platform.h"
#include "app/toolkit/fonts.h"
#include "app/toolkit/menu_view.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"

namespace {

using velmora::test::MakePng;

std::map<std::string, std::vector<std::uint8_t>> StandInPictures() {
  const auto paper = [](int x, int y) -> std::uint32_t {
    // Brown rollers at the top and bottom, paper between, darker edges outside it.
    if (y < 32 || y >= 290) return 0xff8b5a2b;
    if (x < 6 || x >= 236) return 0xff4a7a3a;
    return 0xffe8d8b0;
  };
  std::map<std::string, std::vector<std::uint8_t>> files;
  files["panel.png"] = MakePng(242, 312, paper);
  files["menu_button.png"] = MakePng(99, 27, [&](int x, int y) { return paper(x + 11, y + 5); });
  files["contact_normal.png"] =
      MakePng(77, 22, [](int x, int) { return x < 22 ? 0xff3a6ea5u : 0xff8ec5f0u; });
  files["contact_hover.png"] =
      MakePng(77, 22, [](int x, int) { return x < 22 ? 0xff4a8ed5u : 0xffb8e0ffu; });
  files["icon.png"] = MakePng(128, 128, [](int x, int y) {
    return (x - 64) * (x - 64) + (y - 64) * (y - 64) < 60 * 60 ? 0xff6b3a1au : 0x00000000u;
  });
  return files;
}

}  // namespace

int main() {
  velmora::toolkit::InstallFontAliases();
  std::string error;
  auto platform = velmora::platform::LinuxPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "window_probe: no display: %s\n", error.c_str());
    return 255;
  }
  const auto files = StandInPictures();
  const velmora::app::PictureSource pictures =
      [&files](std::string_view name) -> std::span<const std::uint8_t> {
    const auto it = files.find(std::string(name));
    if (it == files.end()) return {};
    return it->second;
  };
  velmora::test::ProbeView view;
  view.echo = true;
  view.fill = 0x2a4d3e;
  view.tick_interval = 83;
  using velmora::app::MainWindow;
  velmora::app::EventHandlers handlers;
  velmora::platform::Platform& system = *platform;
  handlers.created = [&system](MainWindow& w) {
    w.SetAddress(velmora::app::kBrowserBox, "/tmp/probe.swf");
    w.SetVisible(true);
    // The view goes on being ticked while a handler waits.
    system.Wait(500);
    w.SetLabelText(velmora::app::kTitleLabel, "小星星");
    w.SetLabelText(velmora::app::kScoreLabel,
                   "QQTTYYT RREEWWQ\r\nTTRREEW TTRREEW\r\nQQTTYYT RREEWWQ\r\n\r\n"
                   "(QE) (WR) (ET) (RY) (TU) (YI) (UO)\r\nQWERTYUIOPASDFGHJKLZ");
    w.SetControlVisible(velmora::app::kScorePanel, true);
    w.SetControlVisible(velmora::app::kContactButton, true);
  };
  // The menu button pops up the song menu; a chosen song gets the check mark.
  // The menu's row height goes first, so that a test can find the rows of a menu that
  // scrolls.
  handlers.clicked[std::string(velmora::app::kMenuButton)] = [](MainWindow& w) {
    std::printf("item-height %d\n",
                velmora::toolkit::MenuView(w.song_menu().Entries()).item_height());
    std::printf("menu\n");
    std::fflush(stdout);
    w.PopUpMenu(velmora::app::kSongMenu);
    std::printf("menu closed\n");
    std::fflush(stdout);
  };
  handlers.song_selected = [](MainWindow& w, int position) {
    for (int p = 1; p <= velmora::app::kSongCount; ++p) w.SetChecked(p, p == position);
    std::printf("song %d\n", position);
    std::fflush(stdout);
  };
  auto window = MainWindow::Build(*platform, handlers, &view, pictures);
  if (!window) {
    std::fprintf(stderr, "window_probe: the main window could not be created\n");
    return 255;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  window->Run();
  std::printf("closed\n");
  return 0;
}
