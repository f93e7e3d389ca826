// The top-level window of our toolkit: it owns its controls, paints them into one image of
// the client area that the platform shows, and routes the platform's input to them
// (capture, hover, keyboard focus, and the window's own keys and drag-anywhere).
//
// The window is drawn at a whole scale: each pixel of the client area as the controls know
// it (the window record's) takes scale x scale device pixels. The scale is applied here
// alone: the canvas is that much larger and draws with a device scale, and the platform's
// pointer positions are divided by it, so that controls and handlers never see it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/platform.h"
#include "app/toolkit/control.h"

namespace velmora::toolkit {

struct WindowSettings {
  std::string title;
  Size client;    // the client area, fixed
  Size outer;     // the frame's size expected when placing the window
  int scale = 1;  // device pixels per pixel of the client area, across and down
  // Centred on the primary screen, or with the frame's top-left corner at `place`.
  bool centred = true;
  Point place{};
  platform::FrameStyle frame{};
  bool drag_anywhere = false;
  bool esc_closes = false;
  bool enter_moves_focus = false;  // Enter moves the focus on, as Tab does
  platform::Picture icon{};        // may be empty
};

class Window final : public platform::WindowEvents, public ControlHost {
 public:
  Window(platform::Platform& platform, WindowSettings settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the system window, hidden, with its outer frame centred on the primary screen.
  bool Create();
  // Adds a control under `parent` (nullptr: the window itself), below its earlier siblings,
  // hidden; the window owns it from then on.
  template <typename T>
  T& Add(std::unique_ptr<T> control, Control* parent) {
    T& added = *control;
    Adopt(std::move(control), parent);
    return added;
  }
  // Every control in the order it was added.
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Control* Find(const std::string& name) const;

  bool shown() const { return shown_; }
  void Show(bool visible);
  // Closes the window; the event loop ends. Closing an active window deactivates it first,
  // as the system would on handing the activation on.
  void Close();
  bool closed() const { return closed_; }
  // Pumps events until the window is closed; the controls are ticked on the platform's
  // timer, also while a handler waits or a popup menu is open.
  void Run();
  // Ticks every control and sets the platform's timer for the next tick one wants; returns
  // the milliseconds until then (negative: none).
  int TickControls();

  // The topmost showing control at a client point; nullptr for the window's own area.
  Control* ControlAt(Point client) const;
  Control* focus() const { return focus_; }
  // Gives the keyboard focus to a control that takes it (nullptr: to none).
  void SetFocus(Control* control);

  // The client area as drawn so far (RGB24), scale() times the client size in device
  // pixels; valid for the window's lifetime.
  cairo_surface_t* canvas() const { return canvas_; }
  // Repaints the whole client area.
  void Repaint();

  std::function<void()> on_activated;
  std::function<void()> on_deactivated;
  // Timed work of the window's own beside its controls': ticked with them, it returns the
  // milliseconds until it next wants a tick, negative for none. Ask for a first tick with
  // WantTick.
  std::function<int(std::uint32_t now_ms)> on_tick;

  // --- ControlHost ---
  void Invalidate(const Rect& client_area) override;
  void Capture(Control& control) override;
  void ReleaseCapture(Control& control) override;
  bool HasCapture(const Control& control) const override { return capture_ == &control; }
  bool LeftButtonDown() const override { return left_down_; }
  platform::Platform& platform() override { return platform_; }
  void WantTick() override;
  int scale() const override { return settings_.scale; }

  // --- platform::WindowEvents: pointer positions in device pixels ---
  void OnActivated() override;
  void OnDeactivated() override;
  void OnCloseRequested() override;
  void OnExposed() override;
  void OnKeyDown(const KeyEvent& key) override;
  void OnKeyUp(const KeyEvent& key) override;
  void OnMouseDown(const MouseEvent& device) override;
  void OnMouseUp(const MouseEvent& device) override;
  void OnMouseMove(Point device) override;
  void OnMouseLeave() override;
  void OnTimer() override;
  bool Closed() const override { return closed_; }

 private:
  void Adopt(std::unique_ptr<Control> control, Control* parent);
  void PaintTree(cairo_t* cr, Control& control);
  void Present();
  bool TakeCanvas();
  void MoveFocus(bool forward);
  void UpdateCursor(Point client);
  // A client point of the platform's, in device pixels, as a point of the client area.
  Point FromDevice(Point device) const;
  Size DeviceClient() const;
  // A new image of the client area in device pixels, its drawing in the client's.
  cairo_surface_t* NewCanvas() const;
  void CentreOnScreen();
  // Enter, where the window moves the focus on with it.
  bool MovesFocus(const KeyEvent& key) const;
  Control* ControlAtIn(const std::vector<Control*>& siblings, Point client) const;

  platform::Platform& platform_;
  WindowSettings settings_;
  // The window's picture: the platform's own window pixels where it lends them (lent_ is
  // their address), else an image of the window's own.
  cairo_surface_t* canvas_ = nullptr;
  const std::uint8_t* lent_ = nullptr;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> top_level_;  // the topmost first
  Control* capture_ = nullptr;
  Control* hover_ = nullptr;
  Control* focus_ = nullptr;
  bool created_ = false;
  bool shown_ = false;
  bool closed_ = false;
  bool active_ = false;
  bool ticking_ = false;  // inside TickControls: a tick asked for meanwhile waits its turn
  bool left_down_ = false;
  bool centred_ = false;
};

}  // namespace velmora::toolkit
