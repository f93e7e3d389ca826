// The level of one frequency in a stretch of sound, for the resampler's tests and benchmark.
#pragma once

#include <cmath>
#include <numbers>
#include <span>

namespace velmora::sound::testing {

// The level of the `hz` component of `samples` at `rate`, as an amplitude (Goertzel's
// recurrence).
inline double ToneAmplitude(std::span<const float> samples, double hz, int rate) {
  const double w = 2.0 * std::numbers::pi * hz / rate;
  double s1 = 0.0;
  double s2 = 0.0;
  for (const float x : samples) {
    const double s0 = static_cast<double>(x) + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
  return 2.0 * std::sqrt(power) / static_cast<double>(samples.size());
}

}  // namespace velmora::sound::testing
