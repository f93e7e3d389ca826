// Keeps the sum of the sounding notes within full scale by turning its gain down smoothly.
#pragma once

#include <cstdint>
#include <span>

namespace velmora::sound {

// A peak limiter without look-ahead, so it adds no latency. It follows the mix's peak level
// (at once upwards; held for the longest period of a note, then down at the release rate,
// so that the gain does not wobble between a low note's peaks) and, while that level passes
// kThreshold, brings the gain down within kAttackSeconds to hold the peaks there. A chord
// keeps its waveform, only quieter for a moment. The threshold lies a little under full
// scale, so that a peak rising faster than the gain can follow still fits; what would pass
// full scale even so is clipped there, so nothing ever exceeds it. Below the threshold
// nothing is touched at all: a note played alone comes out as it is.
class Limiter {
 public:
  static constexpr float kCeiling = 1.0F;  // full scale
  // -0.3 dB: above the loudest stored note's peak as played (-0.4 dB, J), so that no single
  // note is ever touched.
  static constexpr float kThreshold = 0.966F;
  static constexpr double kAttackSeconds = 0.0005;
  static constexpr double kHoldSeconds = 0.01;  // the lowest note, C3, repeats every 8.3 ms
  static constexpr double kReleaseSeconds = 0.1;

  explicit Limiter(int rate);

  // Limits `samples` in place, going on from where the last call ended.
  void Process(std::span<float> samples);

  // True when the gain is back at one and the next sample below the threshold passes as it is.
  bool at_rest() const { return envelope_ <= kThreshold; }

  // Samples since the start whose gain was turned down, and those clipped at full scale.
  std::uint64_t samples_quieted() const { return samples_quieted_; }
  std::uint64_t samples_clipped() const { return samples_clipped_; }
  // The lowest gain applied so far.
  float lowest_gain() const { return lowest_gain_; }

 private:
  float attack_;        // the share of the way to a lower gain taken each sample
  float release_;       // the factor by which the followed peak level falls each sample
  std::uint32_t hold_;  // samples a peak level is held before it falls
  float envelope_ = 0.0F;
  std::uint32_t hold_left_ = 0;
  float gain_ = 1.0F;
  std::uint64_t samples_quieted_ = 0;
  std::uint64_t samples_clipped_ = 0;
  float lowest_gain_ = 1.0F;
};

}  // namespace velmora::sound
