// The stage player as the browser box's view: the box opens the movie its address names,
// and the player draws it, takes its keys, mouse and focus, and runs its frame clock.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/toolkit/hosted_view.h"
#include "stage/assembly/stage_assembly.h"
#include "stage/player/player.h"

namespace velmora::app {

class StageView final : public toolkit::HostedView {
 public:
  // `make_output` plays the movie's notes (empty: they are not played); `log` hears the
  // stage's diagnostics. `carried` (it must outlive the view) is the movie the program
  // carries: played whenever the file at the address can't be trusted or played, and for
  // kCarriedDocument. Without one, such an address shows the box's can't-show page.
  explicit StageView(std::function<void(const std::string&)> log,
                     sound::MakeNoteOutput make_output = {},
                     std::span<const std::uint8_t> carried = {});

  void Attach(toolkit::ViewHost& host) override;
  // Plays the file at `path` when it is the user's own regular file, nobody else may write
  // it and it is a movie; in every other case the carried movie, saying why in one line.
  bool Open(const std::string& path) override;
  void Draw(cairo_t* cr, platform::Size area) override;

  void KeyDown(const platform::KeyEvent& key) override;
  void KeyUp(const platform::KeyEvent& key) override;
  void MouseDown(toolkit::ViewPoint at, platform::MouseButton button) override;
  void MouseUp(toolkit::ViewPoint at, platform::MouseButton button) override;
  void MouseMove(toolkit::ViewPoint at, bool left_down) override;
  void MouseLeave() override;
  void FocusChanged(bool focused) override;
  platform::Cursor CurrentCursor() const override;
  int Tick(std::uint32_t now_ms) override;

  player::Player& player() { return stage_.player(); }
  const player::Player& player() const { return stage_.player(); }
  sound::MovieSound& Sound() { return stage_.Sound(); }

  // Calls `reached` once, the first time the stage is drawn with its main timeline at
  // `frame` or later (for the start-up trace of benchmarks; off unless set).
  void TraceFrameDrawn(int frame, std::function<void()> reached);

  // Calls `started` with the letter ('A'..'Z') of each key whose note the stage starts, by
  // the keyboard or the mouse, once the sound output has the start: what counts is what is
  // heard. Empty: nobody is told.
  void SetKeyNoteListener(std::function<void(char key)> started);

 private:
  // The stage's settings: the view's log and links, the key notes' listener.
  assembly::StageSettings Settings(sound::MakeNoteOutput make_output);
  // Plays the file at `path` if the platform reads it as the user's own and it is a movie:
  // empty text, else why not, in a few words.
  std::string OpenOwnFile(const std::string& path);
  bool OpenCarried();
  // Asks the box to repaint if the stage's picture changed since it was last painted, so
  // an idle stage costs no repaints; once asked, nothing more until the repaint.
  void Changed();
  void RequestRedraw();
  // A line for the log, unless the box is silent.
  void Report(const std::string& line);

  std::function<void(const std::string&)> log_;
  std::span<const std::uint8_t> carried_;
  toolkit::ViewHost* host_ = nullptr;
  std::function<void(char key)> key_note_started_;
  assembly::StageAssembly stage_;
  platform::Size area_;
  bool redraw_requested_ = false;              // and not drawn since
  std::optional<std::uint32_t> last_tick_ms_;  // none until the first tick of a movie
  int traced_frame_ = 0;
  std::function<void()> frame_reached_;
};

}  // namespace velmora::app
