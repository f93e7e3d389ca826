// The player's sound sink: the movie's sounds decoded as notes when it opens, and each of its
// sound starts played as one new instance of its note.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stage/player/player.h"
#include "stage/sound/device_note_output.h"
#include "stage/sound/note_output.h"

namespace velmora::sound {

// There is no stop and no refusal, as the movie's sounds are short notes started over each
// other.
class MovieSound final : public player::SoundSink {
 public:
  explicit MovieSound(std::function<void(const std::string&)> log,
                      MakeNoteOutput make_output = DeviceNoteOutput::Make);
  ~MovieSound() override;

  void MovieOpened(const swf::Movie& movie) override;
  void StartSound(const player::SoundStart& start) override;

  // The bank of the open movie: its playable sounds in the order they are defined.
  std::size_t note_count() const { return notes_.size(); }
  std::span<const int16_t> note(std::size_t index) const { return notes_[index]; }
  std::optional<std::size_t> NoteOf(uint16_t sound_id) const;
  NoteOutput* output() const { return output_.get(); }

 private:
  void Log(const std::string& line) const;
  static void ReleaseScratch();

  std::function<void(const std::string&)> log_;
  MakeNoteOutput make_output_;
  std::vector<std::vector<int16_t>> notes_;
  std::map<uint16_t, std::size_t> note_of_sound_;
  std::unique_ptr<NoteOutput> output_;  // after notes_, so it goes first
};

}  // namespace velmora::sound
