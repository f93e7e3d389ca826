// The look and geometry of a popped-up menu, apart from any window system: where it opens,
// how large its items are, which item a point hits, and how it is drawn with cairo.
#pragma once

#include <optional>
#include <vector>

#include <cairo.h>

#include "app/platform/platform.h"

namespace velmora::platform {

class PopupMenuView {
 public:
  explicit PopupMenuView(const std::vector<MenuEntry>& items);

  Size size() const { return size_; }
  // The menu's top-left corner 3 pixels right of and below the pointer, moved back inside
  // `usable` (the screen's usable area) where it would stick out.
  Rect PlaceAt(Point pointer, Rect usable) const;
  // The item under a point of the menu, if any.
  std::optional<int> ItemAt(Point p) const;
  // Draws the whole menu at (0, 0) with `highlighted` shown as the current item.
  void Draw(cairo_t* cr, std::optional<int> highlighted) const;

 private:
  std::vector<MenuEntry> items_;
  Size size_;
  int item_height_ = 0;
};

}  // namespace velmora::platform
