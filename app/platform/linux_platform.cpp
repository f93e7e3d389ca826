#include "app/platform/linux_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "app/platform/files.h"
#include "app/platform/linux_keys.h"
#include "app/platform/linux_wm.h"
#include "app/platform/sdl_platform.h"
#include "app/platform/wait.h"
#include "app/platform/window_scale.h"
#include "app/toolkit/menu_view.h"

namespace velmora::platform {

namespace {

// What the server tells of the keyboard as its events arrive, so that a key costs no question
// about the group or the layout.
struct KeyboardNews {
  int xkb_event = -1;  // the type of XKB's events on the connection (-1: none selected)
  int group = -1;      // the keyboard group in use (-1: not known yet, to be asked once)
  // The keyboard's mapping changed since the letters were read.
  bool mapping_changed = false;
};

}  // namespace

struct LinuxPlatform::X11 {
  Display* display = nullptr;
  ::Window window = 0;
  KeyboardNews keyboard;
  // The letters of the keyboard group `letters_group` (-1: to be read).
  LetterLayout letters;
  int letters_group = -1;
};

namespace {

constexpr long kMoveResizeMove = 8;  // _NET_WM_MOVERESIZE direction: move
constexpr long kSourceApplication = 1;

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

// Tells window managers that follow the Motif hints what the frame offers: the caption with
// the buttons and functions the style names (the program's: the window menu and a
// minimise button; moving, minimising and closing; no maximising and no resize handles).
// SDL writes this property itself at window creation (all decorations, no word on
// functions), so ours goes after it, before the window is mapped.
void SetFrameHints(Display* display, ::Window window, const FrameStyle& style) {
  constexpr unsigned long kFunctions = 1ul << 0;  // flags: the fields that are given
  constexpr unsigned long kDecorations = 1ul << 1;
  constexpr unsigned long kFunctionResize = 1ul << 1;
  constexpr unsigned long kFunctionMove = 1ul << 2;
  constexpr unsigned long kFunctionMinimize = 1ul << 3;
  constexpr unsigned long kFunctionMaximize = 1ul << 4;
  constexpr unsigned long kFunctionClose = 1ul << 5;
  constexpr unsigned long kDecorBorder = 1ul << 1;
  constexpr unsigned long kDecorResizeHandles = 1ul << 2;
  constexpr unsigned long kDecorTitle = 1ul << 3;
  constexpr unsigned long kDecorMenu = 1ul << 4;
  constexpr unsigned long kDecorMinimize = 1ul << 5;
  constexpr unsigned long kDecorMaximize = 1ul << 6;
  const auto when = [](bool on, unsigned long bit) { return on ? bit : 0ul; };
  const unsigned long functions =
      when(style.resizable, kFunctionResize) | when(style.movable, kFunctionMove) |
      when(style.minimise_box, kFunctionMinimize) | when(style.maximise_box, kFunctionMaximize) |
      when(style.system_menu, kFunctionClose);
  const unsigned long decorations =
      kDecorBorder | kDecorTitle | when(style.resizable, kDecorResizeHandles) |
      when(style.system_menu, kDecorMenu) | when(style.minimise_box, kDecorMinimize) |
      when(style.maximise_box, kDecorMaximize);
  // flags, functions, decorations, input mode, status: format 32 is a long each in Xlib.
  const unsigned long hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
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

// The main window's X id, and whether another program has destroyed it (xdotool
// windowclose), which SDL does not tell: the program then ends as at a close. Kept here for
// the error handler and the event filter, which have no way to reach the platform.
::Window main_window = 0;
bool main_window_gone = false;

// Xlib's default handler ends the program on any protocol error. A request about a window
// that is already gone is harmless (SDL, for one, talks to our windows over a second
// connection of its own), so such an error is reported and the program goes on. One that
// names the main window says it is gone: SDL's requests about it may fail before the news
// of its end is read.
int OnXError(Display* display, XErrorEvent* error) {
  const bool bad_window = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (bad_window && main_window != 0 && error->resourceid == main_window) {
    main_window_gone = true;
    return 0;
  }
  char text[160] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "velmora: ignored X error: %s (request %d, resource 0x%lx)\n", text,
               error->request_code, error->resourceid);
  return 0;
}

// SDL hides a window before it destroys it, and waits until the server says the window is
// unmapped; of a window destroyed already the server says nothing more. The news is put at
// the head of SDL's queue of X events instead.
void QueueUnmapped(Display* display, ::Window window) {
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = display;
  event.xunmap.event = window;
  event.xunmap.window = window;
  XPutBackEvent(display, &event);
}

// Asks XKB to tell this connection of changes to the keyboard group; the type of its
// events, or -1 when the server has no XKB. The keyboard's mapping is told by the core
// MappingNotify, which SDL turns into SDL_KEYMAPCHANGED; asking XKB for its map events
// instead would stop the server sending that one, and SDL's own keymap would go stale
// (under Xwayland a virtual keyboard's keymap of its own would then type Esc for 'a').
int SelectKeyboardNews(Display* display) {
  int opcode = 0, event = 0, error = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor)) return -1;
  if (!XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                             XkbGroupStateMask)) {
    return -1;
  }
  return event;
}

