// Velmora's entry: builds the main window from the window record and runs its event loop
// until the window is closed (close button, Alt+F4 or Esc).
#include <cstdio>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/platform/linux_platform.h"
#include "app/toolkit/fonts.h"

int main() {
  // Before any text is laid out, so the labels' faces match from the first paint.
  velmora::toolkit::InstallFontAliases();
  std::string error;
  std::unique_ptr<velmora::platform::LinuxPlatform> platform =
      velmora::platform::LinuxPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "velmora: no display: %s\n", error.c_str());
    return 255;
  }
  std::unique_ptr<velmora::app::MainWindow> window = velmora::app::MainWindow::Build(
      *platform, {}, nullptr, velmora::app::EmbeddedPicture);
  if (!window) {
    std::fprintf(stderr, "velmora: the main window could not be created\n");
    return 255;
  }
  window->Run();
  return 0;
}
