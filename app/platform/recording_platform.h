// A platform for tests: records every call with its arguments, in order, and plays a
// scripted world instead of the real one (files in memory, a clock that moves only when
// waited on, a Caps Lock toggle that synthetic presses flip, a chosen menu answer, the
// letter keys the hand holds).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/platform/platform.h"
#include "app/platform/random.h"

namespace velmora::platform {

class RecordingPlatform final : public Platform {
 public:
  // Every call, e.g. "WriteFile(/tmp/vlmr.swf, 12 bytes)", in the order they were made.
  std::vector<std::string> calls;

  // --- The scripted world ---
  std::string temporary_folder = "/tmp/";
  std::set<std::string> folders;                           // entries that are folders
  std::map<std::string, std::vector<std::uint8_t>> files;  // entries that are files
  std::set<std::string> unwritable;                        // paths whose write fails
  // Files that are not the running user's own (another user's, writable by others), and
  // entries that are links, FIFOs or otherwise no regular file: ReadOwnFile refuses them.
  std::set<std::string> foreign;
  std::set<std::string> not_regular;
  std::vector<std::string> problems;  // what ReportProblem was told, in order
  bool caps_lock = false;
  bool synthetic_input = true;  // what SyntheticInputWorks answers
  bool input_waiting = false;   // what InputWaiting answers
  // The letter keys the hand holds down now (nothing: the keyboard can't tell), which the
  // key events of KeyDown and KeyUp carry.
  std::optional<LetterKeys> held_letters = LetterKeys{};
  std::uint32_t tick = 0;
  Point pointer;
  Size screen{1280, 1024};
  int scale = 1;  // what WindowScale answers
  Rect frame{0, 0, 748, 564};
  WindowSpec window_spec;   // as the last CreateMainWindow was given it
  bool frame_known = true;  // what WindowFrameKnown answers
  bool visible = false;
  Cursor cursor = Cursor::kArrow;
  std::optional<int> menu_choice;    // what PopUpMenu answers
  std::vector<MenuEntry> last_menu;  // the items it was last given
  int presents = 0;
  const std::uint8_t* presented_pixels = nullptr;  // the last frame's
  WindowPixels lent_pixels;                        // what LendWindowPixels answers
  std::optional<std::uint32_t> timer_due;          // the tick count when OnTimer is due
  // Runs inside Wait once the clock has moved, standing for the events that arrive then.
  std::function<void(int milliseconds)> during_wait;

  std::string TemporaryFolder() override;
  bool EntryExists(const std::string& path) override;
  bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                 std::string& why) override;
  bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::string& why) override;
  void ReportProblem(const std::string& line) override;
  void SeedRandom() override;
  int RandomInteger(int low, int high) override;
  void Wait(int milliseconds) override;
  void ClickAt(int x, int y) override;
  bool CapsLockOn() override;
  void PressKey(int virtual_key) override;
  bool SyntheticInputWorks() override { return synthetic_input; }
  void SendMessage(int message, long wparam, long lparam) override;
  std::optional<int> PopUpMenu(const std::vector<MenuEntry>& items) override;
  void OpenLink(const std::string& target) override;

  int WindowScale(Size outer) override;
  bool CreateMainWindow(const WindowSpec& spec, WindowEvents& events) override;
  void ShowWindow(bool show) override;
  Rect WindowFrame() override;
  bool WindowFrameKnown() override { return frame_known; }
  void MoveWindow(Point outer_top_left) override;
  Size ScreenSize() override;
  Point PointerPosition() override;
  void SetCursor(Cursor c) override;
  WindowPixels LendWindowPixels() override { return lent_pixels; }
  void Present(const FrameView& frame) override;
  void PumpEvents(int timeout_ms) override;
  bool InputWaiting() override { return input_waiting; }
  void SetTimer(int milliseconds) override;
  // Moves the clock on by `milliseconds`, raising OnTimer each time it falls due.
  void AdvanceClock(int milliseconds);
  std::uint32_t TickCount() override;

  WindowEvents* events() const { return events_; }
  // A key of the hand goes down or up, and its event reaches the main window as a backend
  // builds it: with the letters `held_letters` holds, the event's own key as it says.
  void KeyDown(int virtual_key, bool repeat = false, Modifiers modifiers = {});
  void KeyUp(int virtual_key, Modifiers modifiers = {});

 private:
  WindowEvents* events_ = nullptr;
  RandomGenerator random_;
  ClockSeeder seeder_;
};

}  // namespace velmora::platform
