// Velmora's entry: builds the main window from the window record and runs its event loop
// until the window is closed (close button, Alt+F4 or Esc).
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/platform/linux_platform.h"
#include "app/program.h"
#include "app/song_menu.h"
#include "app/stage_view.h"
#include "app/startup.h"
#include "app/toolkit/fonts.h"
#include "stage/movie/stored_movie.h"
#include "stage/player/movie_sound.h"

int main() {
  if (!velmora::app::EnterProgramFolder()) {
    return velmora::app::ReportFatalError(velmora::app::kStartFailed);
  }
  // Before any text is laid out, so the labels' faces match from the first paint.
  velmora::toolkit::InstallFontAliases();
  std::string error;
  std::unique_ptr<velmora::platform::LinuxPlatform> platform =
      velmora::platform::LinuxPlatform::Start(error);
  if (!platform) {
    return velmora::app::ReportFatalError(velmora::app::kWindowFailed);
  }
  // The stage and its sounds outlive the window that hosts them.
  const auto log = [](const std::string& line) { std::fprintf(stderr, "velmora: %s\n", line.c_str()); };
  velmora::player::MovieSound sound(log);
  velmora::app::StageView stage(log, &sound);
  velmora::app::EventHandlers handlers;
  velmora::app::BindSongMenu(handlers);
  velmora::app::BindStartup(handlers, *platform, velmora::movie::StoredStageMovie());
  std::unique_ptr<velmora::app::MainWindow> window = velmora::app::MainWindow::Build(
      *platform, std::move(handlers), &stage, velmora::app::EmbeddedPicture);
  if (!window) {
    return velmora::app::ReportFatalError(velmora::app::kWindowFailed);
  }
  window->Run();
  return 0;
}
