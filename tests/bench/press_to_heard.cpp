// Press-to-heard: presses a key through XTest and listens on a sound server's source (a null
// sink's monitor), printing for each press the time from the key going down to the first
// sample at or above -40 dBFS. Run by press_to_heard.sh; it prints and judges nothing.
// Usage: press_to_heard SOURCE KEY PRESSES GAP_SECONDS...
//   A run of PRESSES presses for each gap, GAP_SECONDS apart, in one recording. SOURCE is a
//   PulseAudio source (the server from PULSE_SERVER), or pipewire:SINK, a PipeWire sink's
//   monitor (the server from PIPEWIRE_RUNTIME_DIR); the X display comes from DISPLAY, and
//   the focused window takes the key. KEY `click` presses nothing and plays a click through
//   PipeWire's default sink instead: the server's own part of the figures.
#include <pipewire/pipewire.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <spa/param/audio/format-utils.h>
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
// Small reads ask the server for a short fragment, which keeps the monitor's own delay low
// for every program measured alike.
constexpr std::size_t kReadFrames = 64;
const float kOnsetLevel = std::pow(10.0F, -40.0F / 20.0F);
// How long a key stays down, and the silence wanted before a press: a tail still above the
// onset level would be taken for the new note.
constexpr double kHoldSeconds = 0.06;
constexpr double kQuietBeforeSeconds = 0.05;
// Between runs of presses: the last note (2.8 s) ends and the output rests.
constexpr double kRestBetweenRuns = 4.0;

