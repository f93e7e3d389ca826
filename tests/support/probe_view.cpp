#include "tests/support/probe_view.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace velmora::test {
namespace {

std::string At(toolkit::ViewPoint p) {
  return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
}

}  // namespace

void ProbeView::Attach(toolkit::ViewHost& h) {
  host = &h;
  Log("attach");
}

bool ProbeView::Open(const std::string& path) {
  Log("open " + path);
  return open_succeeds;
}

void ProbeView::Draw(cairo_t* cr, platform::Size area) {
  last_area = area;
  cairo_set_source_rgb(cr, ((fill >> 16) & 0xff) / 255.0, ((fill >> 8) & 0xff) / 255.0,
                       (fill & 0xff) / 255.0);
  cairo_paint(cr);
  if (dot) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
  }
}

void ProbeView::KeyDown(const platform::KeyEvent& key) {
  Log("key-down " + std::to_string(key.virtual_key));
}

void ProbeView::KeyUp(const platform::KeyEvent& key) {
  Log("key-up " + std::to_string(key.virtual_key));
}

void ProbeView::MouseDown(toolkit::ViewPoint at, platform::MouseButton) { Log("down " + At(at)); }

void ProbeView::MouseUp(toolkit::ViewPoint at, platform::MouseButton) { Log("up " + At(at)); }

void ProbeView::MouseMove(toolkit::ViewPoint at, bool) { Log("move " + At(at)); }

void ProbeView::MouseLeave() { Log("leave"); }

void ProbeView::FocusChanged(bool focused) { Log(std::string("focus ") + (focused ? "1" : "0")); }

int ProbeView::Tick(std::uint32_t now_ms) {
  Log("tick " + std::to_string(now_ms));
  return tick_interval;
}

void ProbeView::Log(std::string entry) {
  if (echo) {
    std::printf("%s\n", entry.c_str());
    std::fflush(stdout);
  }
  log.push_back(std::move(entry));
}

std::vector<std::string> ProbeView::Entries(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& entry : log) {
    if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
  }
  return out;
}

}  // namespace velmora::test
