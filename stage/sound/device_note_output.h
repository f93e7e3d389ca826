// The program's note output: the notes mixed live and played on the audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stage/sound/audio_output.h"
#include "stage/sound/live_mix.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_output.h"

namespace velmora::sound {

// Owns the output, the notes' bank and the live mix between them, in the order their
// threads need. Start is called from the player's thread and returns at once.
class DeviceNoteOutput final : public NoteOutput {
 public:
  // Opens the system's audio output (or runs silently without one) and plays `notes` (at
  // kNoteRate) through a live mix that resamples their sum to the device's rate. The notes are not
  // copied: they must outlive this object.
  explicit DeviceNoteOutput(std::span<const std::vector<std::int16_t>> notes);
  ~DeviceNoteOutput() override;
  DeviceNoteOutput(const DeviceNoteOutput&) = delete;
  DeviceNoteOutput& operator=(const DeviceNoteOutput&) = delete;

  // Plays one new instance of note `note` (0 = A ... 25 = Z) from its beginning to its end.
  // Counted as accepted even when nothing is heard for want of a device.
  bool Start(std::size_t note);
  // The device plays every start at once, whatever its frame.
  void Start(std::size_t note, std::uint64_t /*frame*/) override { Start(note); }
  std::uint64_t starts_taken() const override { return counters().starts_accepted; }
  std::string silence_reason() const override { return device_->problem(); }

  LiveMixCounters counters() const { return mix_.counters(); }
  // False when no device opened or it has been lost since: the program runs on silently.
  bool audible() const { return device_->running(); }
  const AudioOutput& device() const { return *device_; }

  // The MakeNoteOutput of the program.
  static std::unique_ptr<NoteOutput> Make(std::span<const std::vector<std::int16_t>> notes);

 private:
  std::unique_ptr<AudioOutput> device_;  // first: the mix renders at its rate
  NoteBank bank_;
  LiveMix mix_;
};

}  // namespace velmora::sound
