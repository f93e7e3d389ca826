// The notes at one rate, as the mixes read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/sound/note_format.h"

namespace velmora::sound {

// From a 16-bit sample to the mix's scale, where 1.0 is full scale.
inline constexpr float kSampleScale = 1.0F / 32768.0F;

// Kept 16-bit (half the memory of floats). The program keeps the notes at their own rate
// (1.6 MB) and its live mix resamples to the device's rate as it plays; a bank at the output
// rate (7 MB at 48 kHz, made by tests from notes resampled whole) makes mixing nothing but
// additions.
class NoteBank {
 public:
  // Keeps `notes` (in key order), which are already at `rate`, as they are.
  NoteBank(std::vector<std::vector<std::int16_t>> notes, int rate);

  // The notes at kNoteRate as they are, not copied: they must outlive the bank.
  static NoteBank Borrowing(std::span<const std::vector<std::int16_t>> notes);

  // Not copied: the views would still show the original's notes. A move keeps them.
  NoteBank(const NoteBank&) = delete;
  NoteBank& operator=(const NoteBank&) = delete;
  NoteBank(NoteBank&&) = default;
  NoteBank& operator=(NoteBank&&) = default;

  int rate() const { return rate_; }
  std::size_t size() const { return views_.size(); }
  std::span<const std::int16_t> note(std::size_t index) const { return views_[index]; }

 private:
  NoteBank() = default;

  int rate_ = kNoteRate;
  std::vector<std::vector<std::int16_t>> notes_;  // empty when borrowing
  std::vector<std::span<const std::int16_t>> views_;
};

}  // namespace velmora::sound
