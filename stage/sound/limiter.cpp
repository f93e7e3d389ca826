#include "stage/sound/limiter.h"

#include <algorithm>
#include <cmath>

namespace velmora::sound {

namespace {

// The gain moves towards its target with this time constant: five of them make the attack,
// by which it has gone more than 99 % of the way.
constexpr double kAttackTimeConstants = 5.0;
// Beside the exponential approach the gain also falls by this much a sample while it is
// above its target, so that it arrives there rather than only coming ever closer.
constexpr float kAttackStep = 1e-4F;
// The gain aims just under the threshold (by 0.001 dB): a held peak times its gain,
// rounded, then never lands above it.
constexpr float kAim = 0.99988F;

}  // namespace

Limiter::Limiter(int rate)
    : attack_(static_cast<float>(
          1.0 - std::exp(-kAttackTimeConstants / (kAttackSeconds * std::max(rate, 1))))),
      release_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * std::max(rate, 1))))),
      hold_(static_cast<std::uint32_t>(kHoldSeconds * std::max(rate, 1))) {}

void Limiter::Process(std::span<float> samples) {
  for (float& sample : samples) {
    const float magnitude = std::fabs(sample);
    // Below the threshold and not recovering from an overload: the common case costs a test.
    if (magnitude <= kThreshold && envelope_ <= kThreshold) continue;
    if (magnitude >= envelope_) {
      envelope_ = magnitude;
      hold_left_ = hold_;
    } else if (hold_left_ > 0) {
      --hold_left_;
    } else {
      envelope_ = std::max(magnitude, envelope_ * release_);
    }
    const float target = envelope_ > kThreshold ? kAim * kThreshold / envelope_ : 1.0F;
    // Down within the attack; up as fast as the followed peak level falls.
    gain_ = target < gain_ ? std::max(target, gain_ + (target - gain_) * attack_ - kAttackStep)
                           : target;
    if (gain_ < 1.0F) {
      ++samples_quieted_;
      lowest_gain_ = std::min(lowest_gain_, gain_);
    }
    sample *= gain_;
    if (std::fabs(sample) > kCeiling) {
      sample = std::copysign(kCeiling, sample);
      ++samples_clipped_;
    }
  }
}

}  // namespace velmora::sound
