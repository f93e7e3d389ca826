#include "stage/sound/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "stage/sound/live_mix.h"

namespace velmora::sound {

AudioDevice::AudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  subsystem_ = true;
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
  if (id_ == 0) return;
  rate_ = have.freq;
  channels_ = have.channels;
  frames_ = have.samples;
  silence_before_sleep_ = static_cast<std::uint64_t>(kSilenceBeforeSleepSeconds * rate_);
  mono_.resize(have.samples);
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
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  if (device.mix_ == nullptr || device.mono_.empty()) return;
  if (device.mix_->silence_rendered() >= device.silence_before_sleep_) {
    device.mix_->WaitForStart();
  }
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(device.channels_);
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
