// The SDL audio output, which asks the live mix for every buffer it plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stage/sound/audio_output.h"

namespace velmora::sound {

// Opening never fails loudly: without a device (a headless machine,
// SDL_AUDIODRIVER=dummy with nothing behind it, no sound server) the device is simply not
// open and nothing is heard.
class AudioDevice final : public AudioOutput {
 public:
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

  std::uint32_t id_ = 0;
  bool subsystem_ = false;
  int rate_ = kPreferredRate;
  int channels_ = 1;
  int frames_ = 0;
  std::uint64_t silence_before_sleep_ = 0;  // output frames
  LiveMix* mix_ = nullptr;
  std::vector<float> mono_;  // one buffer of the mix before it is spread over the channels
};

// Writes mono samples as interleaved float frames of `channels` channels, each channel the
// same, and returns the byte after the last frame written.
std::uint8_t* WriteFrames(std::span<const float> mono, int channels, std::uint8_t* stream);

}  // namespace velmora::sound
