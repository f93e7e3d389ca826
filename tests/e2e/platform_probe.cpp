// A small window on the Linux platform backend, driven line by line from standard input,
// so end-to-end tests can call each platform operation and read what happened.
//
//   ready              -> "ready" once the window is shown and active
//   caps               -> "caps=0|1"
//   press N            -> presses virtual key N; "ok"
//   click X Y          -> ClickAt; "down=x,y up=x,y pointer=x,y" as the window saw it
//   wait MS            -> Wait; "elapsed=E handled=N" (N: mouse presses handled inside)
//   frame              -> "frame=left,top,width,height"
//   drag               -> the next left press sends the caption-drag message;
//                         "dragged frame=..." once it has returned
//   menu               -> "menu x,y,w,h,item_height" then pops up three items; "chosen=i|none"
//   quit
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "app/platform/linux_platform.h"
#include "app/toolkit/menu_view.h"

namespace vp = velmora::platform;

namespace {

class Probe final : public vp::WindowEvents {
 public:
  explicit Probe(vp::Platform& p) : p_(p) {}
  void OnActivated() override { active = true; }
  void OnDeactivated() override { active = false; }
  void OnCloseRequested() override { quit = true; }
  void OnMouseDown(const vp::MouseEvent& e) override {
    ++presses;
    down = e.position;
    if (drag_armed && e.button == vp::MouseButton::kLeft) {
      drag_armed = false;
      p_.SendMessage(vp::kMessageNcLeftButtonDown, vp::kHitTestCaption, 0);
      Say("dragged frame=" + Frame());
    }
  }
  void OnMouseUp(const vp::MouseEvent& e) override { up = e.position; }

  std::string Frame() {
    const vp::Rect r = p_.WindowFrame();
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) +
           "," + std::to_string(r.height);
  }
  static void Say(const std::string& line) { std::cout << line << std::endl; }

  bool active = false;
  bool quit = false;
  bool drag_armed = false;
  int presses = 0;
  vp::Point down{-1, -1};
  vp::Point up{-1, -1};

 private:
  vp::Platform& p_;
};

std::string Pt(vp::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

int main() {
  std::string error;
  auto platform = vp::LinuxPlatform::Start(error);
  if (!platform) {
    std::cerr << "probe: " << error << "\n";
    return 1;
  }
  Probe probe(*platform);
  if (!platform->CreateMainWindow({"Velmora probe", {320, 240}, {200, 150}, {}, {}, {}}, probe))
    return 1;
  platform->ShowWindow(true);

  const std::vector<vp::MenuEntry> items{
      {"小星星", false}, {"同桌的你", true}, {"生日快乐", false}};
  std::string line;
  while (!probe.quit) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0) {
      platform->PumpEvents(10);
      continue;
    }
    if (!std::getline(std::cin, line)) break;
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "ready") {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!probe.active && std::chrono::steady_clock::now() < until) platform->PumpEvents(20);
      platform->Wait(200);  // let the window manager finish placing the frame
      Probe::Say(probe.active ? "ready" : "not-active");
    } else if (command == "caps") {
      Probe::Say(std::string("caps=") + (platform->CapsLockOn() ? "1" : "0"));
    } else if (command == "press") {
      int key = 0;
      words >> key;
      platform->PressKey(key);
      Probe::Say("ok");
    } else if (command == "click") {
      int x = 0;
      int y = 0;
      words >> x >> y;
      probe.down = probe.up = {-1, -1};
      platform->ClickAt(x, y);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (probe.up.x < 0 && std::chrono::steady_clock::now() < until) platform->PumpEvents(20);
      Probe::Say("down=" + Pt(probe.down) + " up=" + Pt(probe.up) +
                 " pointer=" + Pt(platform->PointerPosition()));
    } else if (command == "wait") {
      int ms = 0;
      words >> ms;
      probe.presses = 0;
      const auto start = std::chrono::steady_clock::now();
      platform->Wait(ms);
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      Probe::Say("elapsed=" + std::to_string(elapsed.count()) +
                 " handled=" + std::to_string(probe.presses));
    } else if (command == "frame") {
      Probe::Say("frame=" + probe.Frame());
    } else if (command == "drag") {
      probe.drag_armed = true;
      Probe::Say("armed");
    } else if (command == "menu") {
      const velmora::toolkit::MenuView view(items);
      const vp::Rect place = view.PlaceAt(platform->PointerPosition(), {0, 0, 1280, 1024}).frame;
      int item_top = 0;
      while (!view.ItemAt({place.width / 2, item_top})) ++item_top;
      int item_height = 0;
      while (view.ItemAt({place.width / 2, item_top + item_height}) == 0) ++item_height;
      Probe::Say("menu " + std::to_string(place.left) + "," + std::to_string(place.top + item_top) +
                 "," + std::to_string(place.width) + "," + std::to_string(place.height) + "," +
                 std::to_string(item_height));
      const auto chosen = platform->PopUpMenu(items);
      Probe::Say(chosen ? "chosen=" + std::to_string(*chosen) : "chosen=none");
    } else if (command == "quit") {
      break;
    }
  }
  return 0;
}
