#include "app/platform/linux_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "app/platform/files.h"
#include "app/platform/linux_keys.h"
#include "app/platform/popup_menu.h"
#include "app/platform/wait.h"

namespace velmora::platform {

struct LinuxPlatform::X11 {
  Display* display = nullptr;
  ::Window window = 0;
  // The letters of the keyboard group `letters_group`; read again when the group or the
  // keyboard's mapping changes (-1: not read yet).
  LetterLayout letters;
  int letters_group = -1;
};

namespace {

constexpr long kMoveResizeMove = 8;  // _NET_WM_MOVERESIZE direction: move
constexpr long kSourceApplication = 1;

Modifiers ModifiersFrom(Uint16 mod) {
  return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0};
}

MouseButton ButtonFrom(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_RIGHT: return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE: return MouseButton::kMiddle;
    default: return MouseButton::kLeft;
  }
}

// Copies a finished ARGB frame into an SDL window's surface, clipped to the smaller size.
void Blit(SDL_Window* window, const FrameView& frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || frame.pixels == nullptr) return;
  const int w = std::min(frame.width, surface->w);
  const int h = std::min(frame.height, surface->h);
  if (w <= 0 || h <= 0) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, frame.pixels, frame.stride,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

// Sets a window title as UTF-8 in both properties, so window managers and tools that read
// either one show it right (SDL may write WM_NAME as raw bytes of type STRING).
void SetUtf8Title(Display* display, ::Window window, const std::string& title) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.c_str());
  const int length = static_cast<int>(title.size());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, bytes, length);
  XChangeProperty(display, window, XA_WM_NAME, utf8, 8, PropModeReplace, bytes, length);
  XFlush(display);
}

// Tells window managers that follow the Motif hints what the fixed frame offers: a caption
// with the window menu and a minimise button, moving, minimising and closing; no
// maximising and no resizing. SDL writes this property itself at window creation (all
// decorations, no word on functions), so ours goes after it, before the window is mapped.
void SetFixedFrameHints(Display* display, ::Window window) {
  constexpr unsigned long kFunctions = 1ul << 0;  // flags: the fields that are given
  constexpr unsigned long kDecorations = 1ul << 1;
  constexpr unsigned long kFunctionMove = 1ul << 2;
  constexpr unsigned long kFunctionMinimize = 1ul << 3;
  constexpr unsigned long kFunctionClose = 1ul << 5;
  constexpr unsigned long kDecorBorder = 1ul << 1;
  constexpr unsigned long kDecorTitle = 1ul << 3;
  constexpr unsigned long kDecorMenu = 1ul << 4;
  constexpr unsigned long kDecorMinimize = 1ul << 5;
  // flags, functions, decorations, input mode, status: format 32 is a long each in Xlib.
  const unsigned long hints[5] = {kFunctions | kDecorations,
                                  kFunctionMove | kFunctionMinimize | kFunctionClose,
                                  kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

struct PointerState {
  int x = 0;
  int y = 0;
  bool left_down = false;
};

// Asks the X server itself: SDL's global mouse state is a cache that goes stale while
// the pointer moves outside our windows.
PointerState QueryPointer(Display* display) {
  if (display == nullptr) return {};
  ::Window root = 0;
  ::Window child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &win_x,
                &win_y, &mask);
  return {root_x, root_y, (mask & Button1Mask) != 0};
}

void SendButtonRelease(Display* display, ::Window window, PointerState at) {
  ::Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display, DefaultRootWindow(display), window, at.x, at.y, &x, &y, &child);
  XEvent event{};
  event.xbutton.type = ButtonRelease;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.time = CurrentTime;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.x_root = at.x;
  event.xbutton.y_root = at.y;
  event.xbutton.state = Button1Mask;
  event.xbutton.button = Button1;
  event.xbutton.same_screen = True;
  XSendEvent(display, window, False, ButtonReleaseMask, &event);
  XFlush(display);
}