// Sees every X event of SDL's connection as SDL reads it, before the key events that follow
// it are handled: the main window destroyed by someone else, and XKB's news of the group.
int WatchWindowAndKeyboard(void* x11_state, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT) return 1;
  const XEvent& x = event->syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && main_window != 0 && x.xdestroywindow.window == main_window) {
    main_window_gone = true;
  }
  auto& keyboard = *static_cast<KeyboardNews*>(x11_state);
  if (keyboard.xkb_event >= 0 && x.type == keyboard.xkb_event) {
    const auto& xkb = reinterpret_cast<const XkbEvent&>(x);
    if (xkb.any.xkb_type == XkbStateNotify && (xkb.state.changed & XkbGroupStateMask) != 0) {
      keyboard.group = xkb.state.group;
    }
  }
  return 0;
}

}  // namespace

LinuxPlatform::LinuxPlatform() : x11_(std::make_unique<X11>()) {}

std::unique_ptr<LinuxPlatform> LinuxPlatform::Start(std::string& error) {
  // The backend is X11's; on a Wayland desktop it runs under Xwayland. Every reason it
  // cannot run is told in one line, in English and in Chinese.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && *driver != '\0' && std::string_view(driver) != "x11") {
    error = std::string("SDL_VIDEODRIVER=") + driver +
            " asks for a window system other than X11, the only one Velmora runs on: unset "
            "it (on Wayland the program runs under Xwayland) / SDL_VIDEODRIVER=" +
            driver +
            " 要求 X11 以外的窗口系统，而 Velmora 只能在 X11 上运行：请取消这个设置"
            "（在 Wayland 上程序经 Xwayland 运行）";
    return nullptr;
  }
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    error =
        "no X display: set DISPLAY, or run under Xwayland / 没有 X 显示：请设置 DISPLAY，"
        "或在 Xwayland 下运行";
    return nullptr;
  }
  // Without this SDL replaces the X window the first time its surface is asked for.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // A click on an inactive window activates it and still reaches it, as users expect.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // SDL says only that it found no video device; the usual reason is a display that is
    // named but does not answer.
    Display* probe = XOpenDisplay(display);
    if (probe == nullptr) {
      error = std::string("the X display ") + display + " does not answer: is its server " +
              "running, and may this user connect to it? / X 显示 " + display +
              " 没有响应：它的服务器是否在运行，这个用户能否连接？";
    } else {
      XCloseDisplay(probe);
      error = std::string("the window system did not start (") + SDL_GetError() +
              ") / 窗口系统未能启动";
    }
    return nullptr;
  }
  XSetErrorHandler(OnXError);
  std::unique_ptr<LinuxPlatform> platform(new LinuxPlatform());
  return platform;
}

LinuxPlatform::~LinuxPlatform() {
  SDL_SetEventFilter(nullptr, nullptr);
  if (main_window_gone && window_ != nullptr) {
    // SDL's destroying of a window that is gone already fails; the failure is read here,
    // while our error handler still takes it: SDL puts Xlib's default one back as it quits,
    // and that one ends the program.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (x11_->display != nullptr) XSync(x11_->display, False);
  }
}

// --- Operations the handlers call ---

