// The program's window with its real pictures and the song menu's handlers, in two modes.
//
//   song_menu_probe START          runs the window on the display with the score panel
//                                  revealed and song START selected, as start-up leaves it;
//   song_menu_probe --title P OUT  renders the window headlessly with song P selected and
//                                  writes its client area to the PNG file OUT;
//   song_menu_probe --menu P OUT   renders the song menu as it must look with song P's mark
//                                  (texts straight from the catalogue) to the PNG file OUT.
//
// The renderings are what the end-to-end test compares the screen with.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/platform/linux_platform.h"
#include "app/platform/recording_platform.h"
#include "app/song_menu.h"
#include "app/toolkit/fonts.h"
#include "app/toolkit/menu_view.h"
#include "songbook/catalogue.h"

namespace {

using velmora::app::EventHandlers;
using velmora::app::MainWindow;

int Position(const char* text) {
  const int p = std::atoi(text);
  return velmora::songbook::FindSong(p) != nullptr ? p : 0;
}

// Start-up as far as the song menu needs it: the window shown, a song selected, then the
// panel revealed.
EventHandlers Handlers(int start) {
  EventHandlers handlers;
  velmora::app::BindSongMenu(handlers);
  handlers.created = [start](MainWindow& w) {
    w.SetVisible(true);
    velmora::app::SelectSong(w, start);
    w.SetControlVisible(velmora::app::kScorePanel, true);
    w.SetControlVisible(velmora::app::kContactButton, true);
  };
  return handlers;
}

int RenderTitle(int position, const char* out) {
  velmora::platform::RecordingPlatform platform;
  auto window =
      MainWindow::Build(platform, Handlers(position), nullptr, velmora::app::EmbeddedPicture);
  if (!window) return 1;
  return cairo_surface_write_to_png(window->window().canvas(), out) == CAIRO_STATUS_SUCCESS ? 0 : 1;
}

int RenderMenu(int position, const char* out) {
  std::vector<velmora::platform::MenuEntry> entries;
  for (const velmora::songbook::SongEntry& song : velmora::songbook::Catalogue()) {
    entries.push_back({std::string(song.menu_text), song.position == position});
  }
  const velmora::toolkit::MenuView view(entries);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, view.size().width, view.size().height);
  cairo_t* cr = cairo_create(surface);
  view.Draw(cr, std::nullopt);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, out) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  velmora::toolkit::InstallFontAliases();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 4 && (mode == "--title" || mode == "--menu") && Position(argv[2]) != 0) {
    return mode == "--title" ? RenderTitle(Position(argv[2]), argv[3])
                             : RenderMenu(Position(argv[2]), argv[3]);
  }
  if (argc != 2 || Position(argv[1]) == 0) {
    std::fprintf(stderr, "usage: song_menu_probe START | --title P OUT.png | --menu P OUT.png\n");
    return 2;
  }
  std::string error;
  auto platform = velmora::platform::LinuxPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "song_menu_probe: no display: %s\n", error.c_str());
    return 255;
  }
  auto window = MainWindow::Build(*platform, Handlers(Position(argv[1])), nullptr,
                                  velmora::app::EmbeddedPicture);
  if (!window) return 255;
  std::printf("ready\n");
  std::fflush(stdout);
  window->Run();
  return 0;
}
