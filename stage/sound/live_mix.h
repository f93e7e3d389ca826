// The mix as the device plays it: starts taken across threads, voices summed, resampled and
// limited on the audio thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "stage/sound/limiter.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/spsc_queue.h"
#include "stage/sound/stream_resampler.h"
#include "stage/sound/voice_mix.h"

namespace velmora::sound {

struct LiveMixCounters {
  std::uint64_t starts_accepted = 0;    // Start calls taken
  std::uint64_t starts_dropped = 0;     // Start calls lost because the queue was full
  std::uint64_t instances_started = 0;  // instances the mix began playing
  std::uint64_t instances_cut = 0;      // instances faded out early to stay within the cap
  std::uint64_t instances_active = 0;   // instances sounding after the last mixed block
};

// Carries note starts from the stage's thread to the audio thread and mixes there. Start
// is called from one thread only, Render from one other thread only; neither ever waits.
class LiveMix {
 public:
  static constexpr std::size_t kQueueCapacity = 1024;

  // Renders at the bank's rate.
  explicit LiveMix(const NoteBank& bank);
  // Renders at `output_rate`: the notes are mixed at the bank's rate and the mix resampled,
  // which delays every start by the same StreamResampler::kLookAhead samples of the bank
  // (and the filter's own fraction of a millisecond).
  LiveMix(const NoteBank& bank, int output_rate);

  int output_rate() const { return resampler_ ? resampler_->output_rate() : bank_.rate(); }

  // Stage's thread: asks for a new instance of note `note` (0 = A ... 25 = Z). It begins at
  // the start of the next block that Render mixes. False for a note not in the bank, or when
  // the queue is full (counted as dropped).
  bool Start(std::size_t note);

  // Stage's thread: from now on nothing renders (no device, or the device is gone). Starts
  // are still accepted and counted, but no longer queued, so the queue never fills.
  void StopQueueing() { queueing_.store(false, std::memory_order_relaxed); }

  // Audio thread: takes the waiting starts, then writes the next out.size() samples of the
  // mix, limited to full scale. While nothing sounds it only writes silence, so an open
  // device costs next to nothing between notes, and the next start is still taken at once.
  void Render(std::span<float> out);

  // Audio thread (or once it has stopped): how the limiter has acted so far.
  const Limiter& limiter() const { return limiter_; }

  // Audio thread: output samples of silence written since something last sounded.
  std::uint64_t silence_rendered() const { return silence_rendered_; }
  // Audio thread: a start waits to be taken by the next Render.
  bool StartWaiting() const { return !queue_.Empty(); }
  // Audio thread: sleeps until a start is waiting to be taken, or StopWaiting is called;
  // returns at once when one is already waiting.
  void WaitForStart();
  // Any thread: ends the present wait and every later one at once.
  void StopWaiting();

  // Any thread.
  LiveMixCounters counters() const;

 private:
  const NoteBank& bank_;
  SpscQueue<std::uint16_t, kQueueCapacity> queue_;
  VoiceMix voices_;
  std::optional<StreamResampler> resampler_;  // none when the bank is at the output rate
  Limiter limiter_;
  std::atomic<bool> queueing_{true};
  std::atomic<std::uint32_t> starts_signalled_{0};  // moves on with every start queued
  std::atomic<bool> waiting_stopped_{false};
  std::uint64_t silence_rendered_ = 0;
  std::atomic<std::uint64_t> starts_accepted_{0};
  std::atomic<std::uint64_t> starts_dropped_{0};
  std::atomic<std::uint64_t> instances_started_{0};
  std::atomic<std::uint64_t> instances_cut_{0};
  std::atomic<std::uint64_t> instances_active_{0};
};

}  // namespace velmora::sound
