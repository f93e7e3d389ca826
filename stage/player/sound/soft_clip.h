#pragma once

#include <cmath>
#include <span>

namespace velmora::sound {

// Levels up to the knee pass unchanged; above it the curve bends smoothly (same slope at the
// knee) towards full scale and never goes beyond it, however many notes add up.
// Above the loudest stored note (-0.6 dB), so that a note played alone is never bent.
inline constexpr float kSoftClipKnee = 0.95F;  // -0.45 dB of full scale

inline float SoftClip(float x) {
  const float magnitude = std::fabs(x);
  if (magnitude <= kSoftClipKnee) return x;
  constexpr float kHeadroom = 1.0F - kSoftClipKnee;
  const float bent = kSoftClipKnee + kHeadroom * std::tanh((magnitude - kSoftClipKnee) / kHeadroom);
  return std::copysign(bent, x);
}

inline void SoftClip(std::span<float> samples) {
  for (float& sample : samples) sample = SoftClip(sample);
}

}  // namespace velmora::sound
