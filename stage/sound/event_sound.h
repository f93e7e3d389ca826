#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/sound/audio_device.h"
#include "stage/sound/sound_bank.h"
#include "stage/sound/sound_mixer.h"

namespace velmora::sound {

// The stage's event sounds: the notes, resampled to the output's rate, mixed and played on
// the audio device. The one object the player holds; Start is called from the player's
// thread and returns at once.
class EventSound {
 public:
  // Opens the audio device (or runs silently without one) and plays `notes` (at kNoteRate)
  // through a mixer that resamples their sum to the device's rate. The notes are not
  // copied: they must outlive this object.
  explicit EventSound(std::span<const std::vector<std::int16_t>> notes);
  ~EventSound();
  EventSound(const EventSound&) = delete;
  EventSound& operator=(const EventSound&) = delete;

  // Plays one new instance of note `note` (0 = A ... 25 = Z) from its beginning to its end.
  // Counted as accepted even when nothing is heard for want of a device.
  bool Start(std::size_t note);

  SoundCounters counters() const { return mixer_.counters(); }
  // False when no device opened or it has been lost since: the program runs on silently.
  bool audible() const { return device_.running(); }
  const AudioDevice& device() const { return device_; }

 private:
  AudioDevice device_;  // first: the mixer renders at its rate
  SoundBank bank_;
  SoundMixer mixer_;
};

}  // namespace velmora::sound