// Xlib's default handler ends the program on any protocol error. A request about a window
// that is already gone is harmless (SDL, for one, talks to our windows over a second
// connection of its own), so such an error is reported and the program goes on.
int OnXError(Display* display, XErrorEvent* error) {
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "velmora: ignored X error: %s (request %d, resource 0x%lx)\n", text,
               error->request_code, error->resourceid);
  return 0;
}

}  // namespace

LinuxPlatform::LinuxPlatform() : x11_(std::make_unique<X11>()) {}

std::unique_ptr<LinuxPlatform> LinuxPlatform::Start(std::string& error) {
  // Without this SDL replaces the X window the first time its surface is asked for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // A click on an inactive window activates it and still reaches it, as users expect.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  XSetErrorHandler(OnXError);
  std::unique_ptr<LinuxPlatform> platform(new LinuxPlatform());
  platform->arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  platform->hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  return platform;
}

LinuxPlatform::~LinuxPlatform() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
  if (hand_ != nullptr) SDL_FreeCursor(hand_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// --- Operations the handlers call ---

std::string LinuxPlatform::TemporaryFolder() { return TemporaryFolderFrom(std::getenv("TMPDIR")); }

bool LinuxPlatform::EntryExists(const std::string& path) { return platform::EntryExists(path); }

bool LinuxPlatform::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteNewFile(path, bytes);
}

void LinuxPlatform::SeedRandom() { random_.Seed(seeder_.SeedFor(TickCount())); }

int LinuxPlatform::RandomInteger(int low, int high) { return random_.Between(low, high); }

void LinuxPlatform::Wait(int milliseconds) {
  WaitProcessingEvents(milliseconds, [this](int timeout_ms) { PumpEvents(timeout_ms); });
}

void LinuxPlatform::ClickAt(int x, int y) {
  Display* d = x11_->display;
  if (d == nullptr) return;
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(d, Button1, True, CurrentTime);
  XTestFakeButtonEvent(d, Button1, False, CurrentTime);
  XSync(d, False);
}

