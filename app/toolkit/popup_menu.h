// The toolkit's menu control: a menu of items that is only ever popped up, never shown as a
// menu bar. Each time it opens, the popup is built anew from the items as they are then
// (texts, check marks), so it always shows the current marks; the platform pops it up, and
// menu_view.h is how a popped-up menu looks and answers the user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/platform/platform.h"

namespace velmora::toolkit {

struct MenuItem {
  std::string text;
  bool hidden = false;
  bool checked = false;
  std::function<void()> on_selected;
};

class PopupMenu {
 public:
  explicit PopupMenu(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void Add(MenuItem item) { items_.push_back(std::move(item)); }
  const std::vector<MenuItem>& items() const { return items_; }
  MenuItem& item(std::size_t index) { return items_.at(index); }

  // Sets or clears an item's check mark; writing the value it has changes nothing.
  void SetChecked(std::size_t index, bool checked) { items_.at(index).checked = checked; }

  // The entries a popup shows now: every item that is not hidden, in menu order.
  std::vector<platform::MenuEntry> Entries() const;
  // Pops the menu up at the pointer and waits until it closes; if an item was chosen, its
  // selected event follows then. Returns the chosen item's index among all items.
  std::optional<std::size_t> PopUp(platform::Platform& platform);

 private:
  std::string name_;
  std::vector<MenuItem> items_;
};

}  // namespace velmora::toolkit
