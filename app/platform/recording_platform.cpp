#include "app/platform/recording_platform.h"

#include <algorithm>
#include <string>

namespace velmora::platform {
namespace {

std::string Str(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string RecordingPlatform::TemporaryFolder() {
  calls.push_back("TemporaryFolder()");
  return temporary_folder;
}

bool RecordingPlatform::EntryExists(const std::string& path) {
  calls.push_back("EntryExists(" + path + ")");
  return files.contains(path) || folders.contains(path);
}

bool RecordingPlatform::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                  std::string& why) {
  calls.push_back("WriteFile(" + path + ", " + std::to_string(bytes.size()) + " bytes)");
  if (path.empty() || unwritable.contains(path) || files.contains(path) || folders.contains(path)) {
    why = path.empty() ? "no path" : unwritable.contains(path) ? "no space" : "the name is taken";
    return false;
  }
  files[path].assign(bytes.begin(), bytes.end());
  return true;
}

bool RecordingPlatform::ReadOwnFile(const std::string& path, std::size_t max_bytes,
                                    std::vector<std::uint8_t>& bytes, std::string& why) {
  calls.push_back("ReadOwnFile(" + path + ")");
  bytes.clear();
  const auto file = files.find(path);
  if (folders.contains(path)) {
    why = "is a folder";
  } else if (not_regular.contains(path)) {
    why = "is not a regular file";
  } else if (file == files.end()) {
    why = "no file of that name";
  } else if (foreign.contains(path)) {
    why = "belongs to another user";
  } else if (file->second.size() > max_bytes) {
    why = "is too large";
  } else {
    bytes = file->second;
    return true;
  }
  return false;
}

void RecordingPlatform::ReportProblem(const std::string& line) {
  calls.push_back("ReportProblem(" + line + ")");
  problems.push_back(line);
}

void RecordingPlatform::SeedRandom() {
  calls.push_back("SeedRandom()");
  random_.Seed(seeder_.SeedFor(tick));
}

int RecordingPlatform::RandomInteger(int low, int high) {
  const int value = random_.Between(low, high);
  calls.push_back("RandomInteger(" + std::to_string(low) + ", " + std::to_string(high) +
                  ") = " + std::to_string(value));
  return value;
}

void RecordingPlatform::Wait(int milliseconds) {
  calls.push_back("Wait(" + std::to_string(milliseconds) + ")");
  if (milliseconds <= 0) return;
  AdvanceClock(milliseconds);
  if (during_wait) during_wait(milliseconds);
}

void RecordingPlatform::ClickAt(int x, int y) {
  calls.push_back("ClickAt(" + std::to_string(x) + ", " + std::to_string(y) + ")");
  pointer = {x, y};
}

bool RecordingPlatform::CapsLockOn() {
  calls.push_back("CapsLockOn() = " + Str(caps_lock));
  return caps_lock;
}

void RecordingPlatform::PressKey(int virtual_key) {
  calls.push_back("PressKey(" + std::to_string(virtual_key) + ")");
  if (virtual_key == vk::kCapital) caps_lock = !caps_lock;
}

// Not logged: the window asks on every key event.
void RecordingPlatform::KeyDown(int virtual_key, bool repeat, Modifiers modifiers) {
  if (events_ == nullptr) return;
  KeyEvent key{virtual_key, repeat, modifiers, held_letters};
  if (key.held_letters) key.held_letters = WithOwnKey(*key.held_letters, virtual_key, true);
  events_->OnKeyDown(key);
}

void RecordingPlatform::KeyUp(int virtual_key, Modifiers modifiers) {
  if (events_ == nullptr) return;
  KeyEvent key{virtual_key, false, modifiers, held_letters};
  if (key.held_letters) key.held_letters = WithOwnKey(*key.held_letters, virtual_key, false);
  events_->OnKeyUp(key);
}

void RecordingPlatform::SendMessage(int message, long wparam, long lparam) {
  calls.push_back("SendMessage(" + std::to_string(message) + ", " + std::to_string(wparam) + ", " +
                  std::to_string(lparam) + ")");
}

std::optional<int> RecordingPlatform::PopUpMenu(const std::vector<MenuEntry>& items) {
  calls.push_back("PopUpMenu(" + std::to_string(items.size()) + " items)");
  last_menu = items;
  return menu_choice;
}

void RecordingPlatform::OpenLink(const std::string& target) {
  calls.push_back("OpenLink(" + target + ")");
}

int RecordingPlatform::WindowScale(Size outer) {
  calls.push_back("WindowScale(" + std::to_string(outer.width) + "x" +
                  std::to_string(outer.height) + ") = " + std::to_string(scale));
  return scale;
}

bool RecordingPlatform::CreateMainWindow(const WindowSpec& spec, WindowEvents& events) {
  calls.push_back("CreateMainWindow(" + spec.title + ", " + std::to_string(spec.client.width) +
                  "x" + std::to_string(spec.client.height) + ")");
  events_ = &events;
  window_spec = spec;
  frame.left = spec.outer_top_left.x;
  frame.top = spec.outer_top_left.y;
  return true;
}

void RecordingPlatform::ShowWindow(bool show) {
  calls.push_back("ShowWindow(" + Str(show) + ")");
  visible = show;
}

Rect RecordingPlatform::WindowFrame() {
  calls.push_back("WindowFrame()");
  return frame;
}

void RecordingPlatform::MoveWindow(Point outer_top_left) {
  calls.push_back("MoveWindow(" + std::to_string(outer_top_left.x) + ", " +
                  std::to_string(outer_top_left.y) + ")");
  frame.left = outer_top_left.x;
  frame.top = outer_top_left.y;
}

Size RecordingPlatform::ScreenSize() {
  calls.push_back("ScreenSize()");
  return screen;
}

Point RecordingPlatform::PointerPosition() {
  calls.push_back("PointerPosition()");
  return pointer;
}

void RecordingPlatform::SetCursor(Cursor c) {
  cursor = c;  // set on every pointer move: not worth a log line
}

void RecordingPlatform::Present(const FrameView& shown) {
  ++presents;
  presented_pixels = shown.pixels;
}

void RecordingPlatform::PumpEvents(int timeout_ms) {
  calls.push_back("PumpEvents(" + std::to_string(timeout_ms) + ")");
}

std::uint32_t RecordingPlatform::TickCount() { return tick; }

void RecordingPlatform::SetTimer(int milliseconds) {
  // Not logged: a ticking control asks on every tick.
  if (milliseconds < 0) {
    timer_due.reset();
  } else {
    timer_due = tick + static_cast<std::uint32_t>(milliseconds);
  }
}

void RecordingPlatform::AdvanceClock(int milliseconds) {
  const std::uint32_t end = tick + static_cast<std::uint32_t>(std::max(0, milliseconds));
  while (timer_due && *timer_due <= end) {
    tick = *timer_due;
    timer_due.reset();
    if (events_ != nullptr) events_->OnTimer();
  }
  tick = end;
}

}  // namespace velmora::platform
