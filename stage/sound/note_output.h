// Where the movie's notes sound: the interface between the player's sound sink and an output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora::sound {

// The audio device in the program, a recorder in tests.
class NoteOutput {
 public:
  virtual ~NoteOutput() = default;
  // One new instance of note `note`, started at frame tick `frame` of the movie. The device
  // plays it at once; a recorder keeps the tick to place it in time.
  virtual void Start(std::size_t note, std::uint64_t frame) = 0;
  // Starts taken so far.
  virtual std::uint64_t starts_taken() const = 0;
  // Why nothing will be heard, in a line for the user; empty while it is heard.
  virtual std::string silence_reason() const { return {}; }
};

// Makes the output for a movie's notes (at kNoteRate). The output may keep a view of the
// notes: they outlive it.
using MakeNoteOutput =
    std::function<std::unique_ptr<NoteOutput>(std::span<const std::vector<std::int16_t>> notes)>;

}  // namespace velmora::sound