bool LinuxPlatform::CapsLockOn() {
  Display* d = x11_->display;
  if (d == nullptr) return false;
  XkbStateRec state{};
  if (XkbGetState(d, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & LockMask) != 0;
}

void LinuxPlatform::PressKey(int virtual_key) {
  Display* d = x11_->display;
  const KeySym sym = KeySymFromVirtualKey(virtual_key);
  if (d == nullptr || sym == NoSymbol) return;
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return;
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XSync(d, False);
}

std::optional<LetterKeys> LinuxPlatform::HeldLetterKeys() {
  Display* d = x11_->display;
  if (d == nullptr) return std::nullopt;
  char keys[32] = {};
  XQueryKeymap(d, keys);
  const LetterLayout& letters = Letters();
  LetterKeys held = letters.LettersHeld(keys);
  // The keyboard answers for now; the key events still waiting (read while the server
  // answered, so every one sent before it) tell how it changed since the event being
  // handled. Undone newest first, they give the keys held as of that event: a letter let go
  // just after this key went down still counts, one pressed just after does not yet.
  SDL_PumpEvents();
  SDL_Event waiting[64];
  const int count = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
  for (int i = count - 1; i >= 0; --i) {
    const SDL_KeyboardEvent& key = waiting[i].key;
    const char letter = letters.LetterAt(key.keysym.scancode);
    if (key.windowID != window_id_ || letter == 0 || key.repeat != 0) continue;
    held.set(static_cast<std::size_t>(letter - 'A'), key.type == SDL_KEYUP);
  }
  return held;
}

const LetterLayout& LinuxPlatform::Letters() {
  Display* d = x11_->display;
  XkbStateRec state{};
  const int group = d != nullptr && XkbGetState(d, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  if (group != x11_->letters_group) {
    x11_->letters = ReadLetterLayout(d, group);
    x11_->letters_group = group;
  }
  return x11_->letters;
}

void LinuxPlatform::SendMessage(int message, long wparam, long /*lparam*/) {
  if (message != kMessageNcLeftButtonDown || wparam != kHitTestCaption) return;
  Display* d = x11_->display;
  if (d == nullptr) return;
  // The move follows a held left button; with none held there is nothing to follow.
  const PointerState start = QueryPointer(d);
  if (!start.left_down) return;

  // The press gave us the pointer grab; the window manager needs it for the move.
  XUngrabPointer(d, CurrentTime);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11_->window;
  event.xclient.message_type = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = start.x;
  event.xclient.data.l[1] = start.y;
  event.xclient.data.l[2] = kMoveResizeMove;
  event.xclient.data.l[3] = Button1;
  event.xclient.data.l[4] = kSourceApplication;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(d);

  // Like a caption press, return once the button is up; the window keeps its events meanwhile.
  PointerState end = QueryPointer(d);
  while (end.left_down) {
    PumpEvents(10);
    end = QueryPointer(d);
  }
  // The window manager kept the release to itself, so SDL still takes the button as held and
  // would drop the next press as no change; the release is told to the window after all.
  SendButtonRelease(d, x11_->window, end);
}

std::optional<int> LinuxPlatform::PopUpMenu(const std::vector<MenuEntry>& items) {
  if (items.empty()) return std::nullopt;
  const PopupMenuView view(items);
  SDL_Rect usable{};
  const int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const Rect place = view.PlaceAt(PointerPosition(), {usable.x, usable.y, usable.w, usable.h});

  SDL_Window* popup = SDL_CreateWindow(
      "", place.left, place.top, place.width, place.height,
      SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
          SDL_WINDOW_SKIP_TASKBAR);
  if (popup == nullptr) return std::nullopt;
  const Uint32 popup_id = SDL_GetWindowID(popup);

  cairo_surface_t* canvas =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, place.width, place.height);
  std::optional<int> highlighted;
  auto redraw = [&] {
    cairo_t* cr = cairo_create(canvas);
    view.Draw(cr, highlighted);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    Blit(popup, {cairo_image_surface_get_data(canvas), place.width, place.height,
                 cairo_image_surface_get_stride(canvas)});
  };
  redraw();

  // Where a button event lies on the menu, if it does. Judged by screen position, not by the
  // window SDL names: a release that follows its press at once can reach us attributed to
  // the main window, which still had the mouse focus.
  const auto on_menu = [&](const SDL_MouseButtonEvent& b) -> std::optional<Point> {
    SDL_Window* w = SDL_GetWindowFromID(b.windowID);
    if (w == nullptr) return std::nullopt;
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    const Point p{wx + b.x - place.left, wy + b.y - place.top};
    if (p.x < 0 || p.y < 0 || p.x >= place.width || p.y >= place.height) return std::nullopt;
    return p;
  };
  std::optional<int> chosen;
  const int count = static_cast<int>(items.size());
  bool open = true;
  while (open) {
    SDL_Event e;
    // Timed work goes on under the menu: the wait ends when the timer is due.
    if (!NextEvent(e, WaitLimit(-1))) {
      FireTimerIfDue();
      continue;
    }
    switch (e.type) {
      case SDL_MOUSEMOTION:
        if (e.motion.windowID == popup_id) {
          const auto under = view.ItemAt({e.motion.x, e.motion.y});
          if (under != highlighted) {
            highlighted = under;
            redraw();
          }
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // A press anywhere but on the menu closes it, and the press goes no further.
        if (!on_menu(e.button)) open = false;
        break;
      case SDL_MOUSEBUTTONUP:
        if (const auto p = on_menu(e.button)) {
          chosen = view.ItemAt(*p);
          if (chosen) open = false;
        }
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE: open = false; break;
          case SDLK_DOWN: highlighted = highlighted ? (*highlighted + 1) % count : 0; redraw(); break;
          case SDLK_UP: highlighted = highlighted ? (*highlighted + count - 1) % count : count - 1; redraw(); break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            if (highlighted) {
              chosen = highlighted;
              open = false;
            }
            break;
          default: break;
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == popup_id) {
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw();
          if (e.window.event == SDL_WINDOWEVENT_LEAVE && highlighted) {
            highlighted.reset();
            redraw();
          }
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   e.window.event == SDL_WINDOWEVENT_CLOSE) {
          SDL_PushEvent(&e);  // the window still gets it, once the menu is gone
          open = false;
        } else {
          Dispatch(e);
        }
        break;
      case SDL_QUIT:
        SDL_PushEvent(&e);
        open = false;
        break;
      default: break;
    }
    FireTimerIfDue();
  }
  cairo_surface_destroy(canvas);
  SDL_DestroyWindow(popup);
  // The server must have unmapped the menu before the caller goes on: whatever comes next
  // (a new menu at the same place, a click there) should never meet the old window.
  if (x11_->display != nullptr) XSync(x11_->display, False);
  return chosen;
}

void LinuxPlatform::OpenLink(const std::string& target) {
  // SDL hands the link to xdg-open as one argument, without a shell; a leading '-' would
  // still be read as an option, so such a text is not a link we open.
  if (target.empty() || target.front() == '-') return;
  SDL_OpenURL(target.c_str());
}

// --- Window-level services ---

bool LinuxPlatform::CreateMainWindow(const WindowSpec& spec, WindowEvents& events) {
  if (window_ != nullptr) return false;
  window_ = SDL_CreateWindow(spec.title.c_str(), spec.outer_top_left.x, spec.outer_top_left.y,
                             spec.client.width, spec.client.height, SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GetWindowSurface(window_);  // settle the surface before the X window's properties
  x11_->display = info.info.x11.display;
  x11_->window = info.info.x11.window;
  window_id_ = SDL_GetWindowID(window_);
  events_ = &events;
  SetUtf8Title(x11_->display, x11_->window, spec.title);
  SetFixedFrameHints(x11_->display, x11_->window);
  if (!spec.icon.rgba.empty()) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(spec.icon.rgba.data()), spec.icon.width, spec.icon.height, 32,
        spec.icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  pending_outer_ = spec.outer_top_left;
  return true;
}

void LinuxPlatform::ShowWindow(bool visible) {
  if (window_ == nullptr) return;
  if (visible) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

bool LinuxPlatform::BordersKnown(int& top, int& left, int& bottom, int& right) const {
  return window_ != nullptr && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0;
}

Rect LinuxPlatform::WindowFrame() {
  if (window_ == nullptr) return {};
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!BordersKnown(top, left, bottom, right)) top = left = bottom = right = 0;
  return {x - left, y - top, w + left + right, h + top + bottom};
}

void LinuxPlatform::MoveWindow(Point outer_top_left) {
  if (window_ == nullptr) return;
  pending_outer_ = outer_top_left;
  FinishPendingMove();
}

void LinuxPlatform::FinishPendingMove() {
  if (!pending_outer_ || window_ == nullptr) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!BordersKnown(top, left, bottom, right)) {
    // Until the frame is known, ask for the frame's corner; most managers place it there.
    SDL_SetWindowPosition(window_, pending_outer_->x, pending_outer_->y);
    return;
  }
  const Point want = *pending_outer_;
  pending_outer_.reset();
  const Rect now = WindowFrame();
  if (now.left != want.x || now.top != want.y) {
    SDL_SetWindowPosition(window_, want.x + left, want.y + top);
  }
}

Size LinuxPlatform::ScreenSize() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

Point LinuxPlatform::PointerPosition() {
  const PointerState p = QueryPointer(x11_->display);
  return {p.x, p.y};
}

void LinuxPlatform::SetCursor(Cursor cursor) {
  SDL_Cursor* c = cursor == Cursor::kHand ? hand_ : arrow_;
  if (c != nullptr && SDL_GetCursor() != c) SDL_SetCursor(c);
}

void LinuxPlatform::Present(const FrameView& frame) {
  if (window_ == nullptr) return;
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface != nullptr && frame.pixels == surface->pixels) {
    SDL_UpdateWindowSurface(window_);  // drawn in place: nothing to copy
    return;
  }
  Blit(window_, frame);
}

