#include "stage/sound/wasapi_output.h"

#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <windows.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <span>
#include <utility>
#include <vector>

#include "stage/sound/audio_device.h"
#include "stage/sound/live_mix.h"
#include "stage/sound/wasapi_stream.h"

namespace velmora::sound {

namespace {

using Microsoft::WRL::ComPtr;
using Clock = std::chrono::steady_clock;

// Without a device the mix is still run in time, so that a device coming back picks up the
// notes where they are; it is woken this often while something sounds.
constexpr DWORD kSilentClockMs = 20;
// Without a device, a new default is looked for this often as well as on the system's word.
constexpr auto kRetryWithoutDevice = std::chrono::seconds(2);
// A stream that stops waking the thread is taken as lost after this long.
constexpr DWORD kStreamSilentMs = 2000;

// A COM object ends itself in its last Release, so its interface has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The system's word of devices coming, going and becoming the default. It comes on a thread
// of the system's, which must not wait: it only raises flags and wakes the output's thread.
class DeviceNotifications final : public IMMNotificationClient {
 public:
  explicit DeviceNotifications(HANDLE wake) : wake_(wake) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IMMNotificationClient))) {
      *out = static_cast<IMMNotificationClient*>(this);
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

  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                   LPCWSTR /*id*/) override {
    if (flow == eRender && role == eConsole) Raise(default_changed_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR /*id*/) override { return Raise(changed_); }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR /*id*/) override { return Raise(changed_); }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR /*id*/, DWORD /*state*/) override {
    return Raise(changed_);
  }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR /*id*/,
                                                   const PROPERTYKEY /*key*/) override {
    return S_OK;
  }

  // Each true once for every burst of word since it was last asked.
  bool TakeDefaultChanged() { return default_changed_.exchange(false); }
  bool TakeDevicesChanged() { return changed_.exchange(false); }

 private:
  ~DeviceNotifications() = default;
  HRESULT Raise(std::atomic<bool>& flag) {
    flag.store(true);
    SetEvent(wake_);
    return S_OK;
  }

  HANDLE wake_;
  std::atomic<ULONG> references_{1};
  std::atomic<bool> default_changed_{false};
  std::atomic<bool> changed_{false};
};

#pragma GCC diagnostic pop

struct CoTaskFormat {
  WAVEFORMATEX* format = nullptr;
  CoTaskFormat() = default;
  CoTaskFormat(const CoTaskFormat&) = delete;
  CoTaskFormat& operator=(const CoTaskFormat&) = delete;
  ~CoTaskFormat() { CoTaskMemFree(format); }
};

std::string FormatText(const WAVEFORMATEX& format) {
  return std::to_string(format.nSamplesPerSec) + " Hz, " + std::to_string(format.nChannels) +
         " channels, 32-bit float";
}

}  // namespace

// The output's thread: the device enumerator, the device's stream and the loop that feeds it.
class WasapiOutput::Engine {
 public:
  enum class Opened { kStream, kNoDevice, kUnusable };

  explicit Engine(WasapiOutput& output) : output_(output) {
    stream_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    mono_.resize(kDrainFrames);
  }
  ~Engine() {
    Drop();
    if (notifications_ != nullptr) {
      if (enumerator_) enumerator_->UnregisterEndpointNotificationCallback(notifications_);
      notifications_->Release();
    }
    if (stream_event_ != nullptr) CloseHandle(stream_event_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The enumerator and its word of device changes; false on a system without them.
  bool Begin() {
    if (stream_event_ == nullptr ||
        FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                IID_PPV_ARGS(&enumerator_)))) {
      return false;
    }
    notifications_ = new DeviceNotifications(static_cast<HANDLE>(output_.wake_));
    enumerator_->RegisterEndpointNotificationCallback(notifications_);
    return true;
  }

