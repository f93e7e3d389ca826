#include "app/platform/windows_platform.h"

// <windows.h> first: <imm.h> and <shellapi.h> build on its types.
#include <windows.h>
// <windows.h> names SendMessageW this way; the platform's operation has the plain name.
#undef SendMessage

#include <imm.h>
#include <SDL.h>
#include <SDL_syswm.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/platform/files.h"
#include "app/platform/links.h"
#include "app/platform/window_scale.h"
#include "app/platform/windows_keys.h"
#include "app/platform/windows_text.h"

namespace velmora::platform {
namespace {

HWND Hwnd(void* handle) { return static_cast<HWND>(handle); }

Modifiers ModifiersNow() {
  const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return {held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU)};
}

// A key change travels in its SDL user event: the code in `code`, the rest as bits of
// data1, the letters held as bits of data2 (bit 26: they are known), so that nothing
// outlives the event.
enum KeyBits : std::uintptr_t { kDown = 1, kRepeat = 2, kCtrl = 4, kShift = 8, kAlt = 16 };
constexpr std::uintptr_t kLettersKnown = std::uintptr_t{1} << 26;

void PackKeyChange(const KeyChange& change, SDL_UserEvent& user) {
  const Modifiers& m = change.event.modifiers;
  const auto bit = [](bool on, KeyBits b) { return on ? std::uintptr_t{b} : std::uintptr_t{0}; };
  user.code = change.event.virtual_key;
  user.data1 =
      reinterpret_cast<void*>(bit(change.down, kDown) | bit(change.event.repeat, kRepeat) |
                              bit(m.ctrl, kCtrl) | bit(m.shift, kShift) | bit(m.alt, kAlt));
  const std::optional<LetterKeys>& held = change.event.held_letters;
  user.data2 = reinterpret_cast<void*>(held ? kLettersKnown | held->to_ulong() : 0);
}

KeyChange UnpackKeyChange(const SDL_UserEvent& user) {
  const auto bits = reinterpret_cast<std::uintptr_t>(user.data1);
  const auto has = [bits](KeyBits b) { return (bits & b) != 0; };
  const auto letters = reinterpret_cast<std::uintptr_t>(user.data2);
  std::optional<LetterKeys> held;
  if ((letters & kLettersKnown) != 0) held = LetterKeys(letters & (kLettersKnown - 1));
  return {has(kDown), {user.code, has(kRepeat), {has(kCtrl), has(kShift), has(kAlt)}, held}};
}

// The letter keys held as of the key message being handled: the thread's keyboard state,
// which follows the key messages as they are taken from the queue (this one included), and
// which the system brings up to date when the window is activated again, so that a key let
// go in another window or in the menu's own loop is not held here.
std::optional<LetterKeys> HeldLettersAsOfMessage(const KeyChange& change) {
  BYTE state[256] = {};
  if (!GetKeyboardState(state)) return std::nullopt;
  return WithOwnKey(LettersHeldIn(state), change.event.virtual_key, change.down);
}

INPUT KeyInput(int virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(virtual_key);
  input.ki.wScan =
      static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(virtual_key), MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (IsExtendedKey(virtual_key) ? KEYEVENTF_EXTENDEDKEY : 0u) |
                     (up ? KEYEVENTF_KEYUP : 0u);
  return input;
}

INPUT MouseInput(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

// A function of a system DLL that older Windows lacks; null there.
template <typename Function>
Function SystemFunction(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryW(dll);  // stays loaded, as system DLLs do
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The monitor's pixels per inch as the program, aware of each monitor's DPI by its
// manifest, sees them: GetDpiForMonitor from Windows 8.1 on; before it the system has one
// DPI, the screen's logical pixels per inch.
int MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: what the user's scaling asks for
  static const auto kGetDpi =
      SystemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (kGetDpi != nullptr && kGetDpi(monitor, kEffectiveDpi, &dpi_x, &dpi_y) == S_OK && dpi_x > 0) {
    return static_cast<int>(dpi_x);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

// The frame's size around a client area on the window's monitor: at that monitor's DPI
// where the system can tell it (Windows 10 1607 on), else at the system's.
std::optional<RECT> FrameAround(HWND hwnd, DWORD style, DWORD ex_style) {
  using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  using DpiOfWindowFunction = UINT(WINAPI*)(HWND);
  static const auto kAdjust =
      SystemFunction<AdjustForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  static const auto kDpiOf = SystemFunction<DpiOfWindowFunction>(L"user32.dll", "GetDpiForWindow");
  RECT frame{0, 0, 0, 0};
  if (kAdjust != nullptr && kDpiOf != nullptr &&
      kAdjust(&frame, style, FALSE, ex_style, kDpiOf(hwnd)) != 0) {
    return frame;
  }
  frame = {0, 0, 0, 0};
  if (AdjustWindowRectEx(&frame, style, FALSE, ex_style) == 0) return std::nullopt;
  return frame;
}

}  // namespace

namespace {
// The platform whose timer a modal loop keeps (a system timer's callback has no argument
// that could carry it).
WindowsPlatform* modal_loop_platform = nullptr;
}  // namespace

// While the system runs a modal loop on this thread (a popup menu's, the caption drag's),
// no PumpEvents runs; a system timer, whose messages the loop dispatches, checks the
// deadline in the meantime.
class WindowsPlatform::ModalLoopTimer {
 public:
  explicit ModalLoopTimer(WindowsPlatform& platform) {
    modal_loop_platform = &platform;
    id_ = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &ModalLoopTimer::Tick);
  }
  ~ModalLoopTimer() {
    if (id_ != 0) ::KillTimer(nullptr, id_);
    modal_loop_platform = nullptr;
  }
  ModalLoopTimer(const ModalLoopTimer&) = delete;
  ModalLoopTimer& operator=(const ModalLoopTimer&) = delete;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (modal_loop_platform != nullptr) modal_loop_platform->FireTimerIfDue();
  }

  UINT_PTR id_ = 0;
};

std::unique_ptr<WindowsPlatform> WindowsPlatform::Start(std::string& error) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<WindowsPlatform> platform(new WindowsPlatform());
  platform->key_event_type_ = SDL_RegisterEvents(1);
  if (platform->key_event_type_ == static_cast<Uint32>(-1)) {
    error = "no SDL event type left for key changes";
    return nullptr;
  }
  SDL_SetWindowsMessageHook(&WindowsPlatform::OnWindowsMessage, platform.get());
  return platform;
}

