// The song menu's handlers: the menu button pops the song menu up, and choosing a song puts
// it into the score panel. They keep no state: the current song lives only in the labels'
// texts and the menu's check marks.
#pragma once

#include <string>

#include "app/main_window.h"
#include "app/window_record.h"
#include "songbook/catalogue.h"

namespace velmora::app {

static_assert(kSongCount == songbook::kSongCount, "one song item per catalogue entry");

// Puts the song at a menu position (1 to 37) into the score panel, always in four steps:
// the title label's text, the score label's text (a song not transcribed yet shows one line
// saying so), every song item's check mark cleared one by one, then the chosen item's set.
// Nothing happens outside 1..37.
//
// `Window` is anything with the main window's property writes (MainWindow, or a fake that
// records them).
template <typename Window>
void SelectSong(Window& window, int position) {
  const songbook::SongEntry* song = songbook::FindSong(position);
  if (song == nullptr) return;
  window.SetLabelText(kTitleLabel, std::string(song->title));
  window.SetLabelText(kScoreLabel, std::string(songbook::ShownScore(*song)));
  // Every mark is cleared, set or not, so the selection never needs to know the current song.
  for (int item = 1; item <= kSongCount; ++item) window.SetChecked(item, false);
  window.SetChecked(position, true);
}

// The menu button was clicked: pops up the song menu at the pointer. A chosen item's
// selected event follows once the menu has closed; closing it without a choice does nothing.
void MenuButtonClicked(MainWindow& window);

// Binds the two handlers above to the events the window record gives them.
void BindSongMenu(EventHandlers& handlers);

}  // namespace velmora::app
