/*
 * Notes are read through views_ alone, which point into the bank's own notes_ or into vectors the
 * caller keeps.
 */
#include "stage/sound/note_bank.h"

#include <stdexcept>
#include <utility>

namespace velmora::sound {

NoteBank::NoteBank(std::vector<std::vector<std::int16_t>> notes, int rate)
    : rate_(rate), notes_(std::move(notes)) {
  if (rate <= 0) throw std::invalid_argument("rate must be positive");
  // The views come from notes_ because the parameter has already been moved from.
  views_.assign(notes_.begin(), notes_.end());
}

NoteBank NoteBank::Borrowing(std::span<const std::vector<std::int16_t>> notes) {
  NoteBank bank;
  bank.views_.assign(notes.begin(), notes.end());
  return bank;
}

}  // namespace velmora::sound
