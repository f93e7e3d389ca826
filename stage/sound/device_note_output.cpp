#include "stage/sound/device_note_output.h"

namespace velmora::sound {

DeviceNoteOutput::DeviceNoteOutput(std::span<const std::vector<std::int16_t>> notes)
    : device_(OpenAudioOutput()), bank_(NoteBank::Borrowing(notes)), mix_(bank_, device_->rate()) {
  device_->Play(mix_);
  if (!device_->running()) mix_.StopQueueing();
}

// The device goes first: its audio thread reads the mix and the bank.
DeviceNoteOutput::~DeviceNoteOutput() { device_->Close(); }

bool DeviceNoteOutput::Start(std::size_t note) {
  // A lost device stops calling the mix; keep counting starts without queueing them.
  if (!device_->running()) mix_.StopQueueing();
  const bool taken = mix_.Start(note);
  if (taken) device_->StartQueued();
  return taken;
}

std::unique_ptr<NoteOutput> DeviceNoteOutput::Make(
    std::span<const std::vector<std::int16_t>> notes) {
  return std::make_unique<DeviceNoteOutput>(notes);
}

}  // namespace velmora::sound
