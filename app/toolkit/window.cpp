#include "app/toolkit/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace velmora::toolkit {
namespace {

// How long Show waits for the frame's size: past the time the platform gives the window
// manager to tell it, after which the platform knows it all the same; in rounds of the pump
// as well, for a clock that moves only when waited on.
constexpr std::uint32_t kFrameWaitMs = platform::kFrameTellingMs + 250;
constexpr int kFrameWaitRounds = 100;
constexpr int kFrameWaitRoundMs = 10;

// Floor division, so that a pointer left of or above the client area (a captured drag)
// stays outside it.
int DivideDown(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

WindowSettings Checked(WindowSettings settings) {
  settings.scale = std::max(1, settings.scale);
  return settings;
}

}  // namespace

Window::Window(platform::Platform& platform, WindowSettings settings)
    : platform_(platform), settings_(Checked(std::move(settings))), canvas_(NewCanvas()) {}

Window::~Window() { cairo_surface_destroy(canvas_); }

bool Window::Create() {
  if (created_) return false;
  const Size screen = platform_.ScreenSize();
  const int scale = settings_.scale;
  const Size outer{settings_.outer.width * scale, settings_.outer.height * scale};
  // Integer division truncates toward zero, as the placement rule wants.
  const Point top_left = settings_.centred ? Point{(screen.width - outer.width) / 2,
                                                   (screen.height - outer.height) / 2}
                                           : settings_.place;
  const auto channel = [](double level) {
    return static_cast<std::uint32_t>(std::lround(level * 255));
  };
  const std::uint32_t background = channel(kButtonFace[0]) << 16 | channel(kButtonFace[1]) << 8 |
                                   channel(kButtonFace[2]);
  const platform::WindowSpec spec{settings_.title, DeviceClient(), top_left,   settings_.icon,
                                  settings_.frame, outer,          background, scale};
  created_ = platform_.CreateMainWindow(spec, *this);
  return created_;
}

void Window::Adopt(std::unique_ptr<Control> control, Control* parent) {
  Control* c = control.get();
  c->parent_ = parent;
  c->host_ = this;
  c->visible_ = false;
  (parent != nullptr ? parent->children_ : top_level_).push_back(c);
  controls_.push_back(std::move(control));
}

Control* Window::Find(const std::string& name) const {
  for (const auto& c : controls_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

void Window::Show(bool visible) {
  if (!created_ || closed_ || shown_ == visible) return;
  shown_ = visible;
  platform_.ShowWindow(visible);
  if (!visible) return;
  Repaint();
  if (settings_.centred) CentreOnScreen();
}

void Window::CentreOnScreen() {
  // The frame's real size is known only once the window manager has framed the window (at
  // once where none runs: the frame is the client area); until then the expected outer size
  // placed it. Centre by the real frame once.
  const std::uint32_t start = platform_.TickCount();
  for (int round = 0;
       !centred_ && round < kFrameWaitRounds && platform_.TickCount() - start < kFrameWaitMs;
       ++round) {
    if (platform_.WindowFrameKnown()) {
      const Rect frame = platform_.WindowFrame();
      const Size screen = platform_.ScreenSize();
      const Point want{(screen.width - frame.width) / 2, (screen.height - frame.height) / 2};
      if (frame.left != want.x || frame.top != want.y) platform_.MoveWindow(want);
      centred_ = true;
      return;
    }
    platform_.PumpEvents(kFrameWaitRoundMs);
  }
  centred_ = true;  // the frame never became known: the expected outer size placed it
}

void Window::Close() {
  if (closed_) return;
  if (active_) OnDeactivated();
  closed_ = true;
  capture_ = nullptr;
  platform_.SetTimer(-1);
  if (shown_) platform_.ShowWindow(false);
  shown_ = false;
}

void Window::Run() {
  TickControls();
  while (!closed_) platform_.PumpEvents(-1);
}

int Window::TickControls() {
  const std::uint32_t now = platform_.TickCount();
  int next = -1;
  ticking_ = true;
  const auto take = [&next](int wait) {
    if (wait >= 0 && (next < 0 || wait < next)) next = wait;
  };
  for (const auto& c : controls_) take(c->Tick(now));
  if (on_tick) take(on_tick(now));
  ticking_ = false;
  platform_.SetTimer(closed_ ? -1 : next);
  return next;
}

void Window::WantTick() {
  // A movie's frames count from its opening: its first tick is taken now, so the time the
  // created handler spends after opening it is not added to the loading screen's.
  if (ticking_) {
    platform_.SetTimer(0);
  } else {
    TickControls();
  }
}

void Window::OnTimer() {
  if (!closed_) TickControls();
}

Control* Window::ControlAtIn(const std::vector<Control*>& siblings, Point client) const {
  for (Control* c : siblings) {
    if (!c->visible_) continue;
    if (!c->VisibleArea().Contains(client)) continue;
    // Children lie above their parent.
    Control* inner = ControlAtIn(c->children_, client);
    return inner != nullptr ? inner : c;
  }
  return nullptr;
}

Control* Window::ControlAt(Point client) const {
  const Rect all{0, 0, settings_.client.width, settings_.client.height};
  if (!all.Contains(client)) return nullptr;
  return ControlAtIn(top_level_, client);
}

void Window::SetFocus(Control* control) {
  if (control != nullptr && !control->takes_focus_) return;
  if (focus_ == control) return;
  Control* old = std::exchange(focus_, control);
  if (old != nullptr) old->OnFocusChanged(false);
  if (focus_ != nullptr) focus_->OnFocusChanged(true);
}

void Window::MoveFocus(bool forward) {
  std::vector<Control*> chain;
  for (const auto& c : controls_) {
    if (c->takes_focus_ && c->Showing()) chain.push_back(c.get());
  }
  if (chain.empty()) return;
  const auto at = std::find(chain.begin(), chain.end(), focus_);
  const auto n = static_cast<std::ptrdiff_t>(chain.size());
  std::ptrdiff_t i = 0;
  if (at == chain.end()) {
    i = forward ? 0 : n - 1;
  } else {
    i = ((at - chain.begin()) + (forward ? 1 : n - 1)) % n;
  }
  SetFocus(chain[static_cast<std::size_t>(i)]);
}

// --- Painting ---

Size Window::DeviceClient() const {
  return {settings_.client.width * settings_.scale, settings_.client.height * settings_.scale};
}

Point Window::FromDevice(Point device) const {
  return {DivideDown(device.x, settings_.scale), DivideDown(device.y, settings_.scale)};
}

cairo_surface_t* Window::NewCanvas() const {
  const Size size = DeviceClient();
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
  cairo_surface_set_device_scale(canvas, settings_.scale, settings_.scale);
  return canvas;
}

// Draws straight into the window's own pixels where the platform lends them, so that the
// window's picture is not kept twice (1.6 MB at scale 1) nor copied on every present.
// Returns true when the canvas is new: it holds nothing yet and must be painted whole.
bool Window::TakeCanvas() {
  const int width = DeviceClient().width;
  const int height = DeviceClient().height;
  const platform::WindowPixels lent = platform_.LendWindowPixels();
  const bool usable = lent.pixels != nullptr && lent.width >= width && lent.height >= height;
  if (usable && lent.pixels == lent_) return false;
  if (!usable && lent_ == nullptr) return false;
  cairo_surface_t* next = nullptr;
  if (usable) {
    next = cairo_image_surface_create_for_data(lent.pixels, CAIRO_FORMAT_RGB24, width, height,
                                               lent.stride);
    if (cairo_surface_status(next) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(next);
      next = nullptr;
      if (lent_ == nullptr) return false;  // keep the own image
    }
  }
  // The earlier lent buffer may be gone by now: it is let go without being looked at.
  cairo_surface_destroy(canvas_);
  if (next != nullptr) cairo_surface_set_device_scale(next, settings_.scale, settings_.scale);
  canvas_ = next != nullptr ? next : NewCanvas();
  lent_ = next != nullptr ? lent.pixels : nullptr;
  return true;
}

void Window::Invalidate(const Rect& client_area) {
  const Rect whole{0, 0, settings_.client.width, settings_.client.height};
  Rect area = Intersect(client_area, whole);
  if (IsEmpty(area) || closed_) return;
  if (TakeCanvas()) area = whole;
  cairo_t* cr = cairo_create(canvas_);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, kButtonFace[0], kButtonFace[1], kButtonFace[2]);
  cairo_paint(cr);
  for (auto it = top_level_.rbegin(); it != top_level_.rend(); ++it) PaintTree(cr, **it);
  cairo_destroy(cr);
  Present();
}

void Window::PaintTree(cairo_t* cr, Control& control) {
  if (!control.visible_) return;
  const Rect shows = control.VisibleArea();
  if (IsEmpty(shows)) return;
  const Rect at = control.ClientArea();
  cairo_save(cr);
  cairo_rectangle(cr, shows.left, shows.top, shows.width, shows.height);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_translate(cr, at.left, at.top);
  control.Paint(cr);
  cairo_restore(cr);
  for (auto it = control.children_.rbegin(); it != control.children_.rend(); ++it) {
    PaintTree(cr, **it);
  }
  cairo_restore(cr);
}

void Window::Repaint() { Invalidate({0, 0, settings_.client.width, settings_.client.height}); }

void Window::Present() {
  if (!shown_) return;
  if (TakeCanvas()) {
    Repaint();  // the system gave the window new pixels: paint them, and that presents
    return;
  }
  cairo_surface_flush(canvas_);
  const Size size = DeviceClient();
  platform_.Present({cairo_image_surface_get_data(canvas_), size.width, size.height,
                     cairo_image_surface_get_stride(canvas_)});
}

// --- Capture and cursor ---

void Window::Capture(Control& control) { capture_ = &control; }

void Window::ReleaseCapture(Control& control) {
  if (capture_ == &control) capture_ = nullptr;
}

void Window::UpdateCursor(Point client) {
  Control* under = ControlAt(client);
  platform_.SetCursor(under != nullptr ? under->CursorAt(under->ToLocal(client)) : Cursor::kArrow);
}

// --- Events ---

void Window::OnActivated() {
  active_ = true;
  if (focus_ != nullptr) focus_->OnFocusChanged(true);
  if (on_activated) on_activated();
}

void Window::OnDeactivated() {
  active_ = false;
  if (focus_ != nullptr) focus_->OnFocusChanged(false);
  if (on_deactivated) on_deactivated();
}

void Window::OnCloseRequested() { Close(); }

void Window::OnExposed() { Present(); }

void Window::OnKeyDown(const KeyEvent& key) {
  // The window looks at keys before the focused control does.
  if (key.virtual_key == platform::vk::kEscape && settings_.esc_closes) {
    Close();
    return;
  }
  if (key.virtual_key == platform::vk::kTab || MovesFocus(key)) {
    MoveFocus(!key.modifiers.shift);
    return;
  }
  if (focus_ != nullptr) focus_->OnKeyDown(key);
}

bool Window::MovesFocus(const KeyEvent& key) const {
  return settings_.enter_moves_focus && key.virtual_key == platform::vk::kReturn;
}

void Window::OnKeyUp(const KeyEvent& key) {
  if (key.virtual_key == platform::vk::kTab || MovesFocus(key)) return;
  if (key.virtual_key == platform::vk::kEscape && settings_.esc_closes) return;
  if (focus_ != nullptr) focus_->OnKeyUp(key);
}

void Window::OnMouseDown(const MouseEvent& device) {
  MouseEvent mouse = device;
  mouse.position = FromDevice(device.position);
  const bool left = mouse.button == platform::MouseButton::kLeft;
  if (left) left_down_ = true;
  Control* under = ControlAt(mouse.position);
  Control* target = capture_ != nullptr ? capture_ : under;

  // Drag-anywhere looks at every left press first.
  bool move_window = false;
  if (left && settings_.drag_anywhere && capture_ == nullptr) {
    if (under == nullptr) {
      move_window = true;  // the window's own area: the press goes on as usual
    } else if (under->MovesWindowWhenPressed()) {
      move_window = true;  // a picture box: the press goes no further
      target = nullptr;
    }
  }

  if (target != nullptr) {
    if (left && target->takes_focus_) SetFocus(target);
    MouseEvent local = mouse;
    local.position = target->ToLocal(mouse.position);
    target->OnMouseDown(local);
    if (left && target->on_left_button_pressed) {
      target->on_left_button_pressed(local.position, mouse.modifiers);
    }
  }
  if (move_window && !closed_) {
    platform_.SendMessage(platform::kMessageNcLeftButtonDown, platform::kHitTestCaption, 0);
    // The move ends with the button's release, which the window manager keeps to itself.
    left_down_ = false;
  }
}

void Window::OnMouseUp(const MouseEvent& device) {
  MouseEvent mouse = device;
  mouse.position = FromDevice(device.position);
  if (mouse.button == platform::MouseButton::kLeft) left_down_ = false;
  Control* target = capture_ != nullptr ? capture_ : ControlAt(mouse.position);
  if (target == nullptr) return;
  MouseEvent local = mouse;
  local.position = target->ToLocal(mouse.position);
  target->OnMouseUp(local);
}

void Window::OnMouseMove(Point device) {
  const Point position = FromDevice(device);
  Control* under = ControlAt(position);
  if (hover_ != under) {
    Control* left_behind = std::exchange(hover_, under);
    if (left_behind != nullptr && left_behind != capture_) left_behind->OnMouseLeave();
  }
  Control* target = capture_ != nullptr ? capture_ : under;
  if (target != nullptr) target->OnMouseMove(target->ToLocal(position), left_down_);
  UpdateCursor(position);
}

void Window::OnMouseLeave() {
  if (capture_ != nullptr) capture_->OnMouseLeave();
  if (hover_ != nullptr && hover_ != capture_) hover_->OnMouseLeave();
  hover_ = nullptr;
}

}  // namespace velmora::toolkit
