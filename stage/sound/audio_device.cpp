#include "stage/sound/audio_device.h"

#include <SDL.h>

#if defined(__linux__)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "stage/sound/live_mix.h"

namespace velmora::sound {
namespace {

// The icon the sound server shows beside the stream. SDL has no hint for it, so the sound
// libraries' own environment gives it while the device opens (PipeWire's stream properties,
// PulseAudio's client properties), and only then: programs started later (the browser the
// contact link opens) must not inherit it. A setting the user made stays as it is.
class StreamIconInEnvironment {
 public:
  StreamIconInEnvironment() {
#if defined(__linux__)
    const std::string icon = AudioDevice::kIconName;
    Set("PIPEWIRE_PROPS", "{ application.icon-name = " + icon + " }");
    Set("PULSE_PROP_application.icon_name", icon);
#endif
  }
  ~StreamIconInEnvironment() {
#if defined(__linux__)
    for (const char* name : set_) unsetenv(name);
#endif
  }
  StreamIconInEnvironment(const StreamIconInEnvironment&) = delete;
  StreamIconInEnvironment& operator=(const StreamIconInEnvironment&) = delete;

 private:
#if defined(__linux__)
  void Set(const char* name, const std::string& value) {
    if (std::getenv(name) == nullptr && setenv(name, value.c_str(), 0) == 0) set_.push_back(name);
  }
#endif
  std::vector<const char*> set_;
};

#if defined(__linux__)
// Whether a PipeWire server listens where its clients look for it (PIPEWIRE_REMOTE, or
// pipewire-0 in PIPEWIRE_RUNTIME_DIR or XDG_RUNTIME_DIR). Without one SDL's PipeWire driver
// takes a tenth of a second to find out, all of it before the window shows.
bool PipeWireServerListens() {
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  std::string socket = remote != nullptr && *remote != '\0' ? remote : "pipewire-0";
  if (socket.front() != '/') {
    const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
    if (folder == nullptr || *folder == '\0') folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder == nullptr || *folder == '\0') return false;
    socket = std::string(folder) + "/" + socket;
  }
  struct stat st {};
  return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}
#endif

}  // namespace

AudioDevice::AudioDevice() {
  // The program and its stream, as mixers list them.
  SDL_SetHint(SDL_HINT_APP_NAME, kStreamName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, kStreamName);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, kStreamName);
  // Blocks of 1.3 ms leave no room for a callback thread that waits its turn: time-critical
  // is real time, where the desktop grants it (RealtimeKit).
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  const StreamIconInEnvironment icon;
#if defined(__linux__)
  // SDL's PipeWire driver finds no output where PipeWire serves video only, beside
  // PulseAudio; SDL's order follows.
  const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if ((chosen == nullptr || *chosen == '\0') && PipeWireServerListens() &&
      OpenThrough("pipewire")) {
    if (KeepsPace()) return;
    problem_ = "pipewire runs larger quanta than the stream's blocks";
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    driver_.clear();
  }
#endif
  if (OpenThrough(nullptr)) return;
  problem_ = "no sound: no audio device could be opened (" + problem_ +
             "); the piano plays on in silence / 没有声音：无法打开音频设备，钢琴照常弹奏但听不到";
}

bool AudioDevice::OpenThrough(const char* driver) {
  if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (driver != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) {
    problem_ = SDL_GetError();
    return false;
  }
  if (driver != nullptr && SDL_GetNumAudioDevices(0) <= 0) {
    problem_ = std::string(driver) + " has no output";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kPreferredRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kPreferredFrames;
  want.callback = &AudioDevice::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Taking the device's own rate, channel count and buffer size spares SDL a conversion
  // stage with a buffer of its own, which would add latency; the float format stays ours.
  const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                      SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
  id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowed);
  subsystem_ = true;
  if (id_ == 0) {
    problem_ = SDL_GetError();
    // Stopped now only to try another driver: ALSA's stop waits for its device scan, a
    // tenth of a second on a machine with no sound card, all of it before the window shows.
    if (driver != nullptr) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    return false;
  }
  driver_ = SDL_GetCurrentAudioDriver();
  problem_.clear();
  rate_ = have.freq;
  channels_ = have.channels;
  frames_ = have.samples;
  // PipeWire calls back on its own processing thread, every quantum whether the stream
  // sleeps or not: a callback asleep there stalls the stream, and the notes that wake it
  // come late and broken. Its silence costs no more than a filled buffer of zeros.
  if (driver_ != "pipewire") {
    silence_before_sleep_ = static_cast<std::uint64_t>(kSilenceBeforeSleepSeconds * rate_);
  }
  mono_.resize(have.samples);
  return true;
}

