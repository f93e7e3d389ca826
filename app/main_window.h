// The main window, built from the window record, and the properties through which the
// handlers read and change it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/platform/platform.h"
#include "app/toolkit/hosted_view.h"
#include "app/toolkit/popup_menu.h"
#include "app/toolkit/window.h"
#include "app/window_record.h"

namespace velmora::app {

class MainWindow;

// The handlers of the events the record binds. An object's handler runs only if the
// record binds that event for the object.
struct EventHandlers {
  std::function<void(MainWindow&)> created;
  std::function<void(MainWindow&)> activated;
  std::function<void(MainWindow&)> deactivated;
  // By control name.
  std::map<std::string, std::function<void(MainWindow&)>, std::less<>> clicked;
  std::map<std::string, std::function<void(MainWindow&, platform::Point, platform::Modifiers)>,
           std::less<>>
      left_button_pressed;
  // A song item was chosen: its menu position, 1 to 37.
  std::function<void(MainWindow&, int position)> song_selected;
};

// Finds a picture file's bytes by its name; empty when there is no such file.
using PictureSource = std::function<std::span<const std::uint8_t>(std::string_view)>;

// The file of a picture made for a window scale: "panel@2x.png" for "panel.png" at 2, the
// file itself at 1. The window takes the one made for its own scale, else the largest made
// for a smaller one (scaled up to size), else the file itself.
std::string PictureFileAt(std::string_view file, int scale);

class MainWindow {
 public:
  // Builds the window and its controls from the record (the program's own; tests give
  // changed copies), hidden and centred, at the scale the platform gives it; raises the
  // created event; then shows the window if its visible flag is still set. `view` is what
  // the browser box hosts (may be nullptr). Nothing if the system window can't be made.
  static std::unique_ptr<MainWindow> Build(platform::Platform& platform, EventHandlers handlers,
                                           toolkit::HostedView* view, const PictureSource& pictures,
                                           WindowRecord record = kWindowRecord);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // --- Properties the handlers read and write ---

  // The window's outer top-left corner, frame included, in screen pixels.
  int Left();
  int Top();
  // True shows the window.
  void SetVisible(bool visible);
  // Shows or hides a control, and with it those of its children whose own flag is set.
  bool SetControlVisible(std::string_view control, bool visible);
  // Replaces a label's text; nothing of the old text remains.
  bool SetLabelText(std::string_view label, std::string text);
  // Stores a browser box's address and at once opens it.
  bool SetAddress(std::string_view browser_box, std::string address);
  // Sets or clears the check mark of the song item at a menu position (1 to 37).
  bool SetChecked(int position, bool checked);
  // Gives a control that takes the keyboard focus the focus, as a click on it would.
  bool SetFocus(std::string_view control);

  // True once the window has been closed (Esc, the close button, Alt+F4).
  bool Closed() const { return window_->closed(); }
  // Screen pixels per pixel of the window record: the window's scale.
  int Scale() const { return window_->scale(); }

  // Pops up a menu at the pointer; the chosen item's selected event follows after it
  // closes.
  bool PopUpMenu(std::string_view menu);

  // Runs the event loop until the window is closed.
  void Run();

  // --- For inspection ---
  toolkit::Window& window() { return *window_; }
  toolkit::PopupMenu& song_menu() { return song_menu_; }
  bool window_visible_flag() const { return visible_flag_; }
  // The top-level menus shown in a menu bar: none, as the song menu is hidden.
  const std::vector<std::string>& menu_bar() const { return menu_bar_; }
  template <typename T>
  T* Find(std::string_view name) const {
    return dynamic_cast<T*>(window_->Find(std::string(name)));
  }

 private:
  MainWindow(platform::Platform& platform, EventHandlers handlers);
  bool BuildFromRecord(WindowRecord record, toolkit::HostedView* view,
                       const PictureSource& pictures);

  platform::Platform& platform_;
  EventHandlers handlers_;
  std::unique_ptr<toolkit::Window> window_;
  toolkit::PopupMenu song_menu_{std::string(kSongMenu)};
  std::vector<std::string> menu_bar_;
  bool visible_flag_ = false;
};

}  // namespace velmora::app