std::string LinuxPlatform::TemporaryFolder() {
  std::string note;
  std::string folder = TemporaryFolderFrom(std::getenv("TMPDIR"), "/tmp", &note);
  if (!note.empty()) ReportProblem(note);
  return folder;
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

LetterKeys LinuxPlatform::HeldLetters(const LetterLayout& letters) {
  char keys[32] = {};
  XQueryKeymap(x11_->display, keys);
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
  KeyboardNews& news = x11_->keyboard;
  if (news.group < 0 || news.xkb_event < 0) {
    // Asked once; from then on XKB's notifications tell each change. Without them (no XKB
    // events could be selected) it is asked at every key, as there is no other way to know.
    XkbStateRec state{};
    news.group = d != nullptr && XkbGetState(d, XkbUseCoreKbd, &state) == Success ? state.group : 0;
  }
  if (news.group != x11_->letters_group || news.mapping_changed) {
    x11_->letters = ReadLetterLayout(d, news.group);
    x11_->letters_group = news.group;
    news.mapping_changed = false;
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
  if (!WindowManager().moves_windows) {
    FollowPointerWhileHeld(start.x, start.y);
    return;
  }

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

void LinuxPlatform::FollowPointerWhileHeld(int start_x, int start_y) {
  Display* d = x11_->display;
  // No frame without a manager: the window's own place is its frame's.
  const Rect from = WindowFrame();
  Point at{from.left, from.top};
  // The press's own grab keeps the pointer's events with us until the release, which then
  // reaches the window as usual.
  for (PointerState now = QueryPointer(d);; now = QueryPointer(d)) {
    const Point want{from.left + now.x - start_x, from.top + now.y - start_y};
    if (want != at) {
      XMoveWindow(d, x11_->window, want.x, want.y);
      XFlush(d);
      at = want;
    }
    if (!now.left_down) break;
    PumpEvents(10);
  }
  // SDL learns the new place from the server's answer; have it before anyone asks.
  XSync(d, False);
  PumpEvents(0);
}

const WindowManagerSupport& LinuxPlatform::WindowManager() const {
  // Read again now and then: a manager may start or end while the program runs, but a
  // press must not wait on the server's answers each time.
  constexpr auto kFreshFor = std::chrono::seconds(1);
  const auto now = std::chrono::steady_clock::now();
  if (!window_manager_ || now - window_manager_read_ > kFreshFor) {
    window_manager_ = ReadWindowManagerSupport(x11_->display);
    window_manager_read_ = now;
  }
  return *window_manager_;
}

void LinuxPlatform::TakeFocusWithoutWindowManager() {
  Display* d = x11_->display;
  if (d == nullptr || WindowManager().running) return;
  XSetInputFocus(d, x11_->window, RevertToParent, CurrentTime);
  XFlush(d);
}

namespace {

constexpr int kGrabTries = 20;  // 10 ms apart: another client's grab may be ending
constexpr unsigned int kMenuPointerEvents = ButtonPressMask | ButtonReleaseMask |
                                            PointerMotionMask | EnterWindowMask | LeaveWindowMask;

// The menu's own connection to the X server, holding the pointer and keyboard grab, so that
// every press (the ones outside the program's windows, a window manager's frame included)
// and every key reach the menu whether or not a window manager runs. The grab is this
// connection's own: SDL ungrabs the pointer on its connection whenever its windows' focus
// changes, and that leaves a grab of another client alone. Closing the connection releases
// the grab on every way out.
class MenuInput {
 public:
  // `sdl` is SDL's connection: the menu's goes to the same server.
  MenuInput(Display* sdl, ::Window menu, ::Window owner)
      : display_(XOpenDisplay(DisplayString(sdl))) {
    if (display_ == nullptr) return;
    // Told when the menu or the main window is unmapped or destroyed, and when a grab ends.
    XSelectInput(display_, menu,
                 StructureNotifyMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask);
    XSelectInput(display_, owner, StructureNotifyMask);
    bool pointer = false;
    bool keyboard = false;
    for (int i = 0; i < kGrabTries && !(pointer && keyboard); ++i) {
      if (!pointer) {
        pointer = XGrabPointer(display_, menu, False, kMenuPointerEvents, GrabModeAsync,
                               GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
      }
      if (!keyboard) {
        keyboard = XGrabKeyboard(display_, menu, False, GrabModeAsync, GrabModeAsync,
                                 CurrentTime) == GrabSuccess;
      }
      if (!(pointer && keyboard)) SDL_Delay(10);
    }
    held_ = pointer && keyboard;
    XFlush(display_);
  }
  ~MenuInput() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  MenuInput(const MenuInput&) = delete;
  MenuInput& operator=(const MenuInput&) = delete;

  Display* display() const { return display_; }
  bool held() const { return held_; }

 private:
  Display* display_;
  bool held_ = false;
};

std::optional<toolkit::MenuButton> MenuButtonFrom(unsigned int button) {
  switch (button) {
    case Button1: return toolkit::MenuButton::kLeft;
    case Button2: return toolkit::MenuButton::kMiddle;
    case Button3: return toolkit::MenuButton::kRight;
    case Button4: return toolkit::MenuButton::kWheelUp;
    case Button5: return toolkit::MenuButton::kWheelDown;
    default: return std::nullopt;
  }
}

// Hands one event of the menu's own connection to the menu; true when it must be redrawn.
bool Feed(toolkit::MenuTracker& menu, XEvent& x, ::Window popup, ::Window owner) {
  switch (x.type) {
    case ButtonPress:
      if (const auto b = MenuButtonFrom(x.xbutton.button)) {
        return menu.ButtonPressed({x.xbutton.x_root, x.xbutton.y_root}, *b);
      }
      return false;
    case ButtonRelease:
      if (const auto b = MenuButtonFrom(x.xbutton.button)) {
        return menu.ButtonReleased({x.xbutton.x_root, x.xbutton.y_root}, *b);
      }
      return false;
    case MotionNotify: return menu.PointerMoved({x.xmotion.x_root, x.xmotion.y_root});
    case KeyPress: return menu.KeyPressed(VirtualKeyOfSymbol(XLookupKeysym(&x.xkey, 0)));
    case LeaveNotify:
    case FocusOut:
      // The server ended the grab (the crossing or focus event says so): whoever took it
      // has the input now, and the menu goes.
      if ((x.type == LeaveNotify ? x.xcrossing.mode : x.xfocus.mode) == NotifyUngrab) {
        menu.Cancel();
      }
      return false;
    case UnmapNotify:
    case DestroyNotify:
      // The menu unmapped by someone else, its grab gone with it, or the main window gone.
      if (x.xany.window == popup || x.xany.window == owner) menu.Cancel();
      return false;
    default: return false;
  }
}

}  // namespace

std::optional<int> LinuxPlatform::PopUpMenu(const std::vector<MenuEntry>& items) {
  Display* d = x11_->display;
  if (items.empty() || d == nullptr) return std::nullopt;
  const toolkit::MenuView view(items, scale_);
  SDL_Rect usable{};
  const int display = window_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const Point pointer = PointerPosition();
  toolkit::MenuTracker menu(view, view.PlaceAt(pointer, {usable.x, usable.y, usable.w, usable.h}),
                            pointer);
  const Rect place = menu.place().frame;

  // Created hidden and mapped here: SDL's own showing hands the focus to a new window where
  // no window manager runs, and the main window, losing it, would take no keys afterwards.
  SDL_Window* popup =
      SDL_CreateWindow("", place.left, place.top, place.width, place.height,
                       SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                           SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
  if (popup == nullptr) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(popup, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_DestroyWindow(popup);
    return std::nullopt;
  }
  const ::Window popup_x = info.info.x11.window;
  const Uint32 popup_id = SDL_GetWindowID(popup);
  XMapRaised(d, popup_x);
  XSync(d, False);
  std::optional<int> chosen;
  {
    const MenuInput input(d, popup_x, x11_->window);
    Display* md = input.display();
    if (!input.held()) {
      // Without the grab a press elsewhere would never close it: no menu rather than one
      // that keeps the program's input.
      std::fprintf(stderr, "velmora: the menu could not take the pointer and keyboard\n");
      menu.Cancel();
    }

    cairo_surface_t* canvas =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, place.width, place.height);
    const auto redraw = [&] {
      cairo_t* cr = cairo_create(canvas);
      menu.Draw(cr);
      cairo_destroy(cr);
      cairo_surface_flush(canvas);
      PresentInWindow(popup, {cairo_image_surface_get_data(canvas), place.width, place.height,
                              cairo_image_surface_get_stride(canvas)});
    };
    redraw();
    while (menu.open()) {
      bool dirty = false;
      // The menu's own input first.
      while (menu.open() && XPending(md) > 0) {
        XEvent x;
        XNextEvent(md, &x);
        dirty = Feed(menu, x, popup_x, x11_->window) || dirty;
      }
      // Then SDL's: the windows' exposures, and the main window's own events.
      SDL_Event e;
      while (menu.open() && SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_QUIT) {
          SDL_PushEvent(&e);  // the window still gets it, once the menu is gone
          menu.Cancel();
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == popup_id) {
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) dirty = true;
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
          SDL_PushEvent(&e);
          menu.Cancel();
        } else if (e.type == SDL_WINDOWEVENT) {
          Dispatch(e);
          // The keyboard has gone to a window outside the program. Under Xwayland that is
          // all the X server shows of a press on a Wayland window or the desktop: the grab
          // never sees it, and the menu would stay up, with Esc and the letters gone with
          // the focus.
          if (e.window.windowID == window_id_ && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            menu.Cancel();
          }
        }
        // SDL's mouse and key events: none come while the menu holds the input.
      }
      dirty = menu.Advance(TickCount()) || dirty;
      if (dirty && menu.open()) redraw();
      FireTimerIfDue();
      if (!menu.open()) break;

      // Nothing pending: wait on both connections, until the timer or a scroll step is due.
      int timeout = WaitLimit(-1);
      if (const int until = menu.MillisecondsToNextStep(TickCount()); until >= 0) {
        timeout = timeout < 0 ? until : std::min(timeout, until);
      }
      XFlush(d);
      XFlush(md);
      if (XPending(md) > 0 || XPending(d) > 0) continue;
      pollfd connections[2] = {{ConnectionNumber(md), POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
      ::poll(connections, 2, timeout);
    }
    chosen = menu.chosen();
    cairo_surface_destroy(canvas);
  }
  SDL_DestroyWindow(popup);
  // The server must have unmapped the menu before the caller goes on: whatever comes next
  // (a new menu at the same place, a click there) should never meet the old window.
  XSync(d, False);
  return chosen;
}

void LinuxPlatform::OpenLink(const std::string& target) {
  // SDL hands the link to xdg-open as one argument, without a shell; a leading '-' would
  // still be read as an option, so such a text is not a link we open.
  if (target.empty() || target.front() == '-') return;
  SDL_OpenURL(target.c_str());
}

// --- Window-level services ---

namespace {

// The X resource Xft.dpi, as Xft's own programs read it: the desktop sets it with its text
// and window scaling. Asked on a connection of its own, before SDL's has a window to name
// it by; empty when unset.
std::string XftDpi() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return {};
  const char* value = XGetDefault(d, "Xft", "dpi");
  std::string dpi = value != nullptr ? value : "";
  XCloseDisplay(d);
  return dpi;
}

}  // namespace

int LinuxPlatform::WindowScale(Size outer) {
  const std::string xft_dpi = XftDpi();
  SDL_Rect work{};
  if (SDL_GetDisplayUsableBounds(0, &work) != 0) SDL_GetDisplayBounds(0, &work);
  const ScaleChoice choice = ChooseWindowScale(
      std::getenv("VELMORA_SCALE"),
      X11DesktopScale(std::getenv("GDK_SCALE"), xft_dpi.empty() ? nullptr : xft_dpi.c_str()), outer,
      {work.w, work.h});
  if (!choice.warning.empty()) std::fprintf(stderr, "velmora: %s\n", choice.warning.c_str());
  return choice.scale;
}

bool LinuxPlatform::CreateMainWindow(const WindowSpec& spec, WindowEvents& events) {
  if (!CreateSdlWindow(spec, events)) return false;
  scale_ = std::max(1, spec.scale);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    events_ = nullptr;
    return false;
  }
  SDL_GetWindowSurface(window_);  // settle the surface before the X window's properties
  x11_->display = info.info.x11.display;
  x11_->window = info.info.x11.window;
  xwayland_ = IsXwayland(x11_->display);
  if (xwayland_) {
    std::fprintf(stderr,
                 "velmora: under Xwayland input made up by the program reaches X programs "
                 "only: Caps Lock is left as it is and the stage takes the keyboard without "
                 "the start-up click\n");
  }
  SetUtf8Title(x11_->display, x11_->window, spec.title);
  SetFrameHints(x11_->display, x11_->window, spec.frame);
  // SDL tells nothing when another program destroys the window, nor when the keyboard's
  // group changes; its window-system events, let through to a filter that keeps none of
  // them, do.
  main_window = x11_->window;
  main_window_gone = false;
  x11_->keyboard.xkb_event = SelectKeyboardNews(x11_->display);
  SDL_SetEventFilter(WatchWindowAndKeyboard, &x11_->keyboard);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SetWindowIcon(window_, spec.icon);
  pending_outer_ = spec.outer_top_left;
  return true;
}

void LinuxPlatform::ShowWindow(bool visible) {
  SdlPlatform::ShowWindow(visible);
  if (visible && window_ != nullptr && !shown_at_) shown_at_ = std::chrono::steady_clock::now();
}

bool LinuxPlatform::BordersKnown(int& top, int& left, int& bottom, int& right) const {
  if (window_ == nullptr) return false;
  // SDL answers with no borders at all until the manager has told the frame's extents.
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0) {
    return true;
  }
  // With no window manager nobody frames the window: the frame is the client area. Nor
  // does a manager that has not told the frame's extents in good time: Wayland
  // compositors' X window managers never tell them, and draw what frame they draw
  // around the client area themselves.
  const bool never_told = shown_at_ && std::chrono::steady_clock::now() - *shown_at_ >=
                                           std::chrono::milliseconds(kFrameTellingMs);
  if (WindowManager().running && !never_told) return false;
  top = left = bottom = right = 0;
  return true;
}

bool LinuxPlatform::WindowFrameKnown() {
  int top = 0, left = 0, bottom = 0, right = 0;
  return BordersKnown(top, left, bottom, right);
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
  FinishPendingMove(/*asked_now=*/true);
}

void LinuxPlatform::FinishPendingMove(bool asked_now) {
  if (!pending_outer_ || window_ == nullptr) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!BordersKnown(top, left, bottom, right)) {
    // Until the frame is known, ask once for the frame's corner; most managers place it
    // there. Asked again on every pump it would undo whatever move the user or the
    // compositor makes meanwhile, and each ask waits for the manager's answer.
    if (asked_now) SDL_SetWindowPosition(window_, pending_outer_->x, pending_outer_->y);
    return;
  }
  const Point want = *pending_outer_;
  pending_outer_.reset();
  const Rect now = WindowFrame();
  // A move asked for before the frame was known is finished here, once it is: the manager
  // put the frame's corner or the client's at the point asked for. Anywhere else, someone
  // moved the window in the meantime (the user, by the caption): it stays where they put it.
  const bool as_placed = now.left <= want.x && now.left >= want.x - left && now.top <= want.y &&
                         now.top >= want.y - top;
  if ((asked_now || as_placed) && (now.left != want.x || now.top != want.y)) {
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

void LinuxPlatform::PumpEvents(int timeout_ms) {
  SDL_Event e;
  const int wait = WaitLimit(timeout_ms);
  const bool got = NextEvent(e, wait);
  if (got) {
    Dispatch(e);
    while (SDL_PollEvent(&e) != 0) Dispatch(e);
  }
  FireTimerIfDue();
  // A destroyed main window ends the program by the path of a close.
  if (main_window_gone && events_ != nullptr && !events_->Closed()) {
    QueueUnmapped(x11_->display, x11_->window);
    events_->OnCloseRequested();
  }
  FinishPendingMove(/*asked_now=*/false);
}

bool LinuxPlatform::InputWaiting() {
  SDL_PumpEvents();  // reads the X connection into SDL's queue; dispatches nothing
  return InputQueued();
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

std::uint32_t LinuxPlatform::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

void LinuxPlatform::Dispatch(const SDL_Event& e) {
  if (events_ == nullptr) return;
  // Where no window manager runs, the press that the window reports must also give it
  // the keyboard.
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.windowID == window_id_) {
    TakeFocusWithoutWindowManager();
  }
  if (DispatchCommonEvent(e)) return;
  switch (e.type) {
    case SDL_KEYMAPCHANGED:
      x11_->keyboard.mapping_changed = true;  // another layout: read at the next key
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The X server sends key events only to the window that has the keyboard focus, and
      // the popup menu takes its keys on a connection of its own: a key event here is the
      // main window's, also when SDL has no window as its keyboard focus (window id 0), as
      // happens when the focus comes back by a way SDL does not follow (no window manager,
      // the focus reverting to the pointer).
      if (e.key.windowID != window_id_ && e.key.windowID != 0) break;
      const bool down = e.type == SDL_KEYDOWN;
      const LetterLayout& letters = Letters();
      const int virtual_key = VirtualKeyOf(letters, e.key.keysym.scancode, e.key.keysym.sym);
      KeyEvent key{virtual_key, e.key.repeat != 0, ModifiersFromSdl(e.key.keysym.mod),
                   std::nullopt};
      if (x11_->display != nullptr) {
        key.held_letters = WithOwnKey(HeldLetters(letters), virtual_key, down);
      }
      if (down) {
        events_->OnKeyDown(key);
      } else {
        events_->OnKeyUp(key);
      }
      break;
    }
    default: break;
  }
}

}  // namespace velmora::platform