double Seconds(Clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// Everything the source delivered, with the moment each piece came; read once stopped. A
// kind of server is a subclass that opens, starts and ends its own capture.
class Recording {
 public:
  virtual ~Recording() = default;
  Recording() = default;
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  virtual bool Open(const std::string& source) = 0;
  virtual void Start() = 0;
  // Ends the recording and works out its clock from the pieces after `settled`.
  void Stop(double settled) {
    End();
    FitClock(settled);
  }
  // What the server showed of itself while recording, or nothing.
  virtual std::string Summary() const { return ""; }
  // The moment sample `n` came, once stopped.
  double TimeOf(double n) const { return start_ + n * (1.0 / kRate + drift_); }
  // The sample that came at `t`, once stopped.
  double SampleAt(double t) const { return (t - start_) / (1.0 / kRate + drift_); }
  const std::vector<float>& samples() const { return samples_; }

 protected:
  // Space for the whole recording up front: a PipeWire capture appends on the graph's
  // own thread, which must not wait for memory.
  void Reserve(double seconds) {
    samples_.reserve(static_cast<std::size_t>(seconds * kRate));
    pieces_.reserve(static_cast<std::size_t>(seconds * kRate / 16));
  }
  void Arrived(const float* data, std::size_t frames) {
    const double now = Seconds(Clock::now());
    samples_.insert(samples_.end(), data, data + frames);
    pieces_.push_back({now, samples_.size()});
  }
  // A piece that belongs at sample `index` of the server's clock: the samples of cycles
  // that never reached the recorder are silence, so that sample counts stay a clock.
  void ArrivedAt(std::size_t index, const float* data, std::size_t frames) {
    if (index > samples_.size()) {
      lost_ += index - samples_.size();
      samples_.resize(index, 0.0F);
    }
    Arrived(data, frames);
  }
  std::size_t Lost() const { return lost_; }
  // Stops the capture: no piece arrives afterwards.
  virtual void End() = 0;

 private:
  struct Piece {
    double at;          // when it came
    std::size_t total;  // samples delivered by then
  };

  // A piece can only be late, so in each half second the piece that came soonest after its
  // last sample tells the clock best. Through those a line: the server's clock runs a
  // little off ours (0.1 % was seen), which over a minute would move a note by tens of
  // milliseconds. The first second is left out: a sink renders ahead of time until the
  // recorder's short fragment sets its pace, and hands over a burst at once.
  void FitClock(double settled) {
    std::vector<std::pair<double, double>> soonest;  // (sample, start of sample 0 it implies)
    constexpr std::size_t kWindow = kRate / 2;
    std::size_t last_window = 0;
    for (const Piece& piece : pieces_) {
      if (piece.at < settled) continue;
      const double implied = piece.at - static_cast<double>(piece.total) / kRate;
      const std::size_t window = piece.total / kWindow;
      if (soonest.empty() || window != last_window) {
        soonest.emplace_back(static_cast<double>(piece.total), implied);
        last_window = window;
      } else if (implied < soonest.back().second) {
        soonest.back() = {static_cast<double>(piece.total), implied};
      }
    }
    if (soonest.size() < 2) {
      start_ = soonest.empty() ? 0 : soonest.front().second;
      return;
    }
    double mean_n = 0;
    double mean_s = 0;
    for (const auto& [n, start] : soonest) {
      mean_n += n;
      mean_s += start;
    }
    mean_n /= static_cast<double>(soonest.size());
    mean_s /= static_cast<double>(soonest.size());
    double covariance = 0;
    double variance = 0;
    for (const auto& [n, start] : soonest) {
      covariance += (n - mean_n) * (start - mean_s);
      variance += (n - mean_n) * (n - mean_n);
    }
    drift_ = covariance / variance;
    start_ = mean_s - drift_ * mean_n;
  }

  std::vector<float> samples_;
  std::vector<Piece> pieces_;
  std::size_t lost_ = 0;
  double start_ = 0;  // the moment of sample 0
  double drift_ = 0;  // seconds per sample beyond 1 / kRate
};

// A PulseAudio source, read in 64-frame fragments on a thread of its own.
class PulseRecording final : public Recording {
 public:
  explicit PulseRecording(double seconds) { Reserve(seconds); }
  ~PulseRecording() override {
    PulseRecording::End();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  PulseRecording(const PulseRecording&) = delete;
  PulseRecording& operator=(const PulseRecording&) = delete;

  bool Open(const std::string& source) override {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(kReadFrames * sizeof(float));
    int error = 0;
    stream_ = pa_simple_new(nullptr, "press_to_heard", PA_STREAM_RECORD, source.c_str(), "monitor",
                            &spec, nullptr, &attr, &error);
    if (stream_ == nullptr) std::fprintf(stderr, "press_to_heard: %s\n", pa_strerror(error));
    return stream_ != nullptr;
  }
  void Start() override {
    thread_ = std::thread([this] {
      std::vector<float> block(kReadFrames);
      while (!stop_.load()) {
        int error = 0;
        if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) {
          std::fprintf(stderr, "press_to_heard: read: %s\n", pa_strerror(error));
          return;
        }
        Arrived(block.data(), block.size());
      }
    });
  }

 private:
  void End() override {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// A native PipeWire stream of mono floats at the recording's rate, whose `process` runs on
// the graph's own thread, connected to the target its properties name (or the default).
bool ConnectMono(pw_stream* stream, pw_direction direction) {
  std::array<std::uint8_t, 1024> pod{};
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod.data(), pod.size());
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = kRate;
  info.channels = 1;
  info.position[0] = SPA_AUDIO_CHANNEL_MONO;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  return pw_stream_connect(stream, direction, PW_ID_ANY, flags, params, 1) == 0;
}

pw_stream_events ProcessOnly(void (*process)(void*)) {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.process = process;
  return events;
}

// A PipeWire sink's monitor through a native stream, each cycle's samples taken on the
// graph's own thread as the graph hands them over. The stream asks for the longest quantum,
// so the graph runs at the quantum the measured program asks for: a recorder asking for less
// would speed up every stream in the graph. The quanta the pieces came in are kept, to show
// what the graph ran at.
class PipeWireRecording final : public Recording {
 public:
  explicit PipeWireRecording(double seconds) { Reserve(seconds); }
  ~PipeWireRecording() override {
    PipeWireRecording::End();
    if (loop_ != nullptr) pw_thread_loop_destroy(loop_);
  }
  PipeWireRecording(const PipeWireRecording&) = delete;
  PipeWireRecording& operator=(const PipeWireRecording&) = delete;

  bool Open(const std::string& sink) override {
    loop_ = pw_thread_loop_new("press_to_heard", nullptr);
    if (loop_ == nullptr) return Failed("no thread loop");
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
        "Production", PW_KEY_TARGET_OBJECT, sink.c_str(), PW_KEY_STREAM_CAPTURE_SINK, "true",
        PW_KEY_NODE_LATENCY, "8192/48000", nullptr);
    static const pw_stream_events kEvents = ProcessOnly(&PipeWireRecording::Process);
    stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "press_to_heard", props,
                                   &kEvents, this);
    if (stream_ == nullptr) return Failed("no stream");
    if (!ConnectMono(stream_, PW_DIRECTION_INPUT)) return Failed("the stream did not connect");
    return true;
  }
  void Start() override {
    if (pw_thread_loop_start(loop_) != 0) Failed("the thread loop did not start");
  }
  std::string Summary() const override {
    std::string quanta = "graph quantum";
    for (const auto& [frames, cycles] : quanta_) {
      quanta += " " + std::to_string(frames) + " frames (" + std::to_string(cycles) + " cycles)";
    }
    char lost[64];
    std::snprintf(lost, sizeof lost, ", %.1f ms of cycles not recorded",
                  1000.0 * static_cast<double>(this->Lost()) / kRate);
    return quanta + lost;
  }

 private:
  bool Failed(const char* what) {
    std::fprintf(stderr, "press_to_heard: PipeWire: %s\n", what);
    return false;
  }
  void End() override {
    if (loop_ != nullptr) pw_thread_loop_stop(loop_);
    if (stream_ != nullptr) pw_stream_destroy(stream_);
    stream_ = nullptr;
  }
  static void Process(void* self) {
    auto& recording = *static_cast<PipeWireRecording*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(recording.stream_);
    if (buffer == nullptr) return;
    const spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr) {
      const std::uint32_t offset = std::min(data.chunk->offset, data.maxsize);
      const std::uint32_t bytes = std::min(data.chunk->size, data.maxsize - offset);
      const std::size_t frames = bytes / sizeof(float);
      // The graph's clock in samples: each cycle moves it by a quantum, also the cycles
      // whose samples the recorder never got.
      pw_time time{};
      pw_stream_get_time_n(recording.stream_, &time, sizeof time);
      if (!recording.first_tick_) recording.first_tick_ = time.ticks;
      recording.ArrivedAt(static_cast<std::size_t>(time.ticks - *recording.first_tick_),
                          static_cast<const float*>(data.data) + offset / sizeof(float), frames);
      ++recording.quanta_[frames];
    }
    pw_stream_queue_buffer(recording.stream_, buffer);
  }

  pw_thread_loop* loop_ = nullptr;
  pw_stream* stream_ = nullptr;
  std::map<std::size_t, std::size_t> quanta_;  // frames a cycle: cycles
  std::optional<std::uint64_t> first_tick_;
};

