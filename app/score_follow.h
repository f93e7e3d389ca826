// The score panel follows the player: each key note the stage starts goes to a follower of
// the score label's text, and the label draws what it marks, the key letters played in a
// faded ink and the next key letter or chord group in the seal's red, underlined. Until the
// player plays the shown score the label is exactly as the window record has it.
#pragma once

#include <cstdint>

#include "app/main_window.h"
#include "app/toolkit/transparent_label.h"
#include "songbook/score_follower.h"

namespace velmora::app {

// The played letters' ink: the label's brown (#804000) faded halfway into the paper, so
// they step back but can still be read.
inline constexpr std::uint32_t kPlayedInk = 0xc0a27a;
// The next step's ink: the red of the maker's seal on the panel picture.
inline constexpr std::uint32_t kNextInk = 0xb3261e;

class ScoreFollow {
 public:
  // Follows the score label of `window` from its text now; each text set later (a song
  // chosen, the one already shown included) starts afresh. The window must outlive it.
  explicit ScoreFollow(MainWindow& window);
  ~ScoreFollow();
  ScoreFollow(const ScoreFollow&) = delete;
  ScoreFollow& operator=(const ScoreFollow&) = delete;

  // The stage started the note of a key ('A'..'Z').
  void KeyNoteStarted(char key);

 private:
  void Restart();
  int Tick(std::uint32_t now_ms);
  void ShowMarks();

  toolkit::Window& window_;
  toolkit::TransparentLabel* label_;  // null when the window has no score label
  songbook::ScoreFollower follower_;
};

}  // namespace velmora::app