WindowPixels LinuxPlatform::LendWindowPixels() {
  if (window_ == nullptr) return {};
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  // 32-bit pixels with red in bits 16..23 and blue in 0..7 are what cairo's RGB24 holds.
  if (surface == nullptr || SDL_MUSTLOCK(surface) ||
      (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
       surface->format->format != SDL_PIXELFORMAT_ARGB8888)) {
    return {};
  }
  return {static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

void LinuxPlatform::PumpEvents(int timeout_ms) {
  SDL_Event e;
  const int wait = WaitLimit(timeout_ms);
  const bool got = NextEvent(e, wait);
  if (got) {
    Dispatch(e);
    while (SDL_PollEvent(&e) != 0) Dispatch(e);
  }
  FireTimerIfDue();
  FinishPendingMove();
}

// Waits on the X connection itself rather than in SDL_WaitEventTimeout: SDL's wait arms a
// wake-up that it sends to one of our windows over a second X connection, and when that
// window is destroyed next (a closed menu, the main window at exit) the server may answer
// BadWindow, which at exit ends the program with an error. Nothing else pushes events from
// another thread, so the wake-up is never needed.
bool LinuxPlatform::NextEvent(SDL_Event& e, int timeout_ms) {
  Display* d = x11_->display;
  if (d == nullptr) {
    return timeout_ms == 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeout_ms) != 0;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeout_ms));
  for (;;) {
    if (SDL_PollEvent(&e) != 0) return true;  // pumps X's queue as well
    int wait = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      wait = static_cast<int>(left.count());
    }
    XFlush(d);
    if (XPending(d) > 0) continue;  // already read into Xlib's queue
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    ::poll(&connection, 1, wait);
  }
}

