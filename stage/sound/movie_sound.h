#pragma once
// The stage's event sounds: when a movie opens, its MP3 sound records are decoded as notes
// into a bank; each StartSound then plays one new instance of its note. There is no stop
// and no refusal, as the movie's sounds are short notes started over each other.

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

namespace velmora::player {

// Where the notes sound: the audio device in the program, a recorder in tests.
class NoteOutput {
 public:
  virtual ~NoteOutput() = default;
  // One new instance of note `note`, started at frame tick `frame` of the movie.
  virtual void Start(std::size_t note, uint64_t frame) = 0;
  // Starts taken so far.
  virtual uint64_t starts_taken() const = 0;
};

// The output may keep a view of the notes: they outlive it.
using MakeNoteOutput =
    std::function<std::unique_ptr<NoteOutput>(std::span<const std::vector<int16_t>> notes)>;

// The program's output: the notes mixed and played on the audio device (silently counted
// when there is none).
std::unique_ptr<NoteOutput> DeviceNoteOutput(std::span<const std::vector<int16_t>> notes);

class MovieSound final : public SoundSink {
 public:
  explicit MovieSound(std::function<void(const std::string&)> log,
                      MakeNoteOutput make_output = DeviceNoteOutput);
  ~MovieSound() override;

  void MovieOpened(const swf::Movie& movie) override;
  void StartSound(const SoundStart& start) override;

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

}  // namespace velmora::player
