// The Windows output: the live mix written straight into the shared audio engine, woken by
// the engine at its smallest period, on the default device and following it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "stage/sound/audio_output.h"

namespace velmora::sound {

// Every audio object lives on the output's own thread, in the "Pro Audio" scheduling class.
// The stream is not started before the first start, and after a moment of silence it gives
// way to a fresh one, not started either, so that nothing wakes while nothing sounds; the
// next start is written into it and starts it at once. When the
// system names a new default device the stream moves to it; when its device goes away the
// mix goes on in silence until a device comes back. The mix keeps the first device's rate;
// a later device at another one has the system convert it.
class WasapiOutput final : public AudioOutput {
 public:
  // The mix's rate when no device is there at the start.
  static constexpr int kRateWithoutDevice = 48000;
  // Silence after which the stream rests until the next start.
  static constexpr double kSilenceBeforeRestSeconds = 0.1;

  // Opens the default device. nullptr when this system's engine cannot take the mix (no
  // device enumerator, a mix format other than 32-bit float, a stream it refuses), which
  // leaves the output to SDL; with no device at all the output opens and waits for one.
  static std::unique_ptr<WasapiOutput> Open();
  ~WasapiOutput() override;
  WasapiOutput(const WasapiOutput&) = delete;
  WasapiOutput& operator=(const WasapiOutput&) = delete;

  int rate() const override { return rate_; }
  int channels() const override { return channels_.load(std::memory_order_relaxed); }
  int buffer_frames() const override { return period_frames_.load(std::memory_order_relaxed); }
  void Play(LiveMix& mix) override;
  bool running() const override { return running_.load(std::memory_order_acquire); }
  void StartQueued() override;
  void Close() override;
  std::string Description() const override;

 private:
  class Engine;  // the thread's own: the device, its stream and the loop that feeds it

  WasapiOutput();
  void SetDescription(std::string line);

  void* wake_ = nullptr;  // an auto-reset event: a start, a device change, Play or Close
  std::thread thread_;
  int rate_ = kRateWithoutDevice;
  std::atomic<LiveMix*> mix_{nullptr};
  std::atomic<bool> quit_{false};
  std::atomic<bool> running_{false};
  std::atomic<int> channels_{0};
  std::atomic<int> period_frames_{0};
  mutable std::mutex description_mutex_;
  std::string description_;
};

}  // namespace velmora::sound