// The timer is a deadline kept on this thread, not an SDL timer: a timer thread that
// wakes the event wait can race with a window being destroyed (X's BadWindow ends the
// program), and a deadline needs no locking at all.
void LinuxPlatform::SetTimer(int milliseconds) {
  if (milliseconds < 0) {
    timer_due_.reset();
  } else {
    timer_due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
}

int LinuxPlatform::WaitLimit(int timeout_ms) const {
  if (!timer_due_) return timeout_ms;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*timer_due_ - std::chrono::steady_clock::now());
  const int until_due = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  return timeout_ms < 0 ? until_due : std::min(timeout_ms, until_due);
}

void LinuxPlatform::FireTimerIfDue() {
  if (!timer_due_ || std::chrono::steady_clock::now() < *timer_due_ || events_ == nullptr) return;
  timer_due_.reset();  // before the call: OnTimer usually asks for the next one
  events_->OnTimer();
}

std::uint32_t LinuxPlatform::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

void LinuxPlatform::Dispatch(const SDL_Event& e) {
  if (events_ == nullptr) return;
  switch (e.type) {
    case SDL_QUIT:
      events_->OnCloseRequested();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != window_id_) break;  // e.g. a late event of a closed popup
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: events_->OnActivated(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: events_->OnDeactivated(); break;
        case SDL_WINDOWEVENT_CLOSE: events_->OnCloseRequested(); break;
        case SDL_WINDOWEVENT_EXPOSED: events_->OnExposed(); break;
        case SDL_WINDOWEVENT_LEAVE: events_->OnMouseLeave(); break;
        default: break;
      }
      break;
    case SDL_KEYMAPCHANGED:
      x11_->letters_group = -1;  // another layout: its letters are read at the next key
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.windowID != window_id_) break;
      const KeyEvent key{VirtualKeyOf(Letters(), e.key.keysym.scancode, e.key.keysym.sym),
                         e.key.repeat != 0, ModifiersFrom(e.key.keysym.mod), std::nullopt};
      if (e.type == SDL_KEYDOWN) {
        events_->OnKeyDown(key);
      } else {
        events_->OnKeyUp(key);
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.windowID != window_id_) break;
      const MouseEvent mouse{{e.button.x, e.button.y}, ButtonFrom(e.button.button),
                             ModifiersFrom(static_cast<Uint16>(SDL_GetModState()))};
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        events_->OnMouseDown(mouse);
      } else {
        events_->OnMouseUp(mouse);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.windowID == window_id_) events_->OnMouseMove({e.motion.x, e.motion.y});
      break;
    default:
      break;
  }
}

}  // namespace velmora::platform
