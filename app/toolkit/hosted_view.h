// What the browser box hosts: a view that opens a document by its path, draws it into the
// area the box gives it, and takes the box's keyboard, mouse and focus. The stage player
// is one; the box knows no more of it than this.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/platform.h"

namespace velmora::toolkit {

// A point in the view's area, device pixels from its top left corner. Fitting a document
// into the area is the view's own business (the stage player fits its stage itself), so a
// pointer is converted once, where the picture is placed.
struct ViewPoint {
  double x = 0;
  double y = 0;
};

// An address that names no file: the view shows the document it carries itself (the
// stage: the movie stored in the program).
inline constexpr std::string_view kCarriedDocument = "velmora:carried-movie";

// What the box offers the view it hosts.
class ViewHost {
 public:
  // Reads the local file at `path` only if it is the user's own (Platform::ReadOwnFile):
  // false with `why` set otherwise.
  virtual bool ReadOwnFile(const std::string& path, std::size_t max_bytes,
                           std::vector<std::uint8_t>& bytes, std::string& why) = 0;
  // The view's picture has changed: the box repaints, which calls Draw, soon.
  virtual void RequestRedraw() = 0;
  // Opens a web address in the desktop's browser, as a new window would.
  virtual void OpenWebAddress(const std::string& address) = 0;
  // Whether the user's input waits to be handled (Platform::InputWaiting): long drawing
  // gives way to it.
  virtual bool InputWaiting() = 0;
  // A silent box wants no error reports from its view (script errors, a document that
  // can't be shown): the view keeps them to itself.
  virtual bool silent() const = 0;

 protected:
  ~ViewHost() = default;
};

class HostedView {
 public:
  virtual ~HostedView() = default;

  // Called once when the view is plugged into a box, before anything else.
  virtual void Attach(ViewHost& host) = 0;
  // Loads the document at `path` (or the one it carries, for kCarriedDocument) and starts
  // it. False when it can't be shown; the box then shows that it can't show the page.
  virtual bool Open(const std::string& path) = 0;
  // Draws the whole view. `cr` has its origin at the area's top-left corner and is clipped
  // to the area, `area` device pixels large: a unit of `cr` is one pixel of the window's
  // canvas, whatever the window's scale.
  virtual void Draw(cairo_t* cr, platform::Size area) = 0;

  // Keys reach the view only while its box has the keyboard focus; the window keeps Esc and
  // Tab to itself.
  virtual void KeyDown(const platform::KeyEvent& key) = 0;
  virtual void KeyUp(const platform::KeyEvent& key) = 0;
  // Mouse input over the view; a press and its release always come as a pair.
  virtual void MouseDown(ViewPoint at, platform::MouseButton button) = 0;
  virtual void MouseUp(ViewPoint at, platform::MouseButton button) = 0;
  virtual void MouseMove(ViewPoint at, bool left_down) = 0;
  virtual void MouseLeave() = 0;
  // The box gained or lost the keyboard focus (also when the window is switched away from).
  virtual void FocusChanged(bool focused) = 0;
  // The pointer the view wants where the mouse last was.
  virtual platform::Cursor CurrentCursor() const = 0;

  // Runs what is due by `now_ms` (the platform's tick count). Returns the milliseconds
  // until the view wants its next tick, or a negative number for none. Ticks may come
  // early: do only what is due.
  virtual int Tick(std::uint32_t now_ms) = 0;
};

}  // namespace velmora::toolkit
