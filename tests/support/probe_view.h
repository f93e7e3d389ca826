// A hosted view for tests: it logs what reaches it and draws a known picture.
#pragma once

#include <string>
#include <vector>

#include "app/toolkit/hosted_view.h"

namespace velmora::test {

class ProbeView final : public toolkit::HostedView {
 public:
  // What reached the view, e.g. "open /tmp/a.swf", "key-down 65", "focus 1", "down 10,20".
  std::vector<std::string> log;
  bool open_succeeds = true;
  platform::Cursor cursor = platform::Cursor::kArrow;
  std::uint32_t fill = 0x3366cc;  // the view paints its area this colour
  bool dot = false;               // and, if set, one unit of it at its top-left corner black
  int tick_interval = -1;         // what Tick answers
  platform::Size last_area;
  toolkit::ViewHost* host = nullptr;
  bool echo = false;  // also print each entry on its own line to stdout

  void Attach(toolkit::ViewHost& h) override;
  bool Open(const std::string& path) override;
  void Draw(cairo_t* cr, platform::Size area) override;
  void KeyDown(const platform::KeyEvent& key) override;
  void KeyUp(const platform::KeyEvent& key) override;
  void MouseDown(toolkit::ViewPoint at, platform::MouseButton button) override;
  void MouseUp(toolkit::ViewPoint at, platform::MouseButton button) override;
  void MouseMove(toolkit::ViewPoint at, bool left_down) override;
  void MouseLeave() override;
  void FocusChanged(bool focused) override;
  platform::Cursor CurrentCursor() const override { return cursor; }
  int Tick(std::uint32_t now_ms) override;

  // The entries of the log that start with `prefix`.
  std::vector<std::string> Entries(const std::string& prefix) const;

 private:
  void Log(std::string entry);
};

}  // namespace velmora::test
