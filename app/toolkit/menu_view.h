// A popped-up menu as our toolkit draws and runs it, apart from any window system: where it
// opens, how large its items are, which item a point hits, how it scrolls when it is taller
// than the screen, what each press, release, key, wheel turn and resting pointer does, and
// how it is drawn with cairo. A backend opens a window where it says, hands it the input
// and draws it when it asks; all the menu's behaviour lives here, shared by every backend.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <cairo.h>

#include "app/platform/platform.h"

namespace velmora::toolkit {

using platform::MenuEntry;
using platform::Point;
using platform::Rect;
using platform::Size;

// Where a popped-up menu lies on the screen and how many of its items show at a time. A menu
// taller than the usable area shows a scroll arrow above and below its items.
struct MenuPlacement {
  Rect frame;
  int rows = 0;  // items shown at a time: all of them unless the menu scrolls
  bool scrolls = false;
  bool operator==(const MenuPlacement&) const = default;
};

// What lies under a point of a placed menu.
struct MenuHit {
  enum class Part { kNothing, kItem, kScrollUp, kScrollDown };
  Part part = Part::kNothing;
  int item = -1;  // for kItem
  bool operator==(const MenuHit&) const = default;
};

class MenuView {
 public:
  // `scale` device pixels for each pixel of the menu's look: its window's scale, so that the
  // menu is as large beside the window as at scale 1.
  explicit MenuView(const std::vector<MenuEntry>& items, int scale = 1);

  // The size with every item shown.
  Size size() const { return size_; }
  int item_count() const { return static_cast<int>(items_.size()); }
  int item_height() const { return item_height_; }
  int scale() const { return scale_; }
  // The menu's top-left corner 3 pixels right of and below the pointer, moved back inside
  // `usable` (the screen's work area) where it would stick out. A menu taller than `usable`
  // is cut to as many whole items as fit there between its scroll arrows.
  MenuPlacement PlaceAt(Point pointer, Rect usable) const;
  // What lies at a point of the menu (relative to its top-left corner) when `first` is the
  // topmost item shown.
  MenuHit HitAt(const MenuPlacement& place, int first, Point p) const;
  // The item under a point of the whole, unscrolled menu, if any.
  std::optional<int> ItemAt(Point p) const;
  // Draws the placed menu at (0, 0), from item `first` on, `highlighted` shown as the
  // current item.
  void Draw(cairo_t* cr, const MenuPlacement& place, int first,
            std::optional<int> highlighted) const;
  // Draws the whole, unscrolled menu.
  void Draw(cairo_t* cr, std::optional<int> highlighted) const;

 private:
  MenuPlacement Unscrolled() const;
  // Where the first shown item's row begins.
  int ItemsTop(const MenuPlacement& place) const;
  // A length of the menu's look in device pixels.
  int Px(int pixels) const { return pixels * scale_; }
  void DrawArrow(cairo_t* cr, double width, double band_top, bool up, bool live) const;

  std::vector<MenuEntry> items_;
  int scale_ = 1;
  Size size_;
  int item_height_ = 0;
};

// How long the pointer rests on a scroll arrow for each row that it scrolls.
inline constexpr int kMenuScrollStepMs = 60;
// Rows scrolled by one turn of the mouse wheel.
inline constexpr int kMenuWheelRows = 3;

enum class MenuButton { kLeft, kMiddle, kRight, kWheelUp, kWheelDown };

// One open menu and what the user does with it, in screen coordinates. It ends chosen (a
// release of the left or right button on an item, or Return on the highlighted one) or
// cancelled (Esc, a press anywhere outside it, or Cancel when the system takes it away).
// Each input answers whether the menu must be drawn anew.
class MenuTracker {
 public:
  // `pointer` is where the pointer is as the menu opens: a menu put back inside the screen
  // may open under it, and a pointer resting there, on an arrow, scrolls without a move.
  MenuTracker(const MenuView& view, MenuPlacement place, std::optional<Point> pointer = {})
      : view_(view), place_(place) {
    if (pointer) PointerMoved(*pointer);
  }

  const MenuPlacement& place() const { return place_; }
  int first() const { return first_; }
  std::optional<int> highlighted() const { return highlighted_; }
  bool open() const { return open_; }
  std::optional<int> chosen() const { return chosen_; }

  bool PointerMoved(Point screen);
  bool ButtonPressed(Point screen, MenuButton button);
  bool ButtonReleased(Point screen, MenuButton button);
  // A key pressed, by its virtual-key code: Up and Down move the highlight round the ends,
  // bringing it into view; Return chooses the highlighted item, Esc closes. Other keys do
  // nothing.
  bool KeyPressed(int virtual_key);
  // Closes the menu without a choice.
  void Cancel() { open_ = false; }
  // True while the pointer rests on a scroll arrow that can still scroll.
  bool AutoScrolling() const;
  // The time has come to `now_ms` (the platform's tick count): a resting pointer scrolls
  // one row each kMenuScrollStepMs, the first one step after it came to rest.
  bool Advance(std::uint32_t now_ms);
  // How long the backend may wait for input before it calls Advance again; negative when
  // nothing is timed.
  int MillisecondsToNextStep(std::uint32_t now_ms) const;

  void Draw(cairo_t* cr) const { view_.Draw(cr, place_, first_, highlighted_); }

 private:
  // Notes, over one input, whether the pointer came to rest on an arrow: the scroll steps
  // are then timed from the next Advance.
  class RestWatch {
   public:
    explicit RestWatch(MenuTracker& menu) : menu_(menu), was_(menu.AutoScrolling()) {}
    ~RestWatch() {
      if (!was_ && menu_.AutoScrolling()) menu_.rest_began_ = true;
    }
    RestWatch(const RestWatch&) = delete;
    RestWatch& operator=(const RestWatch&) = delete;

   private:
    MenuTracker& menu_;
    bool was_;
  };

  MenuHit HitAtScreen(Point screen) const;
  bool ScrollStep();
  // Scrolls by `rows` (negative: up), within the items; true if it moved.
  bool ScrollBy(int rows);
  // Scrolls as little as needed for `item` to show.
  void Reveal(int item);
  // The highlight follows the pointer's last place after the items moved under it.
  void FollowPointer();

  const MenuView& view_;
  MenuPlacement place_;
  int first_ = 0;
  std::optional<int> highlighted_;
  std::optional<Point> pointer_;
  bool open_ = true;
  std::optional<int> chosen_;
  bool rest_began_ = false;
  std::optional<std::uint32_t> next_step_ms_;  // while a resting pointer scrolls
};

}  // namespace velmora::toolkit
