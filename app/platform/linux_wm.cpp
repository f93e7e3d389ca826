#include "app/platform/linux_wm.h"

#include <X11/extensions/Xrandr.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string_view>

namespace velmora::platform {
namespace {

// The window named by a window-typed property, or 0.
::Window WindowProperty(Display* display, ::Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    named = *reinterpret_cast<::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

bool ListsAtom(Display* display, ::Window window, Atom property, Atom wanted) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Managers list a few hundred atoms at most.
  if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

WindowManagerSupport ReadWindowManagerSupport(_XDisplay* display) {
  if (display == nullptr) return {};
  const ::Window root = DefaultRootWindow(display);
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window announced = WindowProperty(display, root, check);
  // A manager that ended leaves its property on the root behind; its own window, gone with
  // it, no longer names itself.
  if (announced == 0 || WindowProperty(display, announced, check) != announced) return {};
  WindowManagerSupport support;
  support.running = true;
  support.moves_windows = ListsAtom(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                                    XInternAtom(display, "_NET_WM_MOVERESIZE", False));
  return support;
}

bool IsXwayland(_XDisplay* display) {
  if (display == nullptr) return false;
  int event_base = 0, error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
  XRRScreenResources* screen = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (screen == nullptr) return false;
  bool xwayland = false;
  for (int i = 0; i < screen->noutput && !xwayland; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, screen, screen->outputs[i]);
    if (output == nullptr) continue;
    xwayland = std::string_view(output->name, static_cast<std::size_t>(output->nameLen))
                   .starts_with("XWAYLAND");
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(screen);
  return xwayland;
}

}  // namespace velmora::platform
