#include "stage/sound/voice_mix.h"

#include <algorithm>

namespace velmora::sound {

namespace {

// out += samples on the mix's scale. Runs of fixed length let the compiler use vector
// instructions at the optimisation level of a normal build.
void AddScaled(const std::int16_t* source, float* out, std::size_t n) {
  constexpr std::size_t kRun = 16;
  std::size_t i = 0;
  for (; i + kRun <= n; i += kRun) {
    for (std::size_t k = 0; k < kRun; ++k) {
      out[i + k] += static_cast<float>(source[i + k]) * kSampleScale;
    }
  }
  for (; i < n; ++i) out[i] += static_cast<float>(source[i]) * kSampleScale;
}

}  // namespace

VoiceMix::VoiceMix(const NoteBank& bank)
    : bank_(bank),
      fade_samples_(
          static_cast<std::uint32_t>(std::max(1, bank.rate() * kFadeMilliseconds / 1000))) {}

void VoiceMix::Start(std::size_t note) {
  const std::span<const std::int16_t> samples = bank_.note(note);
  ++instances_started_;
  if (samples.empty()) return;
  if (sounding_ == kMaxInstances) BeginFadeOfOldest();
  if (count_ == voices_.size()) DropNearestFadeEnd();
  voices_[count_++] = Voice{samples.data(), samples.size(), 0, next_serial_++, 0};
  ++sounding_;
}

void VoiceMix::BeginFadeOfOldest() {
  // Called with kMaxInstances voices not fading, so one is always found.
  std::size_t oldest = count_;
  for (std::size_t i = 0; i < count_; ++i) {
    const Voice& voice = voices_[i];
    if (voice.fade_left == 0 && (oldest == count_ || voice.serial < voices_[oldest].serial)) {
      oldest = i;
    }
  }
  voices_[oldest].fade_left = fade_samples_;
  --sounding_;
  ++instances_cut_;
}

// Only reached when more than kMaxInstances starts arrive within one fade time: the fading
// voice that is closest to silence goes at once.
void VoiceMix::DropNearestFadeEnd() {
  std::size_t nearest = count_;
  for (std::size_t i = 0; i < count_; ++i) {
    const Voice& voice = voices_[i];
    if (voice.fade_left != 0 &&
        (nearest == count_ || voice.fade_left < voices_[nearest].fade_left)) {
      nearest = i;
    }
  }
  Remove(nearest);
}

void VoiceMix::Remove(std::size_t slot) {
  if (voices_[slot].fade_left == 0) --sounding_;
  voices_[slot] = voices_[--count_];
}

void VoiceMix::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0F);
  const float fade_step = kSampleScale / static_cast<float>(fade_samples_ + 1);
  std::size_t slot = count_;
  while (slot > 0) {
    Voice& voice = voices_[--slot];
    const std::int16_t* source = voice.samples + voice.position;
    std::size_t n = std::min(out.size(), voice.length - voice.position);
    if (voice.fade_left == 0) {
      AddScaled(source, out.data(), n);
    } else {
      n = std::min<std::size_t>(n, voice.fade_left);
      // The gain falls linearly from just under 1 to just over 0 across the fade.
      for (std::size_t i = 0; i < n; ++i) {
        out[i] +=
            static_cast<float>(source[i]) * static_cast<float>(voice.fade_left - i) * fade_step;
      }
      voice.fade_left -= static_cast<std::uint32_t>(n);
      if (voice.fade_left == 0) {
        voices_[slot] = voices_[--count_];  // a fading voice is not counted as sounding
        continue;
      }
    }
    voice.position += n;
    if (voice.position == voice.length) Remove(slot);
  }
}

}  // namespace velmora::sound
