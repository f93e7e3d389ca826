#include "stage/sound/wasapi_stream.h"

#include <mmreg.h>

#include <cstdio>

namespace velmora::sound {

namespace {

using Microsoft::WRL::ComPtr;

constexpr DWORD kEventDriven = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
constexpr DWORD kConvertRate = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                               AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;  // REFERENCE_TIME counts 100 ns

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, spelt out: its header defines it for one unit only.
constexpr GUID kSubtypeFloat = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::uint32_t Frames(REFERENCE_TIME duration, DWORD rate) {
  return static_cast<std::uint32_t>((duration * rate + kUnitsPerSecond / 2) / kUnitsPerSecond);
}

// The engine's present period, or 0 when it does not tell.
std::uint32_t EnginePeriod(IAudioClient3* client) {
  WAVEFORMATEX* engine_format = nullptr;
  UINT32 period = 0;
  const HRESULT hr = client->GetCurrentSharedModeEnginePeriod(&engine_format, &period);
  CoTaskMemFree(engine_format);
  return SUCCEEDED(hr) ? period : 0;
}

// Through IAudioClient3 at the engine's smallest period, or the one it is locked at; false
// when this system has no such path, so that `client` is still untried.
bool ThroughAudioClient3(AudioClientPtr& client, const WAVEFORMATEX& format,
                         const std::function<AudioClientPtr()>& activate, WasapiStream& stream) {
  ComPtr<IAudioClient3> client3;
  UINT32 default_period = 0;
  UINT32 fundamental = 0;
  UINT32 min_period = 0;
  UINT32 max_period = 0;
  if (FAILED(client.As(&client3)) ||
      FAILED(client3->GetSharedModeEnginePeriod(&format, &default_period, &fundamental, &min_period,
                                                &max_period))) {
    return false;
  }
  stream.path = WasapiPath::kAudioClient3;
  stream.period_asked = min_period;
  stream.result = client3->InitializeSharedAudioStream(kEventDriven, min_period, &format, nullptr);
  if (stream.result == AUDCLNT_E_ENGINE_PERIODICITY_LOCKED) {
    // Another program's stream holds the engine at a period of its own: join that period.
    const std::uint32_t locked = EnginePeriod(client3.Get());
    if (locked == 0) return true;
    client3.Reset();
    client = activate();
    if (client == nullptr || FAILED(client.As(&client3))) return true;
    stream.joined_locked_period = true;
    stream.result = client3->InitializeSharedAudioStream(kEventDriven, locked, &format, nullptr);
  }
  if (stream.ok()) stream.period_granted = EnginePeriod(client3.Get());
  return true;
}

}  // namespace

WasapiStream InitializeSharedStream(AudioClientPtr& client, const WAVEFORMATEX& format,
                                    bool convert_rate,
                                    const std::function<AudioClientPtr()>& activate) {
  WasapiStream stream;
  if (client == nullptr) return stream;
  if (!convert_rate && ThroughAudioClient3(client, format, activate, stream)) {
    if (stream.ok()) {
      UINT32 frames = 0;
      if (SUCCEEDED(client->GetBufferSize(&frames))) stream.buffer_frames = frames;
      return stream;
    }
    // Refused for another reason: IAudioClient may still take it, on a new client.
    client = activate();
    if (client == nullptr) return stream;
    stream = WasapiStream{};
  }
  stream.path = WasapiPath::kAudioClient;
  REFERENCE_TIME default_period = 0;
  REFERENCE_TIME min_period = 0;
  stream.result = client->GetDevicePeriod(&default_period, &min_period);
  if (!stream.ok()) return stream;
  stream.period_asked = Frames(min_period, format.nSamplesPerSec);
  // In shared mode the engine takes a period at its default whatever the buffer; the
  // smallest buffer it accepts keeps what waits in it short.
  stream.period_granted = Frames(default_period, format.nSamplesPerSec);
  stream.rate_converted = convert_rate;
  const DWORD flags = kEventDriven | (stream.rate_converted ? kConvertRate : 0);
  stream.result =
      client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, min_period, 0, &format, nullptr);
  UINT32 frames = 0;
  if (stream.ok() && SUCCEEDED(client->GetBufferSize(&frames))) stream.buffer_frames = frames;
  return stream;
}

std::string Describe(const WasapiStream& stream, int rate) {
  const auto frames = [rate](std::uint32_t n) {
    char text[48];
    std::snprintf(text, sizeof text, "%u frames (%.1f ms)", n, 1000.0 * n / rate);
    return std::string(text);
  };
  std::string line = stream.path == WasapiPath::kAudioClient3 ? "IAudioClient3" : "IAudioClient";
  line += ", period asked " + frames(stream.period_asked) + ", granted " +
          frames(stream.period_granted) + ", buffer " + frames(stream.buffer_frames);
  if (stream.joined_locked_period) line += ", the period another program locked";
  if (stream.rate_converted) line += ", rate converted by the system";
  return line;
}

bool IsFloat32(const WAVEFORMATEX& format) {
  if (format.wBitsPerSample != 32) return false;
  if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
  if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || format.cbSize < 22) return false;
  const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
  return IsEqualGUID(extensible.SubFormat, kSubtypeFloat) != 0;
}

}  // namespace velmora::sound
