#include "stage/sound/wasapi_stream.h"

#include <gtest/gtest.h>
#include <mmreg.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::sound {
namespace {

// What the fake system's audio engine offers, and every initialisation asked of it.
struct FakeEngine {
  bool has_audio_client3 = true;        // Windows 10 and later
  HRESULT engine_period_answer = S_OK;  // Wine 8 answers E_NOTIMPL
  UINT32 default_period = 480;
  UINT32 fundamental_period = 48;
  UINT32 min_period = 144;
  UINT32 max_period = 480;
  UINT32 locked_period = 0;  // another program's stream holds the engine at this period
  HRESULT shared_stream_answer = S_OK;
  HRESULT initialize_answer = S_OK;
  REFERENCE_TIME device_default = 100000;  // 10 ms
  REFERENCE_TIME device_min = 30000;       // 3 ms

  struct Init {
    int client;          // which client, in the order they were made
    bool shared_stream;  // IAudioClient3::InitializeSharedAudioStream, else Initialize
    DWORD flags;
    UINT32 period;          // frames, for InitializeSharedAudioStream
    REFERENCE_TIME buffer;  // for Initialize
    REFERENCE_TIME periodicity;
    AUDCLNT_SHAREMODE mode;
    std::vector<unsigned char> format;  // the format's bytes as given
  };
  std::vector<Init> inits;
  int clients = 0;
  UINT32 running_period = 0;  // the engine's period once a stream runs
};

std::vector<unsigned char> Bytes(const WAVEFORMATEX* format) {
  const auto* begin = reinterpret_cast<const unsigned char*>(format);
  return {begin, begin + sizeof(WAVEFORMATEX) + format->cbSize};
}

// A COM object ends itself in its last Release, so its interface has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// An audio client as the system's would answer, strict where the system is: one
// initialisation per client, spent even when it failed.
class FakeAudioClient final : public IAudioClient3 {
 public:
  explicit FakeAudioClient(FakeEngine& engine) : engine_(engine), number_(++engine.clients) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    const bool client3 = IsEqualIID(iid, __uuidof(IAudioClient3)) ||
                         IsEqualIID(iid, __uuidof(IAudioClient2));
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IAudioClient)) ||
        (client3 && engine_.has_audio_client3)) {
      *out = static_cast<IAudioClient3*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME buffer,
                                       REFERENCE_TIME periodicity, const WAVEFORMATEX* format,
                                       LPCGUID /*session*/) override {
    engine_.inits.push_back({number_, false, flags, 0, buffer, periodicity, mode, Bytes(format)});
    if (std::exchange(tried_, true)) return AUDCLNT_E_ALREADY_INITIALIZED;
    if (FAILED(engine_.initialize_answer)) return engine_.initialize_answer;
    // The engine keeps its default period and gives at least what was asked.
    engine_.running_period = Frames(engine_.device_default);
    buffer_frames_ = std::max(Frames(buffer), 2 * engine_.running_period);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override {
    if (buffer_frames_ == 0) return AUDCLNT_E_NOT_INITIALIZED;
    *frames = buffer_frames_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* default_period,
                                            REFERENCE_TIME* min_period) override {
    *default_period = engine_.device_default;
    *min_period = engine_.device_min;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetSharedModeEnginePeriod(const WAVEFORMATEX* /*format*/,
                                                      UINT32* default_period, UINT32* fundamental,
                                                      UINT32* min_period,
                                                      UINT32* max_period) override {
    if (FAILED(engine_.engine_period_answer)) return engine_.engine_period_answer;
    *default_period = engine_.default_period;
    *fundamental = engine_.fundamental_period;
    *min_period = engine_.min_period;
    *max_period = engine_.max_period;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentSharedModeEnginePeriod(WAVEFORMATEX** format,
                                                             UINT32* period) override {
    if (FAILED(engine_.engine_period_answer)) return engine_.engine_period_answer;
    *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    **format = WAVEFORMATEX{};
    *period = engine_.locked_period != 0    ? engine_.locked_period
              : engine_.running_period != 0 ? engine_.running_period
                                            : engine_.default_period;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InitializeSharedAudioStream(DWORD flags, UINT32 period,
                                                        const WAVEFORMATEX* format,
                                                        LPCGUID /*session*/) override {
    engine_.inits.push_back(
        {number_, true, flags, period, 0, 0, AUDCLNT_SHAREMODE_SHARED, Bytes(format)});
    if (std::exchange(tried_, true)) return AUDCLNT_E_ALREADY_INITIALIZED;
    if (FAILED(engine_.shared_stream_answer)) return engine_.shared_stream_answer;
    if (engine_.locked_period != 0 && period != engine_.locked_period) {
      return AUDCLNT_E_ENGINE_PERIODICITY_LOCKED;
    }
    if (period < engine_.min_period || period > engine_.max_period ||
        period % engine_.fundamental_period != 0) {
      return E_INVALIDARG;
    }
    engine_.running_period = period;
    buffer_frames_ = 2 * period;
    return S_OK;
  }

  // Nothing else is asked while a stream is chosen.
  HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*,
                                              WAVEFORMATEX**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Start() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetService(REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsOffloadCapable(AUDIO_STREAM_CATEGORY, WINBOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetClientProperties(const AudioClientProperties*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetBufferSizeLimits(const WAVEFORMATEX*, WINBOOL, REFERENCE_TIME*,
                                                REFERENCE_TIME*) override {
    return E_NOTIMPL;
  }

 private:
  ~FakeAudioClient() = default;
  static UINT32 Frames(REFERENCE_TIME duration) {
    return static_cast<UINT32>(duration * 48000 / 10'000'000);
  }

  FakeEngine& engine_;
  int number_;
  ULONG references_ = 1;
  bool tried_ = false;
  UINT32 buffer_frames_ = 0;
};

#pragma GCC diagnostic pop

// The shared engine's mix format: 48 kHz stereo 32-bit float.
WAVEFORMATEXTENSIBLE MixFormat() {
  WAVEFORMATEXTENSIBLE format{};
  format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  format.Format.nChannels = 2;
  format.Format.nSamplesPerSec = 48000;
  format.Format.wBitsPerSample = 32;
  format.Format.nBlockAlign = 8;
  format.Format.nAvgBytesPerSec = 48000 * 8;
  format.Format.cbSize = 22;
  format.Samples.wValidBitsPerSample = 32;
  format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
  format.SubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
  return format;
}

struct ChoiceCase {
  std::string name;
  void (*set_up)(FakeEngine&);
  bool convert_rate;
  // What the stream got.
  bool ok;
  WasapiPath path;
  UINT32 asked;
  UINT32 granted;
  bool joined;
  // The initialisations asked, in order: which client, which call, its period (frames for
  // IAudioClient3, the buffer's 100 ns for IAudioClient).
  struct Asked {
    int client;
    bool shared_stream;
    long long period_or_buffer;
  };
  std::vector<Asked> inits;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

constexpr DWORD kConvert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                           AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;

class StreamChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(StreamChoiceTest, TakesTheSmallestPeriodTheSystemOffers) {
  const ChoiceCase& c = GetParam();
  FakeEngine engine;
  c.set_up(engine);
  const auto activate = [&engine] {
    AudioClientPtr client;
    client.Attach(new FakeAudioClient(engine));
    return client;
  };
  AudioClientPtr client = activate();
  WAVEFORMATEXTENSIBLE format = MixFormat();
  const std::vector<unsigned char> given = Bytes(&format.Format);

  const WasapiStream stream =
      InitializeSharedStream(client, format.Format, c.convert_rate, activate);

  EXPECT_EQ(stream.ok(), c.ok);
  if (c.ok) {
    EXPECT_EQ(stream.path, c.path);
    EXPECT_EQ(stream.period_asked, c.asked);
    EXPECT_EQ(stream.period_granted, c.granted);
    EXPECT_EQ(stream.joined_locked_period, c.joined);
    EXPECT_GT(stream.buffer_frames, 0U);
    EXPECT_EQ(stream.rate_converted, c.convert_rate);
  }
  ASSERT_EQ(engine.inits.size(), c.inits.size());
  for (std::size_t i = 0; i < c.inits.size(); ++i) {
    const FakeEngine::Init& init = engine.inits[i];
    SCOPED_TRACE("initialisation " + std::to_string(i));
    EXPECT_EQ(init.client, c.inits[i].client);
    EXPECT_EQ(init.shared_stream, c.inits[i].shared_stream);
    EXPECT_EQ(init.shared_stream ? static_cast<long long>(init.period) : init.buffer,
              c.inits[i].period_or_buffer);
    // Shared, woken by the engine, in the device's own format: no resampler of the
    // system's unless the rate must be converted.
    EXPECT_EQ(init.mode, AUDCLNT_SHAREMODE_SHARED);
    EXPECT_EQ(init.periodicity, 0);
    EXPECT_EQ(init.flags, AUDCLNT_STREAMFLAGS_EVENTCALLBACK | (c.convert_rate ? kConvert : 0));
    EXPECT_EQ(init.format, given);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Systems, StreamChoiceTest, ::testing::Values(
    ChoiceCase{"Windows10AtTheEnginesMinimum", [](FakeEngine&) {}, false,
               true, WasapiPath::kAudioClient3, 144, 144, false, {{1, true, 144}}},
    ChoiceCase{"EngineLockedByAnotherProgram", [](FakeEngine& e) { e.locked_period = 240; }, false,
               true, WasapiPath::kAudioClient3, 144, 240, true, {{1, true, 144}, {2, true, 240}}},
    ChoiceCase{"Windows7WithoutAudioClient3", [](FakeEngine& e) { e.has_audio_client3 = false; }, false,
               true, WasapiPath::kAudioClient, 144, 480, false, {{1, false, 30000}}},
    ChoiceCase{"Wine8AudioClient3NotImplemented",
               [](FakeEngine& e) { e.engine_period_answer = E_NOTIMPL; }, false,
               true, WasapiPath::kAudioClient, 144, 480, false, {{1, false, 30000}}},
    ChoiceCase{"SharedStreamRefusedFallsBackOnANewClient",
               [](FakeEngine& e) { e.shared_stream_answer = AUDCLNT_E_UNSUPPORTED_FORMAT; }, false,
               true, WasapiPath::kAudioClient, 144, 480, false, {{1, true, 144}, {2, false, 30000}}},
    ChoiceCase{"AnotherRateConvertedBySystem", [](FakeEngine&) {}, true,
               true, WasapiPath::kAudioClient, 144, 480, false, {{1, false, 30000}}},
    ChoiceCase{"EverythingRefused",
               [](FakeEngine& e) {
                 e.shared_stream_answer = AUDCLNT_E_DEVICE_IN_USE;
                 e.initialize_answer = AUDCLNT_E_DEVICE_IN_USE;
               }, false,
               false, WasapiPath::kAudioClient, 0, 0, false, {{1, true, 144}, {2, false, 30000}}}),
    [](const auto& choice) { return choice.param.name; });
// clang-format on

TEST(WasapiFormatTest, OnlyThirtyTwoBitFloatIsWritten) {
  WAVEFORMATEXTENSIBLE extensible_float = MixFormat();
  WAVEFORMATEXTENSIBLE extensible_pcm = MixFormat();
  extensible_pcm.SubFormat.Data1 = WAVE_FORMAT_PCM;
  WAVEFORMATEX plain_float = MixFormat().Format;
  plain_float.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
  plain_float.cbSize = 0;
  WAVEFORMATEX pcm16 = plain_float;
  pcm16.wFormatTag = WAVE_FORMAT_PCM;
  pcm16.wBitsPerSample = 16;
  WAVEFORMATEX float64 = plain_float;
  float64.wBitsPerSample = 64;
  EXPECT_TRUE(IsFloat32(extensible_float.Format));
  EXPECT_TRUE(IsFloat32(plain_float));
  EXPECT_FALSE(IsFloat32(extensible_pcm.Format));
  EXPECT_FALSE(IsFloat32(pcm16));
  EXPECT_FALSE(IsFloat32(float64));
}

}  // namespace
}  // namespace velmora::sound
