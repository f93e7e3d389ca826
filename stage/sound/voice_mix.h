// The sounding instances of the notes and their sum, on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "stage/sound/note_bank.h"

namespace velmora::sound {

// Used from one thread only (the audio
// callback, or a test rendering offline). Every start adds an instance that plays its note
// from the first to the last sample at the stored level; instances never end one another,
// except that beyond kMaxInstances the oldest is faded out quickly to make room.
class VoiceMix {
 public:
  static constexpr std::size_t kMaxInstances = 256;
  static constexpr int kFadeMilliseconds = 4;

  explicit VoiceMix(const NoteBank& bank);

  // Starts note `note` (an index into the bank) at the next mixed sample.
  void Start(std::size_t note);

  // Writes the next out.size() samples of the sum of all instances (not clipped).
  void Mix(std::span<float> out);

  int rate() const { return bank_.rate(); }
  // Instances still sounding, those fading out included.
  std::size_t active() const { return count_; }
  std::uint64_t instances_started() const { return instances_started_; }
  // Instances faded out before their end because the cap was reached.
  std::uint64_t instances_cut() const { return instances_cut_; }

 private:
  struct Voice {
    const std::int16_t* samples = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
    std::uint64_t serial = 0;     // start order: the smallest is the oldest
    std::uint32_t fade_left = 0;  // 0: playing normally; n: n faded samples still to go
  };

  void BeginFadeOfOldest();
  void DropNearestFadeEnd();
  void Remove(std::size_t slot);

  const NoteBank& bank_;
  std::uint32_t fade_samples_;
  // Room for a full set of sounding instances and as many fading ones, so that a burst of
  // starts fades instances out rather than cutting them.
  std::array<Voice, 2 * kMaxInstances> voices_{};
  std::size_t count_ = 0;     // voices_[0, count_) are in use, in no particular order
  std::size_t sounding_ = 0;  // those of them not fading
  std::uint64_t next_serial_ = 0;
  std::uint64_t instances_started_ = 0;
  std::uint64_t instances_cut_ = 0;
};

}  // namespace velmora::sound
