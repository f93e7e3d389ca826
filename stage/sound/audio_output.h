// What plays the live mix on the system: SDL's audio device, or on Windows the shared audio
// engine at its smallest period (WasapiOutput).
#pragma once

#include <memory>
#include <string>

namespace velmora::sound {

class LiveMix;

// Opening never fails loudly: without a device the output is simply silent.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // The rate the mix renders at: the device's own, and kept for the output's life.
  virtual int rate() const = 0;
  // The device's channels and the frames of one of its periods, as they are now.
  virtual int channels() const = 0;
  virtual int buffer_frames() const = 0;

  // Starts asking `mix` for everything played. `mix` must outlive the output or Close.
  virtual void Play(LiveMix& mix) = 0;
  // True while the mix is being played, or will be again once a device comes back; false
  // without a device or after it was lost for good: the program then runs on silently.
  virtual bool running() const = 0;
  // Stage's thread, after each start queued on the mix: an output that rests while nothing
  // sounds wakes up for it.
  virtual void StartQueued() {}
  virtual void Close() = 0;
  // Why nothing will be heard, in a line for the user; empty while the output plays (or
  // waits for a device that may still come).
  virtual std::string problem() const { return {}; }

  // One line for reports from the field: the output's path, the period asked and granted,
  // and the device's format.
  virtual std::string Description() const = 0;
};

// The output for this system: on Windows the shared engine's own (unless SDL_AUDIODRIVER
// names an SDL driver, as the tests' disk writer does), SDL's device where that cannot open
// and everywhere else.
std::unique_ptr<AudioOutput> OpenAudioOutput();

}  // namespace velmora::sound