  // A stream on the present default device, stopped; the mix renders at `mix_rate` (0: at the
  // device's own, which then becomes the mix's).
  Opened OpenDefault(int mix_rate) {
    Drop();
    next_retry_ = Clock::now() + kRetryWithoutDevice;
    ComPtr<IMMDevice> device;
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &device))) {
      return Opened::kNoDevice;
    }
    const auto activate = [&device] {
      AudioClientPtr client;
      if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, &client))) {
        return AudioClientPtr{};
      }
      return client;
    };
    AudioClientPtr client = activate();
    CoTaskFormat mix_format;
    if (client == nullptr || FAILED(client->GetMixFormat(&mix_format.format))) {
      return Opened::kNoDevice;
    }
    if (!IsFloat32(*mix_format.format)) return Opened::kUnusable;
    WAVEFORMATEX& format = *mix_format.format;
    const bool convert = mix_rate != 0 && format.nSamplesPerSec != static_cast<DWORD>(mix_rate);
    const DWORD device_rate = format.nSamplesPerSec;
    if (convert) {
      format.nSamplesPerSec = static_cast<DWORD>(mix_rate);
      format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    }
    const WasapiStream stream = InitializeSharedStream(client, format, convert, activate);
    if (!stream.ok() || stream.buffer_frames == 0 ||
        FAILED(client->SetEventHandle(stream_event_)) ||
        FAILED(client->GetService(IID_PPV_ARGS(&render_)))) {
      render_.Reset();
      return Opened::kUnusable;
    }
    client_ = std::move(client);
    channels_ = format.nChannels;
    stream_rate_ = static_cast<int>(format.nSamplesPerSec);
    const std::uint32_t period = stream.period_granted > 0 ? stream.period_granted
                                                           : stream.buffer_frames / 2;
    // What is kept queued is what a new note waits behind. At the engine's own short period,
    // two periods: one missed pass of the engine is then no gap. At its fixed 10 ms a missed
    // pass is rare, and one and a half periods are kept: Wine's engine takes its periods up to
    // half a period late or early while its sound server drains the stream all the time.
    const std::uint32_t ahead = stream.path == WasapiPath::kAudioClient3 ? 2 * period
                                                                         : period + period / 2;
    ahead_ = std::clamp<std::uint32_t>(ahead, 1, stream.buffer_frames);
    // A start from rest writes a period more: Wine's engine credits no period in its first
    // tick after a start, and a stream that ran dry there would be padded with silence.
    prefill_ = std::min(ahead_ + period, stream.buffer_frames);
    mono_.resize(std::max<std::size_t>(stream.buffer_frames, kDrainFrames));
    output_.channels_.store(channels_, std::memory_order_relaxed);
    output_.period_frames_.store(static_cast<int>(period), std::memory_order_relaxed);
    std::string line = Describe(stream, static_cast<int>(format.nSamplesPerSec)) + ", kept " +
                       std::to_string(ahead_) + " frames ahead (" + std::to_string(prefill_) +
                       " at a start); " + FormatText(format);
    if (convert) line += " (the device at " + std::to_string(device_rate) + " Hz)";
    output_.SetDescription(line + "; " + thread_class_);
    return Opened::kStream;
  }

  void SetThreadClass(std::string text) { thread_class_ = std::move(text); }
  // No device: silence until one comes.
  void Lost() {
    Drop();
    output_.SetDescription("WASAPI, no device: silent until one comes (the mix at " +
                           std::to_string(output_.rate_) + " Hz)");
    silent_since_ = Clock::now();
  }

  // The rate of the stream last opened.
  int StreamRate() const { return stream_rate_; }

  void Run() {
    const int rate = output_.rate_;
    const auto rest_after = static_cast<std::uint64_t>(kSilenceBeforeRestSeconds * rate);
    const auto wake = static_cast<HANDLE>(output_.wake_);
    while (!output_.quit_.load()) {
      LiveMix* mix = output_.mix_.load();
      const bool sounding = mix != nullptr && mix->silence_rendered() < rest_after;
      if (notifications_->TakeDefaultChanged() ||
          (!client_ && (notifications_->TakeDevicesChanged() || Clock::now() >= next_retry_))) {
        Reopen(rate, started_ || (!client_ && sounding));
      }
      if (!client_) {
        RunSilently(mix, rate);
        WaitForSingleObject(wake, sounding ? kSilentClockMs : RetryWaitMs());
        continue;
      }
      if (!started_) {
        if (mix != nullptr && (mix->StartWaiting() || std::exchange(resume_, false))) {
          if (!Restart(*mix)) Reopen(rate, true);
          continue;
        }
        WaitForSingleObject(wake, INFINITE);
        continue;
      }
      const HANDLE events[2] = {stream_event_, wake};
      const DWORD woken = WaitForMultipleObjects(2, events, FALSE, kStreamSilentMs);
      if (woken == WAIT_TIMEOUT || !TopUp(*mix)) {
        Reopen(rate, true);
      } else if (mix->silence_rendered() >= rest_after) {
        Rest(rate);
      }
    }
    Drop();
  }

 private:
  static constexpr std::size_t kDrainFrames = 1024;

  DWORD RetryWaitMs() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_retry_ - Clock::now());
    return static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 2000));
  }

  // The stream from silence: what waits is written before the engine starts, so that the
  // first start is among the first frames it plays.
  bool Restart(LiveMix& mix) {
    if (!Write(mix, prefill_)) return false;
    if (FAILED(client_->Start())) return false;
    started_ = true;
    return true;
  }

  // Keeps `ahead_` frames queued; false when the stream is lost.
  bool TopUp(LiveMix& mix) {
    UINT32 padding = 0;
    if (FAILED(client_->GetCurrentPadding(&padding))) return false;
    return padding >= ahead_ || Write(mix, ahead_ - padding);
  }

  bool Write(LiveMix& mix, std::uint32_t frames) {
    BYTE* data = nullptr;
    if (FAILED(render_->GetBuffer(frames, &data))) return false;
    std::uint8_t* out = data;
    for (std::uint32_t left = frames; left > 0;) {
      const std::size_t n = std::min<std::size_t>(left, mono_.size());
      const std::span<float> mono(mono_.data(), n);
      mix.Render(mono);
      out = WriteFrames(mono, channels_, out);
      left -= static_cast<std::uint32_t>(n);
    }
    return SUCCEEDED(render_->ReleaseBuffer(frames, 0));
  }

  // Silence: the stream stops and a fresh one, initialised but never started, waits for the
  // next start in its place. Nothing the stopped stream held is then queued before that
  // start, and Wine's engine, which runs a timer for every stream once started, stopped or
  // not (2.3 % of a core), runs none.
  void Rest(int rate) {
    started_ = false;
    client_->Stop();
    Reopen(rate, false);
  }

  // On to the default device now (a new default, a stream lost, a rest), or into silence
  // until one comes; `resume`: notes were sounding, and go on there at once.
  void Reopen(int rate, bool resume) {
    if (OpenDefault(rate) == Opened::kStream) {
      resume_ = resume;
    } else {
      Lost();
    }
  }

  // Without a device the mix runs on in time into nothing.
  void RunSilently(LiveMix* mix, int rate) {
    const Clock::time_point now = Clock::now();
    const auto elapsed = std::chrono::duration<double>(now - silent_since_).count();
    silent_since_ = now;
    if (mix == nullptr) return;
    auto frames = static_cast<std::size_t>(std::min(elapsed, 1.0) * rate);
    while (frames > 0) {
      const std::size_t n = std::min(frames, mono_.size());
      mix->Render(std::span<float>(mono_.data(), n));
      frames -= n;
    }
  }

  void Drop() {
    if (client_ && started_) client_->Stop();
    started_ = false;
    render_.Reset();
    client_.Reset();
  }

  WasapiOutput& output_;
  ComPtr<IMMDeviceEnumerator> enumerator_;
  DeviceNotifications* notifications_ = nullptr;
  HANDLE stream_event_ = nullptr;
  AudioClientPtr client_;
  ComPtr<IAudioRenderClient> render_;
  int channels_ = 0;
  int stream_rate_ = 0;
  std::uint32_t ahead_ = 0;    // frames kept queued while playing
  std::uint32_t prefill_ = 0;  // frames written before a start from rest
  bool started_ = false;
  bool resume_ = false;  // a stream just opened starts at once, for notes still sounding
  std::vector<float> mono_;
  Clock::time_point silent_since_ = Clock::now();
  Clock::time_point next_retry_ = Clock::now();
  std::string thread_class_;
};