bool AudioDevice::KeepsPace() {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  SDL_PauseAudioDevice(id_, 0);
  // The stream's first blocks may wait for the server to link it.
  const auto asked_at = Clock::now();
  while (frames_asked_.load(std::memory_order_relaxed) == 0 &&
         Clock::now() - asked_at < milliseconds(300)) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  const auto from = Clock::now();
  const std::uint64_t first = frames_asked_.load(std::memory_order_relaxed);
  std::this_thread::sleep_for(milliseconds(40));
  const std::uint64_t frames = frames_asked_.load(std::memory_order_relaxed) - first;
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  SDL_PauseAudioDevice(id_, 1);
  // Two thirds leave room for a block or two that a busy machine delays.
  return static_cast<double>(frames) >= 0.67 * rate_ * seconds;
}

AudioDevice::~AudioDevice() {
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Play(LiveMix& mix) {
  if (id_ == 0) return;
  SDL_LockAudioDevice(id_);
  mix_ = &mix;
  SDL_UnlockAudioDevice(id_);
  SDL_PauseAudioDevice(id_, 0);
}

bool AudioDevice::running() const {
  return id_ != 0 && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_PLAYING;
}

void AudioDevice::Close() {
  if (id_ == 0) return;
  // SDL takes the callback's lock before it ends the thread: a callback asleep on the mix
  // must wake first, and not sleep again.
  if (mix_ != nullptr) mix_->StopWaiting();
  SDL_CloseAudioDevice(id_);  // waits for the audio thread to finish
  id_ = 0;
  mix_ = nullptr;
}

std::string AudioDevice::Description() const {
  if (id_ == 0) return "SDL, no device open";
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::string("SDL (") + (driver != nullptr ? driver : "?") + "), period asked " +
         std::to_string(kPreferredFrames) + " frames, granted " + std::to_string(frames_) +
         " frames, " + std::to_string(rate_) + " Hz, " + std::to_string(channels_) +
         " channels, 32-bit float";
}

std::uint8_t* WriteFrames(std::span<const float> mono, int channels, std::uint8_t* stream) {
  // SDL's buffer is bytes by type, so samples are copied in rather than written through a
  // cast pointer.
  if (channels == 1) {
    std::memcpy(stream, mono.data(), mono.size_bytes());
    return stream + mono.size_bytes();
  }
  for (const float sample : mono) {
    for (int c = 0; c < channels; ++c) {
      std::memcpy(stream, &sample, sizeof(float));
      stream += sizeof(float);
    }
  }
  return stream;
}

void AudioDevice::Fill(void* self, std::uint8_t* stream, int bytes) {
  auto& device = *static_cast<AudioDevice*>(self);
  if (!device.callback_raised_.exchange(true, std::memory_order_relaxed)) {
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL);
  }
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(device.channels_);
  device.frames_asked_.fetch_add(static_cast<std::size_t>(bytes) / frame_bytes,
                                 std::memory_order_relaxed);
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  if (device.mix_ == nullptr || device.mono_.empty()) return;
  if (device.silence_before_sleep_ > 0 &&
      device.mix_->silence_rendered() >= device.silence_before_sleep_) {
    device.mix_->WaitForStart();
  }
  std::size_t frames = static_cast<std::size_t>(bytes) / frame_bytes;
  while (frames > 0) {
    const std::size_t n = std::min(frames, device.mono_.size());
    const std::span<float> mono(device.mono_.data(), n);
    device.mix_->Render(mono);
    stream = WriteFrames(mono, device.channels_, stream);
    frames -= n;
  }
}

}  // namespace velmora::sound
