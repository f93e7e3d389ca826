// Where the notes of a letter score fall on a steady pulse, so that a transcription can be
// heard. Durations are not written in a score, so every key letter or chord group takes one
// beat, and the breaks the score does write become rests.
#pragma once

#include <string_view>
#include <vector>

namespace velmora::score_wav {

// Keys sounding together at one beat; keys count from 0 (A) to 25 (Z).
struct Placement {
  int beat = 0;
  std::vector<int> keys;
  bool operator==(const Placement&) const = default;
};

// Rests, in beats: after a phrase (a blank, or the end of a line), and added to that after
// a section (an empty line).
struct Pacing {
  int phrase_rest = 1;
  int section_rest = 2;
};

// The notes of a score in playing order. Letters sound one beat apart; "(XY)" sounds its
// letters together on one beat; a line holding anything but key letters, blanks and
// parentheses is text for the player (an instruction line) and takes no time. Line breaks
// may be CR LF, LF or CR. No rest comes before the first note, and breaks in a row rest
// once, the longest of them.
std::vector<Placement> PlaceNotes(std::string_view score, Pacing pacing = {});

}  // namespace velmora::score_wav