WindowsPlatform::~WindowsPlatform() { SDL_SetWindowsMessageHook(nullptr, nullptr); }

void WindowsPlatform::OnWindowsMessage(void* self, void* hwnd, unsigned message,
                                       std::uint64_t wparam, std::int64_t lparam) {
  auto* platform = static_cast<WindowsPlatform*>(self);
  if (hwnd != platform->hwnd_ || platform->hwnd_ == nullptr) return;
  std::optional<KeyChange> change =
      KeyChangeFromMessage(message, static_cast<std::uintptr_t>(wparam),
                           static_cast<std::intptr_t>(lparam), ModifiersNow());
  if (!change) return;
  change->event.held_letters = HeldLettersAsOfMessage(*change);
  SDL_Event event{};
  event.type = platform->key_event_type_;
  event.user.windowID = platform->window_id_;
  PackKeyChange(*change, event.user);
  SDL_PushEvent(&event);
}

// --- Operations the handlers call ---

std::string WindowsPlatform::TemporaryFolder() { return SystemTemporaryFolder(); }

void WindowsPlatform::ClickAt(int x, int y) {
  SetCursorPos(x, y);
  INPUT clicks[2] = {MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
  SendInput(2, clicks, sizeof(INPUT));
}

bool WindowsPlatform::CapsLockOn() { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

void WindowsPlatform::PressKey(int virtual_key) {
  if (virtual_key <= 0 || virtual_key > 0xFE) return;  // no key of the system's
  INPUT keys[2] = {KeyInput(virtual_key, false), KeyInput(virtual_key, true)};
  SendInput(2, keys, sizeof(INPUT));
}

void WindowsPlatform::SendMessage(int message, long wparam, long lparam) {
  if (hwnd_ == nullptr) return;
  // The system's caption drag runs its own loop until the button is up; SDL holds the mouse
  // capture from the press, which that loop must have.
  if (message == kMessageNcLeftButtonDown) ReleaseCapture();
  const ModalLoopTimer timer(*this);
  ::SendMessageW(Hwnd(hwnd_), static_cast<UINT>(message), static_cast<WPARAM>(wparam),
                 static_cast<LPARAM>(lparam));
}

std::optional<int> WindowsPlatform::PopUpMenu(const std::vector<MenuEntry>& items) {
  if (items.empty() || hwnd_ == nullptr) return std::nullopt;
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return std::nullopt;
  // Command 0 means "no choice", so item i is command i + 1.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const UINT flags = MF_STRING | (items[i].checked ? UINT{MF_CHECKED} : UINT{MF_UNCHECKED});
    AppendMenuW(menu, flags, i + 1, ToWide(items[i].text).c_str());
  }
  const Point pointer = PointerPosition();
  // The menu goes when the user clicks elsewhere only if its owner is the foreground window.
  SetForegroundWindow(Hwnd(hwnd_));
  int command = 0;
  {
    const ModalLoopTimer timer(*this);
    command = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                             pointer.x + 3, pointer.y + 3, 0, Hwnd(hwnd_), nullptr);
  }
  // As the system's guidance for such menus asks: a message that lets the owner's queue
  // move on, so the next menu opens at once.
  PostMessageW(Hwnd(hwnd_), WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (command <= 0 || static_cast<std::size_t>(command) > items.size()) return std::nullopt;
  return command - 1;
}

void WindowsPlatform::OpenLink(const std::string& target) {
  // The shell runs programs and opens files just as readily as links: only a text with a
  // scheme of its own goes to it.
  if (!HasUrlScheme(target)) return;
  ShellExecuteW(nullptr, L"open", ToWide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// --- Window-level services ---

int WindowsPlatform::WindowScale(Size outer) {
  // The window opens centred on the primary monitor: its DPI and its work area decide.
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  Size work = ScreenSize();
  if (GetMonitorInfoW(primary, &monitor) != 0) {
    work = {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
  }
  const int dpi = MonitorDpi(primary);
  const ScaleChoice choice = ChooseWindowScale(
      std::getenv("VELMORA_SCALE"), dpi > 0 ? std::optional<double>(dpi / kBaseDpi) : std::nullopt,
      outer, work);
  if (!choice.warning.empty()) std::fprintf(stderr, "velmora: %s\n", choice.warning.c_str());
  return choice.scale;
}

bool WindowsPlatform::CreateMainWindow(const WindowSpec& spec, WindowEvents& events) {
  if (!CreateSdlWindow(spec, events)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_WINDOWS) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    events_ = nullptr;
    return false;
  }
  hwnd_ = info.info.win.window;
  // SDL's fixed frame has the caption, the window menu and the minimise box; the style
  // asks for exactly which of them.
  HWND hwnd = Hwnd(hwnd_);
  auto window_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const auto set = [&window_style](bool on, DWORD bits) {
    window_style = on ? (window_style | bits) : (window_style & ~bits);
  };
  set(spec.frame.system_menu, WS_SYSMENU);
  set(spec.frame.minimise_box, WS_MINIMIZEBOX);
  set(spec.frame.maximise_box, WS_MAXIMIZEBOX);
  set(spec.frame.resizable, WS_THICKFRAME);
  SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(window_style));
  // SDL placed the client area at the point; the frame's corner goes there, and the frame
  // is drawn anew for the changed style. The frame keeps its own outer size, the client area
  // being what the system's frame leaves of it: SDL holds a fixed window to its client size,
  // so that size is set through SDL.
  if (spec.outer.width > 0 && spec.outer.height > 0) {
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    if (const std::optional<RECT> frame = FrameAround(hwnd, window_style, ex_style)) {
      SDL_SetWindowSize(window_, spec.outer.width - (frame->right - frame->left),
                        spec.outer.height - (frame->bottom - frame->top));
    }
  }
  SetWindowPos(hwnd, nullptr, spec.outer_top_left.x, spec.outer_top_left.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // A frame thinner than the expected one leaves a strip beyond the drawn client area: it
  // shows the window's background, as the toolkit paints it under the controls. A press
  // there lies outside every control, and moves the window as the background does.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window_); surface != nullptr) {
    const auto channel = [&spec](int shift) {
      return static_cast<Uint8>((spec.background >> shift) & 0xFF);
    };
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, channel(16), channel(8), channel(0)));
  }
  platform::SetWindowIcon(window_, spec.icon);
  TurnTextInputOff();
  return true;
}

