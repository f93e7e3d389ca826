#include "stage/sound/event_sound.h"

namespace velmora::sound {

EventSound::EventSound(std::span<const std::vector<std::int16_t>> notes)
    : bank_(SoundBank::Borrowing(notes)), mixer_(bank_, device_.rate()) {
  device_.Play(mixer_);
  if (!device_.running()) mixer_.StopQueueing();
}

// The device goes first: its audio thread reads the mixer and the bank.
EventSound::~EventSound() { device_.Close(); }

bool EventSound::Start(std::size_t note) {
  // A lost device stops calling the mixer; keep counting starts without queueing them.
  if (!device_.running()) mixer_.StopQueueing();
  return mixer_.Start(note);
}

}  // namespace velmora::sound
