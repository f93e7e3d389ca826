// The base of every control kind: a named rectangle inside its parent's client area, with
// its visible flag, its place among its siblings, its pointer and the input it takes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/platform/platform.h"

namespace velmora::toolkit {

using platform::Cursor;
using platform::KeyEvent;
using platform::Modifiers;
using platform::MouseEvent;
using platform::Point;
using platform::Rect;
using platform::Size;

// The window system's default face colour of buttons and dialogs.
inline constexpr double kButtonFace[3] = {240 / 255.0, 240 / 255.0, 240 / 255.0};

class Control;

// What a control asks of the window it lives in.
class ControlHost {
 public:
  // Repaints this part of the client area at once: the window's background, then every
  // showing control over it from the bottom up.
  virtual void Invalidate(const Rect& client_area) = 0;
  // While a control holds the capture, every mouse event goes to it.
  virtual void Capture(Control& control) = 0;
  virtual void ReleaseCapture(Control& control) = 0;
  virtual bool HasCapture(const Control& control) const = 0;
  virtual bool LeftButtonDown() const = 0;
  // The control has timed work: tick the controls at once (its clock starts now, not at the
  // next turn of the event loop), and from then on when they ask.
  virtual void WantTick() = 0;
  virtual platform::Platform& platform() = 0;
  // Device pixels per pixel of the client area: what a control that hands its drawing to
  // another (the browser box, to its view) tells it, so that it draws at the full size.
  virtual int scale() const = 0;

 protected:
  ~ControlHost() = default;
};

class Control {
 public:
  Control(std::string name, Rect place);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  // Place and size within the parent's client area (the window's, for a top-level control).
  Rect place() const { return place_; }
  Control* parent() const { return parent_; }
  // Children, the topmost first.
  const std::vector<Control*>& children() const { return children_; }

  bool visible() const { return visible_; }
  // Shows or hides the control (and with it its children) and repaints what changes.
  void SetVisible(bool visible);
  // Visible itself and inside a window, with every ancestor visible.
  bool Showing() const;

  // The control's rectangle in client-area pixels, and the part of it that can be seen:
  // a control is always clipped to its parent's client area.
  Rect ClientArea() const;
  Rect VisibleArea() const;
  Point ToLocal(Point client) const;

  bool takes_focus() const { return takes_focus_; }
  void SetTakesFocus(bool takes) { takes_focus_ = takes; }
  void SetCursor(Cursor cursor) { cursor_ = cursor; }
  // The pointer shown over the control at a point of it.
  virtual Cursor CursorAt(Point /*local*/) const { return cursor_; }

  // A press on a control of this kind moves the window instead of reaching the control.
  virtual bool MovesWindowWhenPressed() const { return false; }

  // Draws the control with the origin at its top-left corner, clipped to what shows of it;
  // whatever lies behind it is already painted.
  virtual void Paint(cairo_t* cr) = 0;

  // Input, with positions relative to the control's top-left corner.
  virtual void OnMouseDown(const MouseEvent& /*local*/) {}
  virtual void OnMouseUp(const MouseEvent& /*local*/) {}
  virtual void OnMouseMove(Point /*local*/, bool /*left_down*/) {}
  virtual void OnMouseLeave() {}
  virtual void OnKeyDown(const KeyEvent&) {}
  virtual void OnKeyUp(const KeyEvent&) {}
  virtual void OnFocusChanged(bool /*focused*/) {}
  // Runs whatever is due at `now_ms`; returns the milliseconds until the control next
  // wants to be ticked, or a negative number for never. Ticks may come early (an input
  // event or another control's tick): do only what is due.
  virtual int Tick(std::uint32_t /*now_ms*/) { return -1; }

  // The control's "left mouse button pressed" event, raised after the control has taken
  // the press: position in the control, and the modifier keys held.
  std::function<void(Point, Modifiers)> on_left_button_pressed;

 protected:
  // Repaints what shows of the control.
  void Invalidate();
  ControlHost* host() const { return host_; }

 private:
  friend class Window;

  std::string name_;
  Rect place_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  ControlHost* host_ = nullptr;
  bool visible_ = false;
  bool takes_focus_ = false;
  Cursor cursor_ = Cursor::kArrow;
};

// The overlap of two rectangles; empty (zero width or height) when they do not meet.
Rect Intersect(const Rect& a, const Rect& b);
inline bool IsEmpty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

}  // namespace velmora::toolkit
