// Press-to-heard: presses a key through XTest and listens on a sound server's source (a null
// sink's monitor), printing for each press the time from the key going down to the first
// sample at or above -40 dBFS. Run by press_to_heard.sh; it prints and judges nothing.
// Usage: press_to_heard SOURCE KEY PRESSES GAP_SECONDS...
//   A run of PRESSES presses for each gap, GAP_SECONDS apart, in one recording. The server
//   comes from PULSE_SERVER, the X display from DISPLAY; the focused window takes the key.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <X11/extensions/XTest.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// Everything the source delivered, with the moment each read returned; read once stopped.
class Recording {
 public:
  bool Open(const char* source) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(kReadFrames * sizeof(float));
    int error = 0;
    stream_ = pa_simple_new(nullptr, "press_to_heard", PA_STREAM_RECORD, source, "monitor", &spec,
                            nullptr, &attr, &error);
    if (stream_ == nullptr) std::fprintf(stderr, "press_to_heard: %s\n", pa_strerror(error));
    return stream_ != nullptr;
  }
  ~Recording() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (stream_ != nullptr) pa_simple_free(stream_);
  }
  Recording() = default;
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void Start() {
    thread_ = std::thread([this] {
      std::vector<float> block(kReadFrames);
      while (!stop_.load()) {
        int error = 0;
        if (pa_simple_read(stream_, block.data(), block.size() * sizeof(float), &error) < 0) {
          std::fprintf(stderr, "press_to_heard: read: %s\n", pa_strerror(error));
          return;
        }
        const double now = Seconds(Clock::now());
        samples_.insert(samples_.end(), block.begin(), block.end());
        reads_.push_back({now, samples_.size()});
      }
    });
  }
  // Ends the recording and works out its clock from the reads after `settled`.
  void Stop(double settled) {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    FitClock(settled);
  }
  // The moment sample `n` came, once stopped.
  double TimeOf(double n) const { return start_ + n * (1.0 / kRate + drift_); }
  // The sample that came at `t`, once stopped.
  double SampleAt(double t) const { return (t - start_) / (1.0 / kRate + drift_); }
  const std::vector<float>& samples() const { return samples_; }

 private:
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  struct Read {
    double at;          // when it returned
    std::size_t total;  // samples delivered by then
  };

  // A read can only be late, so in each half second the read that returned soonest after
  // its last sample tells the clock best. Through those a line: the server's clock runs a
  // little off ours (0.1 % was seen), which over a minute would move a note by tens of
  // milliseconds. The first second is left out: a sink renders ahead of time until the
  // recorder's short fragment sets its pace, and hands over a burst at once.
  void FitClock(double settled) {
    std::vector<std::pair<double, double>> soonest;  // (sample, start of sample 0 it implies)
    constexpr std::size_t kWindow = kRate / 2;
    std::size_t last_window = 0;
    for (const Read& read : reads_) {
      if (read.at < settled) continue;
      const double implied = read.at - static_cast<double>(read.total) / kRate;
      const std::size_t window = read.total / kWindow;
      if (soonest.empty() || window != last_window) {
        soonest.emplace_back(static_cast<double>(read.total), implied);
        last_window = window;
      } else if (implied < soonest.back().second) {
        soonest.back() = {static_cast<double>(read.total), implied};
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
  std::vector<Read> reads_;
  double start_ = 0;  // the moment of sample 0
  double drift_ = 0;  // seconds per sample beyond 1 / kRate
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
  const char* source = argv[1];
  const KeySym key = XStringToKeysym(argv[2]);
  const int presses = std::atoi(argv[3]);
  std::vector<double> gaps;
  for (int i = 4; i < argc; ++i) gaps.push_back(std::atof(argv[i]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || key == NoSymbol || presses <= 0 ||
      std::any_of(gaps.begin(), gaps.end(), [](double gap) { return gap <= kHoldSeconds; })) {
    std::fprintf(stderr, "press_to_heard: no display, or no such key, count or gap\n");
    return 2;
  }
  const KeyCode code = XKeysymToKeycode(display, key);
  // One recording for every run: a recorder joining a sink changes the sink's pace, and so
  // what a program's stream meets.
  Recording recording;
  if (!recording.Open(source)) return 1;
  // A second of recording first: the stream settles and its clock is known.
  const double first = Seconds(Clock::now()) + 1.0;
  recording.Start();

  std::vector<std::vector<double>> runs;
  double next = first;
  for (const double gap : gaps) {
    std::vector<double>& pressed = runs.emplace_back();
    for (int i = 0; i < presses; ++i) {
      SleepUntil(next);
      const double down = Seconds(Clock::now());
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XSync(display, False);
      pressed.push_back(down);
      SleepUntil(down + kHoldSeconds);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
      next = down + gap;
    }
    // Each run starts from silence: the last note ends, the output rests.
    next = pressed.back() + std::max(gap, kRestBetweenRuns);
  }
  const double until = runs.back().back() + std::min(gaps.back(), 1.0);
  SleepUntil(until);
  recording.Stop(first);
  XCloseDisplay(display);

  int status = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const double run_until = r + 1 < runs.size() ? runs[r + 1].front() : until;
    status |= Report(recording, runs[r], run_until, gaps[r]);
  }
  return status;
}
