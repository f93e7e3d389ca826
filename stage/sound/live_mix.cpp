#include "stage/sound/live_mix.h"

#include <algorithm>

namespace velmora::sound {

LiveMix::LiveMix(const NoteBank& bank) : LiveMix(bank, bank.rate()) {}

LiveMix::LiveMix(const NoteBank& bank, int output_rate)
    : bank_(bank), voices_(bank), limiter_(output_rate) {
  if (output_rate != bank.rate()) resampler_.emplace(bank.rate(), output_rate);
}

bool LiveMix::Start(std::size_t note) {
  if (note >= bank_.size()) return false;
  // Each counter has one writer (this thread or the audio thread), so a relaxed
  // read-then-store is exact and cheaper than a locked add.
  if (queueing_.load(std::memory_order_relaxed) &&
      !queue_.TryPush(static_cast<std::uint16_t>(note))) {
    starts_dropped_.store(starts_dropped_.load(std::memory_order_relaxed) + 1,
                          std::memory_order_relaxed);
    return false;
  }
  starts_accepted_.store(starts_accepted_.load(std::memory_order_relaxed) + 1,
                         std::memory_order_relaxed);
  starts_signalled_.fetch_add(1, std::memory_order_release);
  starts_signalled_.notify_one();
  return true;
}

void LiveMix::WaitForStart() {
  while (!waiting_stopped_.load(std::memory_order_acquire)) {
    // A start queued after this read moves the signal on, so the wait cannot miss it.
    const std::uint32_t seen = starts_signalled_.load(std::memory_order_acquire);
    if (!queue_.Empty()) return;
    starts_signalled_.wait(seen, std::memory_order_acquire);
  }
}

void LiveMix::StopWaiting() {
  waiting_stopped_.store(true, std::memory_order_release);
  starts_signalled_.fetch_add(1, std::memory_order_release);
  starts_signalled_.notify_all();
}

void LiveMix::Render(std::span<float> out) {
  while (const std::optional<std::uint16_t> note = queue_.TryPop()) voices_.Start(*note);
  const bool silent = voices_.active() == 0 && (!resampler_ || resampler_->silent()) &&
                      limiter_.at_rest();
  if (silent) {
    // Mixing and filtering silence would give exactly this; only the position moves on.
    std::fill(out.begin(), out.end(), 0.0F);
    if (resampler_) resampler_->SkipSilence(out.size());
  } else if (resampler_) {
    resampler_->Render(out, [this](std::span<float> in) { voices_.Mix(in); });
  } else {
    voices_.Mix(out);
  }
  // After resampling, so that the filter's ripple cannot take a limited mix past full scale.
  if (silent) {
    silence_rendered_ += out.size();
  } else {
    limiter_.Process(out);
    silence_rendered_ = 0;
  }
  instances_started_.store(voices_.instances_started(), std::memory_order_relaxed);
  instances_cut_.store(voices_.instances_cut(), std::memory_order_relaxed);
  instances_active_.store(voices_.active(), std::memory_order_relaxed);
}

LiveMixCounters LiveMix::counters() const {
  return LiveMixCounters{starts_accepted_.load(std::memory_order_relaxed),
                         starts_dropped_.load(std::memory_order_relaxed),
                         instances_started_.load(std::memory_order_relaxed),
                         instances_cut_.load(std::memory_order_relaxed),
                         instances_active_.load(std::memory_order_relaxed)};
}

}  // namespace velmora::sound
