// Velmora's entry: opens the fixed-size main window and runs its event loop until the
// window is closed (close button or Esc).
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/platform/linux_platform.h"

namespace {

using velmora::platform::FrameView;
using velmora::platform::KeyEvent;
using velmora::platform::Platform;

constexpr int kClientWidth = 746;
constexpr int kClientHeight = 543;

class MainWindow final : public velmora::platform::WindowEvents {
 public:
  explicit MainWindow(Platform& platform)
      : platform_(platform),
        canvas_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kClientWidth, kClientHeight)) {}
  ~MainWindow() { cairo_surface_destroy(canvas_); }
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool open() const { return open_; }

  void OnCloseRequested() override { open_ = false; }
  void OnKeyDown(const KeyEvent& key) override {
    if (key.virtual_key == velmora::platform::vk::kEscape) open_ = false;
  }
  void OnExposed() override { Paint(); }

  void Paint() {
    cairo_t* cr = cairo_create(canvas_);
    cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 240 / 255.0);  // button face
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas_);
    platform_.Present({cairo_image_surface_get_data(canvas_), kClientWidth, kClientHeight,
                       cairo_image_surface_get_stride(canvas_)});
  }

 private:
  Platform& platform_;
  cairo_surface_t* canvas_;
  bool open_ = true;
};

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<velmora::platform::LinuxPlatform> platform =
      velmora::platform::LinuxPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "velmora: no display: %s\n", error.c_str());
    return 255;
  }
  MainWindow window(*platform);
  const velmora::platform::Size screen = platform->ScreenSize();
  const velmora::platform::WindowSpec spec{
      "Velmora",
      {kClientWidth, kClientHeight},
      {(screen.width - kClientWidth) / 2, (screen.height - kClientHeight) / 2},
      {}};
  if (!platform->CreateMainWindow(spec, window)) {
    std::fprintf(stderr, "velmora: the main window could not be created\n");
    return 255;
  }
  platform->ShowWindow(true);
  window.Paint();
  while (window.open()) platform->PumpEvents(-1);
  return 0;
}