WasapiOutput::WasapiOutput() { wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

WasapiOutput::~WasapiOutput() {
  Close();
  if (wake_ != nullptr) CloseHandle(static_cast<HANDLE>(wake_));
}

std::unique_ptr<WasapiOutput> WasapiOutput::Open() {
  std::unique_ptr<WasapiOutput> output(new WasapiOutput());
  if (output->wake_ == nullptr) return nullptr;
  std::promise<bool> opened;
  std::future<bool> usable = opened.get_future();
  WasapiOutput* self = output.get();
  output->thread_ = std::thread([self, &opened] {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      // The scheduler's class for audio that must not wait: the thread then runs ahead of
      // ordinary work, as the engine's short period asks.
      DWORD task = 0;
      HANDLE mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &task);
      if (mmcss == nullptr) SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
      Engine engine(*self);
      engine.SetThreadClass(mmcss != nullptr ? "thread in MMCSS \"Pro Audio\""
                                             : "thread at time-critical priority (no MMCSS)");
      Engine::Opened first = Engine::Opened::kUnusable;
      if (SUCCEEDED(com) && engine.Begin()) first = engine.OpenDefault(0);
      if (first == Engine::Opened::kUnusable) {
        opened.set_value(false);
      } else {
        if (first == Engine::Opened::kStream) self->rate_ = engine.StreamRate();
        if (first == Engine::Opened::kNoDevice) engine.Lost();
        self->running_.store(true, std::memory_order_release);
        opened.set_value(true);
        engine.Run();
        self->running_.store(false, std::memory_order_release);
      }
      if (mmcss != nullptr) AvRevertMmThreadCharacteristics(mmcss);
    }
    if (SUCCEEDED(com)) CoUninitialize();
  });
  if (!usable.get()) {
    output->thread_.join();
    return nullptr;
  }
  return output;
}

void WasapiOutput::Play(LiveMix& mix) {
  mix_.store(&mix);
  SetEvent(static_cast<HANDLE>(wake_));
}

void WasapiOutput::StartQueued() { SetEvent(static_cast<HANDLE>(wake_)); }

void WasapiOutput::Close() {
  quit_.store(true);
  if (wake_ != nullptr) SetEvent(static_cast<HANDLE>(wake_));
  if (thread_.joinable()) thread_.join();
  mix_.store(nullptr);
}

std::string WasapiOutput::Description() const {
  const std::lock_guard lock(description_mutex_);
  return description_;
}

void WasapiOutput::SetDescription(std::string line) {
  const std::lock_guard lock(description_mutex_);
  description_ = std::move(line);
}

}  // namespace velmora::sound
