// What the running X window manager offers, as it announces itself on the root window
// (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED). A bare X server, with no manager at all, is
// one of the answers: then the program places, moves and focuses its window itself. And
// whether the X server is Xwayland, a Wayland compositor's X server, where input made up
// by a client reaches the X programs only.
#pragma once

// Xlib's display, named by its own tag so that this header keeps Xlib's macros away from
// its includers.
struct _XDisplay;

namespace velmora::platform {

struct WindowManagerSupport {
  // A manager has announced itself, and the window it names for that still lives.
  bool running = false;
  // It moves a window on _NET_WM_MOVERESIZE, as a press on the caption would.
  bool moves_windows = false;
};

// Asks the server anew each time: a manager may start or end while the program runs.
WindowManagerSupport ReadWindowManagerSupport(_XDisplay* display);

// True when the X server is Xwayland, which names its screens' outputs XWAYLAND0, XWAYLAND1
// and so on (no other X server does, and it offers no other sign of itself).
bool IsXwayland(_XDisplay* display);

}  // namespace velmora::platform
