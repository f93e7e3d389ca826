#include "app/toolkit/popup_menu.h"

namespace velmora::toolkit {

std::vector<platform::MenuEntry> PopupMenu::Entries() const {
  std::vector<platform::MenuEntry> entries;
  for (const MenuItem& item : items_) {
    if (!item.hidden) entries.push_back({item.text, item.checked});
  }
  return entries;
}

std::optional<std::size_t> PopupMenu::PopUp(platform::Platform& platform) {
  std::vector<std::size_t> shown;  // entry number to item index
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i].hidden) shown.push_back(i);
  }
  const std::optional<int> chosen = platform.PopUpMenu(Entries());
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= shown.size()) {
    return std::nullopt;
  }
  const std::size_t index = shown[static_cast<std::size_t>(*chosen)];
  // The menu has closed by now, so the handler runs with nothing popped up.
  if (items_[index].on_selected) items_[index].on_selected();
  return index;
}

}  // namespace velmora::toolkit