// The server alone, for comparison: a native PipeWire stream that plays a one-sample click
// on the graph's own thread in the first cycle after each press, in 64-frame blocks as the
// program asks. What it takes to be heard is the server's and the recorder's part of a
// program's figure.
class PipeWireClick {
 public:
  PipeWireClick() = default;
  ~PipeWireClick() {
    if (loop_ != nullptr) pw_thread_loop_stop(loop_);
    if (stream_ != nullptr) pw_stream_destroy(stream_);
    if (loop_ != nullptr) pw_thread_loop_destroy(loop_);
  }
  PipeWireClick(const PipeWireClick&) = delete;
  PipeWireClick& operator=(const PipeWireClick&) = delete;

  bool Open() {
    loop_ = pw_thread_loop_new("press_to_heard click", nullptr);
    if (loop_ == nullptr) return false;
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
        "Production", PW_KEY_NODE_LATENCY, "64/48000", PW_KEY_NODE_ALWAYS_PROCESS, "true", nullptr);
    static const pw_stream_events kEvents = ProcessOnly(&PipeWireClick::Process);
    stream_ = pw_stream_new_simple(pw_thread_loop_get_loop(loop_), "press_to_heard click", props,
                                   &kEvents, this);
    return stream_ != nullptr && ConnectMono(stream_, PW_DIRECTION_OUTPUT) &&
           pw_thread_loop_start(loop_) == 0;
  }
  void Click() { pending_.store(true); }

 private:
  static void Process(void* self) {
    auto& click = *static_cast<PipeWireClick*>(self);
    pw_buffer* buffer = pw_stream_dequeue_buffer(click.stream_);
    if (buffer == nullptr) return;
    spa_data& data = buffer->buffer->datas[0];
    if (data.data != nullptr) {
      std::size_t frames = data.maxsize / sizeof(float);
      if (buffer->requested > 0) frames = std::min<std::size_t>(frames, buffer->requested);
      auto* samples = static_cast<float*>(data.data);
      std::fill(samples, samples + frames, 0.0F);
      if (frames > 0 && click.pending_.exchange(false)) samples[0] = 0.5F;
      data.chunk->offset = 0;
      data.chunk->stride = sizeof(float);
      data.chunk->size = static_cast<std::uint32_t>(frames * sizeof(float));
    }
    pw_stream_queue_buffer(click.stream_, buffer);
  }

  pw_thread_loop* loop_ = nullptr;
  pw_stream* stream_ = nullptr;
  std::atomic<bool> pending_{false};
};

struct Heard {
  std::optional<double> delay_ms;
  std::string problem;
};

Heard Find(const Recording& recording, double pressed, double until) {
  const std::vector<float>& s = recording.samples();
  const auto index = [&](double t) {
    return static_cast<std::size_t>(
        std::clamp(std::ceil(recording.SampleAt(t)), 0.0, static_cast<double>(s.size())));
  };
  const std::size_t from = index(pressed);
  const auto loud = [](float v) { return std::fabs(v) >= kOnsetLevel; };
  if (std::any_of(s.begin() + static_cast<long>(index(pressed - kQuietBeforeSeconds)),
                  s.begin() + static_cast<long>(from), loud)) {
    return {std::nullopt, "the last note was still above -40 dBFS at the press"};
  }
  const auto end = s.begin() + static_cast<long>(index(until));
  const auto onset = std::find_if(s.begin() + static_cast<long>(from), end, loud);
  if (onset == end) return {std::nullopt, "not heard"};
  const double at = recording.TimeOf(static_cast<double>(onset - s.begin()));
  return {(at - pressed) * 1000.0, ""};
}

