#include "app/song_menu.h"

namespace velmora::app {

void MenuButtonClicked(MainWindow& window) { window.PopUpMenu(kSongMenu); }

void BindSongMenu(EventHandlers& handlers) {
  handlers.clicked[std::string(kMenuButton)] = MenuButtonClicked;
  handlers.song_selected = [](MainWindow& window, int position) { SelectSong(window, position); };
}

}  // namespace velmora::app
