#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::sound {

// The played part of one decoded note: mono 16-bit samples at kNoteRate.
using NoteSamples = std::vector<std::int16_t>;

inline constexpr int kNoteRate = 11025;

// The notes, resampled once to the output rate and kept as float samples (full scale 1.0),
// so that mixing them is nothing but additions.
class SoundBank {
 public:
  // Resamples every note from kNoteRate to output_rate. Each note keeps its duration: a
  // note of n samples becomes round(n * output_rate / kNoteRate) samples.
  SoundBank(std::span<const NoteSamples> notes, int output_rate);

  int rate() const { return rate_; }
  std::size_t size() const { return notes_.size(); }
  std::span<const float> note(std::size_t index) const { return notes_[index]; }

 private:
  int rate_;
  std::vector<std::vector<float>> notes_;
};

// The sample count a note of `samples` samples at kNoteRate has at `output_rate`.
std::size_t ResampledLength(std::size_t samples, int output_rate);

}  // namespace velmora::sound
