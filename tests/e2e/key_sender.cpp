// Sends key presses to the X server as they are asked for, and says when each was sent: a
// test's presses timed to the millisecond, without the start-up of a program per press.
//
// Usage: key_sender   (then lines on standard input)
//   key NAME      press and release the key with keysym NAME (a, d, Escape, ...)
//   keydown NAME  press it
//   keyup NAME    release it
//   group N       lock the keyboard group N (0 is the first layout), as a layout switch does
// For each line it prints BEFORE AFTER: the wall-clock times (seconds since 1970, as bash's
// $EPOCHREALTIME) just before the press was sent and once the server had taken it, when
// the key event is already on its way to the focused window. Ends at the end of its input.
#include <X11/extensions/XTest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "key_sender: cannot open the display\n");
    return 1;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, name;
    words >> command >> name;
    if (command == "group") {
      // A group key pressed through XTest does not switch groups on Xvfb; XKB's own
      // request does, and tells every client that asked, as a real switch does.
      const double before = Now();
      XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::stoi(name)));
      XSync(display, False);
      std::printf("%.6f %.6f\n", before, Now());
      std::fflush(stdout);
      continue;
    }
    const KeySym keysym = XStringToKeysym(name.c_str());
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (code == 0 || (command != "key" && command != "keydown" && command != "keyup")) {
      std::fprintf(stderr, "key_sender: cannot send \"%s\"\n", line.c_str());
      return 1;
    }
    const double before = Now();
    XTestFakeKeyEvent(display, code, command == "keyup" ? False : True, CurrentTime);
    XSync(display, False);
    const double after = Now();
    if (command == "key") {
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
    }
    std::printf("%.6f %.6f\n", before, after);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
