#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::sound {

// The rate of the notes as decoded: mono 16-bit samples, 11,025 a second.
inline constexpr int kNoteRate = 11025;
// From a 16-bit sample to the mix's scale, where 1.0 is full scale.
inline constexpr float kSampleScale = 1.0F / 32768.0F;

// The notes at one rate, 16-bit (half the memory of floats). The program keeps them at
// their own rate (1.6 MB) and resamples the mix as it plays; a bank resampled once to the
// output rate (7 MB at 48 kHz) makes mixing nothing but additions, for offline renders.
class SoundBank {
 public:
  // Resamples every note (the played part of each, in key order) from kNoteRate to
  // output_rate. Each keeps its duration: n samples become round(n * output_rate / kNoteRate).
  // At kNoteRate itself the notes are kept exactly as given.
  SoundBank(std::span<const std::vector<std::int16_t>> notes, int output_rate);

  // The notes at kNoteRate as they are, not copied: they must outlive the bank.
  static SoundBank Borrowing(std::span<const std::vector<std::int16_t>> notes);

  // Not copied: the views would still show the original's notes. A move keeps them.
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;
  SoundBank(SoundBank&&) = default;
  SoundBank& operator=(SoundBank&&) = default;

  int rate() const { return rate_; }
  std::size_t size() const { return views_.size(); }
  std::span<const std::int16_t> note(std::size_t index) const { return views_[index]; }

 private:
  SoundBank() = default;

  int rate_ = kNoteRate;
  std::vector<std::vector<std::int16_t>> notes_;  // empty when borrowing
  std::vector<std::span<const std::int16_t>> views_;
};

// The sample count a note of `samples` samples at kNoteRate has at `output_rate`.
std::size_t ResampledLength(std::size_t samples, int output_rate);

}  // namespace velmora::sound