void WindowsPlatform::TurnTextInputOff() {
  SdlPlatform::TurnTextInputOff();
  // No input context at all: the keys come as the keyboard's own, never as VK_PROCESSKEY.
  if (hwnd_ != nullptr) ImmAssociateContextEx(Hwnd(hwnd_), nullptr, 0);
}

Rect WindowsPlatform::WindowFrame() {
  RECT r{};
  if (hwnd_ == nullptr || GetWindowRect(Hwnd(hwnd_), &r) == 0) return {};
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void WindowsPlatform::MoveWindow(Point outer_top_left) {
  if (hwnd_ == nullptr) return;
  SetWindowPos(Hwnd(hwnd_), nullptr, outer_top_left.x, outer_top_left.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Size WindowsPlatform::ScreenSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Point WindowsPlatform::PointerPosition() {
  POINT p{};
  if (GetCursorPos(&p) == 0) return {};
  return {p.x, p.y};
}

void WindowsPlatform::PumpEvents(int timeout_ms) {
  SDL_Event e;
  const int wait = WaitLimit(timeout_ms);
  const bool got = wait == 0 ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, wait) != 0;
  if (got) {
    Dispatch(e);
    while (SDL_PollEvent(&e) != 0) Dispatch(e);
  }
  FireTimerIfDue();
}

// The thread's message queue is looked at, not pumped: pumping would run the window's
// handlers in the middle of the work that asks.
bool WindowsPlatform::InputWaiting() {
  return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0 || InputQueued(key_event_type_);
}

std::uint32_t WindowsPlatform::TickCount() { return GetTickCount(); }

void WindowsPlatform::Dispatch(const SDL_Event& e) {
  if (events_ == nullptr) return;
  if (e.type == key_event_type_) {
    const KeyChange change = UnpackKeyChange(e.user);
    if (change.down) {
      events_->OnKeyDown(change.event);
    } else {
      events_->OnKeyUp(change.event);
    }
    return;
  }
  // SDL's own key events are left alone: the key changes above carry the same keys with
  // the system's codes.
  DispatchCommonEvent(e);
}

}  // namespace velmora::platform
