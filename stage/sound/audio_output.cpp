#include "stage/sound/audio_output.h"

#include <SDL.h>

#include "stage/sound/audio_device.h"
#if defined(_WIN32)
#include "stage/sound/wasapi_output.h"
#endif

namespace velmora::sound {

std::unique_ptr<AudioOutput> OpenAudioOutput() {
#if defined(_WIN32)
  // SDL_AUDIODRIVER names one of SDL's drivers, which then plays: the tests' disk writer, or
  // a user's choice.
  if (SDL_getenv("SDL_AUDIODRIVER") == nullptr) {
    if (std::unique_ptr<WasapiOutput> output = WasapiOutput::Open()) return output;
  }
#endif
  return std::make_unique<AudioDevice>();
}

}  // namespace velmora::sound
