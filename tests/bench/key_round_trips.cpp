// Round trips to the X server per key event: the Linux backend's window takes XTest key
// presses, and every reply Xlib waits for in the process (each one a round trip) is counted
// by standing in for libxcb's reply wait, which libX11 calls for each (a request's reply
// waited for twice is one round trip). Prints, for the pumps
// that carried key events and for those that carried none, the round trips and the time per
// pump; judges nothing. Run it in an X server of its own:
//   tests/e2e/with-x build/default/tests/bench/key_round_trips 200
#include <dlfcn.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/platform/linux_platform.h"

namespace {

long replies_waited = 0;
std::uint64_t last_request = 0;

// libX11 may wait more than once for the same reply; a round trip is one request's.
void CountWait(std::uint64_t request) {
  if (request != last_request) ++replies_waited;
  last_request = request;
}

template <typename Wait>
Wait Real(const char* name) {
  return reinterpret_cast<Wait>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// libX11 waits for each reply through one of these; the program's own definitions come first
// in the dynamic linker's search, so every wait is counted, then handed on.
// NOLINTNEXTLINE(readability-identifier-naming): libxcb's own name, which this stands in for
extern "C" void* xcb_wait_for_reply64(void* connection, std::uint64_t request, void** error) {
  using Wait = void* (*)(void*, std::uint64_t, void**);
  static const Wait kReal = Real<Wait>("xcb_wait_for_reply64");
  CountWait(request);
  return kReal(connection, request, error);
}

// NOLINTNEXTLINE(readability-identifier-naming): libxcb's own name
extern "C" void* xcb_wait_for_reply(void* connection, unsigned int request, void** error) {
  using Wait = void* (*)(void*, unsigned int, void**);
  static const Wait kReal = Real<Wait>("xcb_wait_for_reply");
  CountWait(request);
  return kReal(connection, request, error);
}

namespace {

using velmora::platform::KeyEvent;
using velmora::platform::LinuxPlatform;

struct KeyCounter final : velmora::platform::WindowEvents {
  int keys = 0;
  int held_known = 0;
  bool active = false;
  void OnKeyDown(const KeyEvent& key) override { Count(key); }
  void OnKeyUp(const KeyEvent& key) override { Count(key); }
  void OnActivated() override { active = true; }
  void Count(const KeyEvent& key) {
    ++keys;
    held_known += key.held_letters ? 1 : 0;
  }
};

struct Pumps {
  long count = 0;
  long round_trips = 0;
  std::vector<double> micros;
  void Add(long trips, double us) {
    ++count;
    round_trips += trips;
    micros.push_back(us);
  }
  void Print(const char* what) {
    if (count == 0) {
      std::printf("%s: none\n", what);
      return;
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%s: %ld pumps, %.2f round trips each, median %.0f us, 90th %.0f us\n", what, count,
                static_cast<double>(round_trips) / static_cast<double>(count),
                micros[micros.size() / 2], micros[micros.size() * 9 / 10]);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::string error;
  auto platform = LinuxPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "key_round_trips: %s\n", error.c_str());
    return 1;
  }
  KeyCounter counter;
  velmora::platform::WindowSpec spec;
  spec.title = "key round trips";
  spec.client = {200, 100};
  if (!platform->CreateMainWindow(spec, counter)) {
    std::fprintf(stderr, "key_round_trips: no window\n");
    return 1;
  }
  platform->ShowWindow(true);
  for (int i = 0; i < 200 && !counter.active; ++i) platform->PumpEvents(10);
  // Letters a to z in turn: each press is a key-down and a key-up, one pump for each where
  // the events come apart, one for both where they come together.
  Pumps with_keys;
  Pumps without_keys;
  for (int i = 0; i < presses; ++i) {
    platform->PressKey('A' + i % 26);
    const int want = counter.keys + 2;
    for (int tries = 0; counter.keys < want && tries < 100; ++tries) {
      const int keys_before = counter.keys;
      const long trips_before = replies_waited;
      const auto start = std::chrono::steady_clock::now();
      platform->PumpEvents(20);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      const long trips = replies_waited - trips_before;
      const int keys = counter.keys - keys_before;
      if (keys > 0) {
        with_keys.Add(trips, us);
      } else {
        without_keys.Add(trips, us);
      }
    }
  }
  std::printf("key events: %d of %d, %d with the letters held\n", counter.keys, 2 * presses,
              counter.held_known);
  with_keys.Print("pumps that carried key events");
  without_keys.Print("pumps that carried none");
  std::printf("round trips per key event: %.2f\n",
              static_cast<double>(with_keys.round_trips) / std::max(1, counter.keys));
  return 0;
}
