// Opening a shared-mode stream on the Windows audio engine at its smallest period: which
// interface it goes through and at what period. Kept apart from the output's thread, so
// that a fake audio client can show the choice.
#pragma once

#include <audioclient.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <string>

namespace velmora::sound {

enum class WasapiPath {
  // Windows 10 and later: the stream asks the engine for its smallest period.
  kAudioClient3,
  // Windows 7 and 8, and where IAudioClient3 answers for none of its own calls (Wine 8):
  // the engine keeps its own period, the stream takes the smallest buffer it accepts.
  kAudioClient,
};

struct WasapiStream {
  HRESULT result = E_FAIL;  // of the last initialisation tried
  WasapiPath path = WasapiPath::kAudioClient;
  std::uint32_t period_asked = 0;    // frames
  std::uint32_t period_granted = 0;  // frames: how often the engine takes a period
  std::uint32_t buffer_frames = 0;
  // Another program held the engine at a period of its own, and the stream joined it.
  bool joined_locked_period = false;
  bool rate_converted = false;  // the system converts the stream's rate to the device's
  bool ok() const { return SUCCEEDED(result); }
};

using AudioClientPtr = Microsoft::WRL::ComPtr<IAudioClient>;

// Initialises `client` for event-driven shared-mode output of `format`, which is the device's
// mix format: through IAudioClient3 at the engine's minimum period where the system offers
// it, or at the period another program has locked the engine at; else through IAudioClient
// with the smallest buffer the engine takes. With `convert_rate`, `format` is the mix format
// at another rate (that of a device before this one, which the mix keeps) and the system
// converts it: only IAudioClient does. A client whose initialisation failed is spent, so
// each further try is made on a new one from `activate`, which then takes its place.
WasapiStream InitializeSharedStream(AudioClientPtr& client, const WAVEFORMATEX& format,
                                    bool convert_rate,
                                    const std::function<AudioClientPtr()>& activate);

// "IAudioClient3, period asked 144 frames (3.0 ms), granted 144 frames (3.0 ms), buffer 288
// frames" and what else the stream's choice says.
std::string Describe(const WasapiStream& stream, int rate);

// The shared engine mixes in 32-bit float, and that is the only mix format written here.
bool IsFloat32(const WAVEFORMATEX& format);

}  // namespace velmora::sound