void SleepUntil(double t) {
  const double wait = t - Seconds(Clock::now());
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// Prints each press's delay and one line for each run of presses.
int Report(const Recording& recording, const std::vector<double>& pressed, double until,
           double gap) {
  std::vector<double> delays;
  for (std::size_t i = 0; i < pressed.size(); ++i) {
    const Heard heard =
        Find(recording, pressed[i], i + 1 < pressed.size() ? pressed[i + 1] : until);
    if (heard.delay_ms) {
      std::printf("press %zu %.2f\n", i + 1, *heard.delay_ms);
      delays.push_back(*heard.delay_ms);
    } else {
      std::printf("press %zu: %s\n", i + 1, heard.problem.c_str());
    }
  }
  if (delays.empty()) {
    std::printf("heard 0 of %zu (%.1f s apart)\n", pressed.size(), gap);
    return 1;
  }
  std::sort(delays.begin(), delays.end());
  const std::size_t n = delays.size();
  const double median = n % 2 == 1 ? delays[n / 2] : (delays[n / 2 - 1] + delays[n / 2]) / 2;
  std::printf("heard %zu of %zu median %.1f worst %.1f (%.1f s apart)\n", n, pressed.size(), median,
              delays.back(), gap);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: press_to_heard SOURCE KEY PRESSES GAP_SECONDS...\n");
    return 2;
  }
  std::string source = argv[1];
  const std::string pipewire = "pipewire:";
  const bool on_pipewire = source.starts_with(pipewire);
  const bool clicks = std::string(argv[2]) == "click";
  const KeySym key = clicks ? NoSymbol : XStringToKeysym(argv[2]);
  const int presses = std::atoi(argv[3]);
  std::vector<double> gaps;
  for (int i = 4; i < argc; ++i) gaps.push_back(std::atof(argv[i]));
  Display* display = clicks ? nullptr : XOpenDisplay(nullptr);
  if ((clicks ? !on_pipewire : display == nullptr || key == NoSymbol) || presses <= 0 ||
      std::any_of(gaps.begin(), gaps.end(), [](double gap) { return gap <= kHoldSeconds; })) {
    std::fprintf(stderr,
                 "press_to_heard: no display, or no such key (click: on PipeWire only), count "
                 "or gap\n");
    return 2;
  }
  const KeyCode code = clicks ? 0 : XKeysymToKeycode(display, key);
  if (on_pipewire) pw_init(nullptr, nullptr);
  PipeWireClick click;
  if (clicks && !click.Open()) {
    std::fprintf(stderr, "press_to_heard: the click's PipeWire stream did not start\n");
    return 1;
  }
  // One recording for every run: a recorder joining a sink changes the sink's pace, and so
  // what a program's stream meets.
  double seconds = 3.0;
  for (const double gap : gaps) seconds += presses * gap + kRestBetweenRuns;
  std::unique_ptr<Recording> recording;
  if (on_pipewire) {
    recording = std::make_unique<PipeWireRecording>(seconds);
    source.erase(0, pipewire.size());
  } else {
    recording = std::make_unique<PulseRecording>(seconds);
  }
  if (!recording->Open(source)) return 1;
  // A second of recording first: the stream settles and its clock is known.
  const double first = Seconds(Clock::now()) + 1.0;
  recording->Start();

  std::vector<std::vector<double>> runs;
  double next = first;
  for (const double gap : gaps) {
    std::vector<double>& pressed = runs.emplace_back();
    for (int i = 0; i < presses; ++i) {
      SleepUntil(next);
      const double down = Seconds(Clock::now());
      pressed.push_back(down);
      next = down + gap;
      if (clicks) {
        click.Click();
        continue;
      }
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XSync(display, False);
      SleepUntil(down + kHoldSeconds);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
    }
    // Each run starts from silence: the last note ends, the output rests.
    next = pressed.back() + std::max(gap, kRestBetweenRuns);
  }
  const double until = runs.back().back() + std::min(gaps.back(), 1.0);
  SleepUntil(until);
  recording->Stop(first);
  if (display != nullptr) XCloseDisplay(display);

  int status = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const double run_until = r + 1 < runs.size() ? runs[r + 1].front() : until;
    status |= Report(*recording, runs[r], run_until, gaps[r]);
  }
  const std::string report = recording->Summary();
  if (!report.empty()) std::printf("%s\n", report.c_str());
  return status;
}
