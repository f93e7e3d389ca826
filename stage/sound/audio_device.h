// The SDL audio output, which asks the live mix for every buffer it plays.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stage/sound/audio_output.h"

namespace velmora::sound {

// Opening never fails loudly: without a device (a headless machine,
// SDL_AUDIODRIVER=dummy with nothing behind it, no sound server) the device is simply not
// open, nothing is heard, and problem() tells why.
//
// Where a PipeWire server runs, its own SDL driver is taken: through its PulseAudio
// service the stream gets a quantum of 256 frames or more whatever it asks for, five
// times the delay of the 64 frames it asks for natively. Elsewhere (and when that driver
// fails) SDL's own order holds, and SDL_AUDIODRIVER, when set, always wins.
class AudioDevice final : public AudioOutput {
 public:
  // How the stream and the program are named to the sound server (mixers list them so).
  static constexpr const char* kStreamName = "Velmora";
  static constexpr const char* kIconName = "velmora";
  static constexpr int kPreferredRate = 48000;
  // One block is the least delay the device adds to a note: 1.3 ms at 48 kHz.
  static constexpr int kPreferredFrames = 64;
  // After this much silence the audio thread sleeps until the next start, instead of waking
  // every block to write more silence; the device, open all the while, runs dry and plays
  // the next block the moment it comes.
  static constexpr double kSilenceBeforeSleepSeconds = 0.1;

  // Opens the default output, paused, at the device's own rate where SDL tells it.
  AudioDevice();
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool is_open() const { return id_ != 0; }
  // The device's rate, or kPreferredRate when no device is open.
  int rate() const override { return rate_; }
  int channels() const override { return channels_; }
  int buffer_frames() const override { return frames_; }
  // SDL's name of the driver the device was opened through; empty when it is not open.
  const std::string& driver() const { return driver_; }
  // Why no device is open, in a line for the user; empty when it is open.
  std::string problem() const override { return problem_; }

  // Starts the audio thread, which from now on asks `mix` for every buffer (and waits on it
  // while nothing sounds). `mix` must outlive the device or Close.
  void Play(LiveMix& mix) override;
  // True while the audio thread runs; false without a device or after it was lost.
  bool running() const override;
  void Close() override;
  // "SDL", the driver, the frames asked and granted, the rate and channels.
  std::string Description() const override;

 private:
  static void Fill(void* self, std::uint8_t* stream, int bytes);
  // Starts SDL's audio through `driver` (nullptr: SDL's own choice) and opens the default
  // output; false, with SDL's audio stopped again, when either fails.
  bool OpenThrough(const char* driver);
  // True when the open device asks for the frames of its rate: SDL's PipeWire driver
  // gives one block per quantum of the server, and where the server runs larger quanta
  // than the block (its least quantum raised, as in virtual machines, or one forced) the
  // stream would play broken. Runs the device for a few dozen milliseconds, paused again
  // after.
  bool KeepsPace();

  std::uint32_t id_ = 0;
  bool subsystem_ = false;
  int rate_ = kPreferredRate;
  int channels_ = 1;
  int frames_ = 0;
  std::string driver_;
  std::string problem_;
  std::uint64_t silence_before_sleep_ = 0;  // output frames; 0: the callback never sleeps
  LiveMix* mix_ = nullptr;
  std::atomic<std::uint64_t> frames_asked_{0};  // by the callback, since the device opened
  // The callback's thread has been asked for time-critical priority: on PipeWire it is
  // the server's own client thread, which SDL does not raise as it raises its own.
  std::atomic<bool> callback_raised_{false};
  std::vector<float> mono_;  // one buffer of the mix before it is spread over the channels
};

// Writes mono samples as interleaved float frames of `channels` channels, each channel the
// same, and returns the byte after the last frame written.
std::uint8_t* WriteFrames(std::span<const float> mono, int channels, std::uint8_t* stream);

}  // namespace velmora::sound
