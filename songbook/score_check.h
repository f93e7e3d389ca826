// Checks letter scores against the notation's rules and against expected figures, so that
// a transcription that drifts from its song's figures is caught before it reaches a user.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "songbook/catalogue.h"

namespace velmora::songbook {

// What a score is measured by. Characters count code points, so CR LF counts two and a
// Chinese character one.
struct ScoreFigures {
  int lines = 0;        // separated by CR LF, empty lines included
  int key_letters = 0;  // A..Z
  int characters = 0;
  bool ends_with_blank = false;
  char lowest = 0;  // lowest and highest key letter used; 0 when there is none
  char highest = 0;

  bool operator==(const ScoreFigures&) const = default;
};

// Measures a score as it stands, whether or not it keeps the rules. Text that is not valid
// UTF-8 counts one character per byte that does not fit.
ScoreFigures MeasureScore(std::string_view score);

// The notation's rules: only capital letters, single blanks between phrases, CR LF line
// breaks, empty lines only between sections, chord groups of exactly two letters. A score may
// open with one line of plain text telling how to read it; pass that line, or empty for none.
// Returns one message per fault, in reading order; empty when the score keeps every rule.
std::vector<std::string> CheckNotation(std::string_view score, std::string_view instruction_line);

// One row of the catalogue as it must be.
struct ExpectedSong {
  int position;
  std::string_view menu_text;
  std::string_view title;
  ScoreFigures figures;
  std::string_view instruction_line;  // empty for none
};

// The notation rules and the figures of one entry against its row; messages name the
// position.
std::vector<std::string> CheckSong(const SongEntry& song, const ExpectedSong& expected);

// A whole catalogue against its table: the same number of entries, in the same order, each
// checked by CheckSong.
std::vector<std::string> CheckCatalogue(std::span<const SongEntry> songs,
                                        std::span<const ExpectedSong> expected);

}  // namespace velmora::songbook
