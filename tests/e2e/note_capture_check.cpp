// Checks the sound the program wrote through SDL's disk audio driver against the key
// presses a test sent: every press is heard as its key's own note, within 50 ms of the
// press, at the key's pitch, and nothing else sounds. Prints each note's time from press
// to heard.
//
// Usage: note_capture_check [--heard-only] CAPTURE CLOCK PRESSES
//   --heard-only  judges only that each press is heard within 50 ms at its key's pitch, for
//            a capture from a real-time sound server, where a cycle the machine made late is
//            a gap in the sound (the figures of the rest are still printed)
//   CAPTURE  the driver's stream: mono 32-bit float frames at the rate the program asks for
//   CLOCK    stream_recorder's log of when the stream came: BYTES SECONDS a line; or "-"
//            when the driver wrote a plain file, and PRESSES then gives, instead of times,
//            the file's size in bytes just before and just after each press was sent (the
//            file lags what was made by up to one stdio buffer, so only the least possible
//            time from press to heard is known)
//   PRESSES  one line per press that must sound: LETTER BEFORE AFTER, the wall-clock times
//            (seconds since 1970) just before the press was sent and once the X server had
//            taken it (key_sender's answer); the press is timed from AFTER
//
// A frame's time is told by the stream's own pace: the driver does not keep real time (it
// runs faster), and it writes through a buffer, so a frame was made as long before its
// piece of the stream arrived as the frames after it in that piece took to make.
//
// Each note's template comes from the stored movie itself: the stage is played headless,
// every key pressed once, and the note it starts is resampled to the capture's rate as the
// program's own resampler does it. Notes are found in press order, each by correlation
// with its template, and taken out of the capture, so that later notes are looked at alone
// and whatever remains at the end is sound that no press accounts for. The program mixes
// at the notes' own rate and resamples the mix, so a note lands between two capture
// frames: each template is moved by the fraction of a frame that fits it best before it
// is taken out (the notes hold nothing above 5.5 kHz, far below the capture's Nyquist
// frequency, so a short interpolator moves them exactly enough).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stage/assembly/stage_assembly.h"
#include "stage/player/player.h"
#include "stage/sound/audio_device.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/stream_resampler.h"
#include "tests/support/resampled_notes.h"
#include "tests/support/streamed_note.h"

namespace {

using velmora::sound::AudioDevice;

// The program asks for mono float frames at the preferred rate, and the disk driver grants
// what is asked.
constexpr int kRate = AudioDevice::kPreferredRate;
constexpr std::size_t kFrameBytes = sizeof(float);

// A note counts as heard from its first sample at -40 dB of full scale.
constexpr float kHeardLevel = 0.01F;
// A generous bound: the program answers within a few milliseconds, the rest is room for a
// loaded machine.
constexpr double kHeardWithin = 0.050;
// Sound left once every pressed note is taken out: 10 ms windows must stay below -30 dB,
// far under the quietest stored note's loudest block (-17 dB).
constexpr double kResidualLimit = 0.0316;
// The least the limiter may have turned the mix down to, against the notes' sum (-6 dB).
constexpr double kLowestMixGain = 0.5;
// Below this gain (-0.25 dB) a window is one the limiter was turning down.
constexpr double kLimitedGain = 0.97;

struct Press {
  char letter = 0;
  double before = 0;  // wall-clock seconds
  double after = 0;
};

// When the frames of the stream were made, from the recorder's log of when they arrived.
class StreamClock {
 public:
  explicit StreamClock(const std::string& path) : by_size_(path == "-") {
    if (by_size_) return;
    std::ifstream in(path);
    std::size_t bytes = 0;
    double seconds = 0;
    while (in >> bytes >> seconds) pieces_.push_back({bytes / kFrameBytes, seconds});
    // Frames made a second over a second of the stream at a time; the median leaves out
    // the seconds in which the audio thread slept, as it does between notes.
    std::vector<double> paces;
    for (std::size_t i = 0, j = 0; i < pieces_.size(); ++i) {
      while (j < pieces_.size() && pieces_[j].seconds < pieces_[i].seconds + 1.0) ++j;
      if (j == pieces_.size()) break;
      paces.push_back(static_cast<double>(pieces_[j].frames - pieces_[i].frames) /
                      (pieces_[j].seconds - pieces_[i].seconds));
    }
    std::sort(paces.begin(), paces.end());
    pace_ = paces.empty() ? kRate : paces[paces.size() / 2];
  }

  bool empty() const { return !by_size_ && pieces_.size() < 2; }
  double pace() const { return pace_; }

  // A press's BEFORE or AFTER as seconds: of the wall clock, or of the stream.
  double Seconds(double press_value) const {
    return by_size_ ? press_value / kFrameBytes / kRate : press_value;
  }

  // Where the onset of a press's note is looked for: at or before the press.
  std::size_t SearchFrom(const Press& press) const {
    return by_size_ ? static_cast<std::size_t>(press.before) / kFrameBytes : FramesBy(press.before);
  }

  // The frame being made at wall-clock time `seconds`: TimeOf the other way round.
  double FrameAt(double seconds) const {
    for (std::size_t i = 1; i < pieces_.size(); ++i) {
      const Piece& piece = pieces_[i];
      if (piece.seconds < seconds) continue;
      const Piece& last = pieces_[i - 1];
      const double span = piece.seconds - last.seconds;
      const double frames = static_cast<double>(piece.frames - last.frames);
      if (span <= 1.5 * frames / pace_) {
        return static_cast<double>(last.frames) + frames * (seconds - last.seconds) / span;
      }
      return std::max(static_cast<double>(last.frames),
                      static_cast<double>(piece.frames) - (piece.seconds - seconds) * pace_);
    }
    return pieces_.empty() ? 0.0 : static_cast<double>(pieces_.back().frames);
  }

  // The time from a press to its note's onset at `frame` on the device's own clock: the
  // stream's frames made in between, at the stream's rate. On a loaded machine the driver
  // makes them slower than real time, and the wall clock then counts its delays too.
  double HeardAfterInStream(const Press& press, std::size_t frame) const {
    if (by_size_) return HeardAfter(press, frame);
    return (static_cast<double>(frame) - FrameAt(press.after)) / kRate;
  }

  // The time from a press to its note's onset at `frame`, on the wall clock.
  double HeardAfter(const Press& press, std::size_t frame) const {
    if (!by_size_) return TimeOf(frame) - press.after;
    constexpr double kWriteBufferFrames = 8192 / kFrameBytes;
    return (static_cast<double>(frame) - press.after / kFrameBytes - kWriteBufferFrames) / kRate;
  }

  // The frames that had arrived by wall-clock time `seconds`: the press came at or after
  // the last of them.
  std::size_t FramesBy(double seconds) const {
    std::size_t frames = 0;
    for (const Piece& piece : pieces_) {
      if (piece.seconds > seconds) break;
      frames = piece.frames;
    }
    return frames;
  }

  // The wall-clock time at which `frame` was made: between the arrivals of the piece before
  // its own and of its own, at the pace of that piece; in a piece during which the audio
  // thread slept, back from its arrival at the usual pace (the frames after the sleep came
  // last). On a loaded machine the pieces come unevenly, which makes this some milliseconds
  // off either way.
  double TimeOf(std::size_t frame) const {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& piece = pieces_[i];
      if (piece.frames <= frame) continue;
      if (i > 0) {
        const Piece& last = pieces_[i - 1];
        const double span = piece.seconds - last.seconds;
        const double usual = static_cast<double>(piece.frames - last.frames) / pace_;
        if (span <= 1.5 * usual) {
          return last.seconds + span * static_cast<double>(frame - last.frames) /
                                    static_cast<double>(piece.frames - last.frames);
        }
      }
      return piece.seconds - static_cast<double>(piece.frames - frame) / pace_;
    }
    return pieces_.empty() ? 0.0 : pieces_.back().seconds;
  }

 private:
  struct Piece {
    std::size_t frames;  // arrived so far
    double seconds;
  };
  bool by_size_;
  std::vector<Piece> pieces_;
  double pace_ = kRate;
};

// The scale the stage plays: MIDI numbers of C3 .. G6, one key letter each, tuned to A4 at
// 404.25 Hz.
double RuleFrequency(char letter) {
  static constexpr int kSteps[7] = {0, 2, 4, 5, 7, 9, 11};
  const int k = letter - 'A';
  const int midi = 48 + 12 * (k / 7) + kSteps[k % 7];
  return 404.25 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<float> ReadCapture(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> frames(bytes.size() / kFrameBytes);
  std::memcpy(frames.data(), bytes.data(), frames.size() * kFrameBytes);
  return frames;
}

std::vector<Press> ReadPresses(const char* path) {
  std::vector<Press> presses;
  std::ifstream in(path);
  std::string letter;
  double before = 0, after = 0;
  while (in >> letter >> before >> after) presses.push_back({letter.at(0), before, after});
  return presses;
}

// Keeps the notes the stage's sound was made with, and which note each start asked for.
struct StartRecorder final : velmora::sound::NoteOutput {
  std::vector<std::vector<int16_t>> notes;
  std::vector<std::size_t> started;
  explicit StartRecorder(std::span<const std::vector<int16_t>> n) : notes(n.begin(), n.end()) {}
  void Start(std::size_t note, uint64_t) override { started.push_back(note); }
  uint64_t starts_taken() const override { return started.size(); }
};

// The note each key letter A..Z starts, at the capture's rate and on its scale; empty when
// the stored movie does not play.
std::vector<std::vector<float>> KeyNotes() {
  StartRecorder* recorder = nullptr;
  velmora::assembly::StageSettings settings;
  settings.sound_log = [](const std::string& line) {
    std::fprintf(stderr, "stage: %s\n", line.c_str());
  };
  settings.make_output = [&](std::span<const std::vector<int16_t>> notes) {
    auto made = std::make_unique<StartRecorder>(notes);
    recorder = made.get();
    return made;
  };
  velmora::assembly::StageAssembly stage(std::move(settings));
  velmora::player::Player& player = stage.player();
  if (!stage.OpenStoredMovie()) return {};
  player.SetViewport(550, 400);
  player.SetFocus(true);
  player.StepFrame();
  player.StepFrame();
  if (recorder == nullptr) return {};
  std::vector<std::size_t> note_of_key;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    player.KeyDown(letter);
    player.KeyUp(letter);
    if (recorder->started.size() != note_of_key.size() + 1) return {};
    note_of_key.push_back(recorder->started.back());
  }
  std::vector<std::vector<float>> keys;
  for (const std::size_t note : note_of_key) {
    const std::vector<int16_t>& samples = recorder->notes[note];
    // The note and the filter's ringing after it.
    keys.push_back(velmora::test::StreamedNote(
        velmora::test::Levels(samples), kRate,
        velmora::test::ResampledLength(samples.size() + velmora::sound::StreamResampler::kTaps,
                                       kRate)));
  }
  return keys;
}

// Sums of products are taken in double: a whole note is 130,000 samples.
double Times(float a, float b) { return double{a} * double{b}; }

std::size_t FirstHeard(std::span<const float> samples, std::size_t from,
                       float level = kHeardLevel) {
  for (std::size_t i = from; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) >= level) return i;
  }
  return samples.size();
}

// The level a new note must reach in what is left of the capture at `from`: -40 dB, or
// well above what the notes before left there (where the limiter turned a few of them down,
// taking them out at one gain leaves some of each).
float HeardLevelAt(std::span<const float> left, std::size_t from) {
  const std::size_t begin = from - std::min<std::size_t>(from, kRate / 50);
  float loudest = 0.0F;
  for (std::size_t i = begin; i < std::min(from, left.size()); ++i)
    loudest = std::max(loudest, std::fabs(left[i]));
  return std::max(kHeardLevel, 2.0F * loudest);
}

struct Match {
  std::size_t start = 0;  // capture frame of the note's first sample
  double correlation = -1;
};

struct Span {
  std::size_t from = 0, to = 0;
};

// Where a note is matched: from 10 ms before it is heard to 150 ms after, which ends before
// the next press of the test can be heard.
Span AttackOf(std::span<const float> note) {
  const std::size_t heard = FirstHeard(note, 0);
  return {heard - std::min<std::size_t>(heard, kRate / 100),
          std::min(note.size(), heard + kRate * 15 / 100)};
}

// The best place for `note` to start near `guess`, judged over its attack; the capture must
// hold all of that span.
Match BestMatch(std::span<const float> capture, std::span<const float> note, std::size_t guess) {
  const auto [from, to] = AttackOf(note);
  double note_energy = 0;
  for (std::size_t i = from; i < to; ++i) note_energy += Times(note[i], note[i]);
  Match best;
  const std::size_t reach = kRate / 100;
  for (std::size_t start = guess - std::min(guess, reach); start <= guess + reach; ++start) {
    if (start + to > capture.size()) break;
    double dot = 0, energy = 0;
    for (std::size_t i = from; i < to; ++i) {
      const double c = capture[start + i];
      dot += c * double{note[i]};
      energy += c * c;
    }
    const double correlation = energy > 0 ? dot / std::sqrt(energy * note_energy) : 0;
    if (correlation > best.correlation) best = {start, correlation};
  }
  return best;
}

// `note` delayed by `shift` frames (-1 .. 1), from a Blackman-windowed sinc of 32 taps.
std::vector<float> Shifted(std::span<const float> note, double shift) {
  constexpr int kHalf = 16;
  constexpr double kPi = 3.14159265358979323846;
  double weights[2 * kHalf];
  for (int t = 0; t < 2 * kHalf; ++t) {
    // Tap t reads note[i - kHalf + 1 + t], which lies x frames from the point i - shift.
    const double x = static_cast<double>(t - kHalf + 1) + shift;
    const double sinc = x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    const double w = (x + kHalf) / (2.0 * kHalf);  // 0 .. 1 across the window
    const double blackman = 0.42 - 0.5 * std::cos(2 * kPi * w) + 0.08 * std::cos(4 * kPi * w);
    weights[t] = sinc * blackman;
  }
  std::vector<float> out(note.size());
  const auto n = static_cast<std::ptrdiff_t>(note.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    double sum = 0;
    for (int t = 0; t < 2 * kHalf; ++t) {
      const std::ptrdiff_t j = i - kHalf + 1 + t;
      if (j >= 0 && j < n) sum += weights[t] * double{note[static_cast<std::size_t>(j)]};
    }
    out[static_cast<std::size_t>(i)] = static_cast<float>(sum);
  }
  return out;
}

// The fraction of a frame by which `note`, starting at capture frame `start`, fits the
// capture best over its attack: a golden-section search of the correlation.
double BestShift(std::span<const float> capture, std::span<const float> note, std::size_t start) {
  const auto [from, to] = AttackOf(note);
  const std::span<const float> attack_note = note.first(std::min(note.size(), to + 32));
  // from and to are captured by copy: clang 14 (which the style check runs) cannot capture
  // structured bindings.
  const auto correlation = [&, from = from, to = to](double shift) {
    const std::vector<float> moved = Shifted(attack_note, shift);
    double dot = 0, e0 = 0, e1 = 0;
    for (std::size_t i = from; i < to && start + i < capture.size(); ++i) {
      dot += Times(capture[start + i], moved[i]);
      e0 += Times(capture[start + i], capture[start + i]);
      e1 += Times(moved[i], moved[i]);
    }
    return e0 > 0 && e1 > 0 ? dot / std::sqrt(e0 * e1) : 0.0;
  };
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double lo = -1, hi = 1;
  double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
  double ca = correlation(a), cb = correlation(b);
  for (int step = 0; step < 24; ++step) {
    if (ca > cb) {
      hi = b, b = a, cb = ca, a = hi - ratio * (hi - lo), ca = correlation(a);
    } else {
      lo = a, a = b, ca = cb, b = lo + ratio * (hi - lo), cb = correlation(b);
    }
  }
  return (lo + hi) / 2;
}

// The fundamental of the sound in `span`, looked for within three semitones of `around`:
// the autocorrelation's peak near one period, refined at the multiple of it nearest 10 ms.
double Fundamental(std::span<const float> span, double around) {
  const auto autocorrelation = [&](std::size_t lag) {
    double dot = 0, e0 = 0, e1 = 0;
    for (std::size_t i = 0; i + lag < span.size(); ++i) {
      dot += Times(span[i], span[i + lag]);
      e0 += Times(span[i], span[i]);
      e1 += Times(span[i + lag], span[i + lag]);
    }
    return e0 > 0 && e1 > 0 ? dot / std::sqrt(e0 * e1) : 0.0;
  };
  const auto peak_between = [&](std::size_t lo, std::size_t hi) {
    std::size_t best = lo;
    double best_value = -2;
    for (std::size_t lag = lo; lag <= hi; ++lag) {
      const double value = autocorrelation(lag);
      if (value > best_value) best = lag, best_value = value;
    }
    // A parabola through the peak and its neighbours places it between samples.
    const double a = autocorrelation(best - 1), b = best_value, c = autocorrelation(best + 1);
    const double denominator = a - 2 * b + c;
    return static_cast<double>(best) + (denominator != 0 ? 0.5 * (a - c) / denominator : 0.0);
  };
  const double period = kRate / around;
  const double one = peak_between(static_cast<std::size_t>(period / std::pow(2.0, 3 / 12.0)),
                                  static_cast<std::size_t>(period * std::pow(2.0, 3 / 12.0)));
  const double multiple = std::max(1.0, std::round(kRate / 100.0 / one));
  const auto centre = static_cast<std::size_t>(std::lround(one * multiple));
  const double many = peak_between(centre - 2, centre + 2);
  return kRate * multiple / many;
}

}  // namespace

int main(int argc, char** argv) {
  const bool heard_only = argc > 1 && std::string(argv[1]) == "--heard-only";
  if (heard_only) --argc, ++argv;
  if (argc != 4) {
    std::fprintf(stderr, "usage: note_capture_check [--heard-only] CAPTURE CLOCK PRESSES\n");
    return 2;
  }
  std::vector<float> capture = ReadCapture(argv[1]);
  const std::vector<float> original = capture;
  const StreamClock clock(argv[2]);
  const std::vector<Press> presses = ReadPresses(argv[3]);
  const std::vector<std::vector<float>> keys = KeyNotes();
  if (keys.size() != 26) {
    std::fprintf(stderr, "FAIL: the stored movie's keys did not each start one note\n");
    return 1;
  }
  if (presses.empty()) {
    std::fprintf(stderr, "FAIL: no presses given\n");
    return 1;
  }
  if (clock.empty()) {
    std::fprintf(stderr, "FAIL: the stream's clock log is empty\n");
    return 1;
  }
  std::printf("capture: %.2f s at %d Hz, made at %.0f frames a second; %zu presses\n",
              static_cast<double>(capture.size()) / kRate, kRate, clock.pace(), presses.size());
  std::printf("%-3s %8s %9s %9s %9s %9s %11s %7s\n", "key", "press_s", "heard_ms", "stream_ms",
              "send_ms", "own_corr", "other_corr", "gain");
  std::vector<double> heard_after;
  std::vector<double> heard_in_stream;
  struct Heard {
    char letter;
    std::size_t onset, start;
    double gain;
    std::vector<float> placed;  // the note as taken out of the capture
  };
  std::vector<Heard> heard;
  int failures = 0;
  const auto fail = [&](char letter, const std::string& what) {
    std::fprintf(stderr, "FAIL: %c: %s\n", letter, what.c_str());
    ++failures;
  };
  // What a gap in a real-time capture spoils: told, not judged.
  const auto fail_unless_heard_only = [&](char letter, const std::string& what) {
    if (heard_only) {
      std::printf("(not judged) %c: %s\n", letter, what.c_str());
    } else {
      fail(letter, what);
    }
  };
  for (const Press& press : presses) {
    if (press.letter < 'A' || press.letter > 'Z') {
      fail(press.letter, "not a key letter");
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(press.letter - 'A');
    const std::vector<float>& note = keys[k];
    // Notes pressed before have been taken out: the first loud sample after the press is
    // this note's onset.
    const std::size_t from = clock.SearchFrom(press);
    if (heard_only) {
      // The note's attack where it fits the capture best, the notes before it still ringing
      // there, from 10 ms before the press to 60 ms after; told apart from its neighbours
      // and octaves, as below.
      const std::size_t lead = FirstHeard(note, 0);
      const auto fit = [&](const std::vector<float>& candidate) {
        Match best;
        for (std::size_t at = from; at <= from + kRate * 7 / 100; at += kRate / 50) {
          const std::size_t guess = at - std::min(at, FirstHeard(candidate, 0) + kRate / 50);
          const Match m = BestMatch(original, candidate, guess);
          if (m.correlation > best.correlation) best = m;
        }
        return best;
      };
      const Match own = fit(note);
      double other = -1;
      for (const int step : {-7, -2, -1, 1, 2, 7}) {
        const int j = static_cast<int>(k) + step;
        if (j >= 0 && j < 26)
          other = std::max(other, fit(keys[static_cast<std::size_t>(j)]).correlation);
      }
      const double delay = clock.HeardAfter(press, own.start + lead);  // the server keeps real time
      std::printf("%-3c heard %.1f ms after its press, fit %.3f (others at most %.3f)\n",
                  press.letter, 1000 * delay, own.correlation, other);
      heard_after.push_back(delay);
      // An octave's note still ringing from the press before lowers the fit of the next
      // (H after A fits 0.70 to 0.72 run after run): a floor of 0.6, and the note's own fit
      // above every neighbour's, tell it from a wrong or missing note.
      if (own.correlation < 0.6 || other >= own.correlation) {
        fail(press.letter, "its own note is not heard after its press");
      } else if (delay > kHeardWithin || delay < -0.01) {
        fail(press.letter, "heard " + std::to_string(1000 * delay) + " ms after its press");
      }
      continue;
    }
    const std::size_t onset = FirstHeard(capture, from, HeardLevelAt(capture, from));
    if (onset == capture.size()) {
      fail(press.letter, "never heard after its press");
      continue;
    }
    const double delay = clock.HeardAfter(press, onset);
    const double stream_delay = clock.HeardAfterInStream(press, onset);
    heard_after.push_back(delay);
    heard_in_stream.push_back(stream_delay);
    if (stream_delay > kHeardWithin) {
      fail(press.letter, "heard " + std::to_string(1000 * delay) +
                             " ms after its press, not within " +
                             std::to_string(1000 * kHeardWithin) + " ms");
    }
    const std::size_t guess = onset - std::min(onset, FirstHeard(note, 0));
    const Match own = BestMatch(capture, note, guess);
    const std::vector<float> placed = Shifted(note, BestShift(capture, note, own.start));
    // The other keys that could be mistaken for this one: its neighbours and its octaves.
    double other = -1;
    char other_letter = '?';
    for (const int step : {-7, -2, -1, 1, 2, 7}) {
      const int j = static_cast<int>(k) + step;
      if (j < 0 || j >= 26) continue;
      const std::vector<float>& candidate = keys[static_cast<std::size_t>(j)];
      const std::size_t at = onset - std::min(onset, FirstHeard(candidate, 0));
      const Match m = BestMatch(capture, candidate, at);
      if (m.correlation > other) other = m.correlation, other_letter = static_cast<char>('A' + j);
    }
    // The note's level as played: the least-squares gain of its template over its attack,
    // before the next press can sound.
    const std::size_t length = std::min(placed.size(), capture.size() - own.start);
    const Span attack = AttackOf(placed);
    double dot = 0, energy = 0;
    for (std::size_t i = attack.from; i < std::min(attack.to, length); ++i) {
      dot += Times(capture[own.start + i], placed[i]);
      energy += Times(placed[i], placed[i]);
    }
    const double gain = energy > 0 ? dot / energy : 0;
    std::printf("%-3c %8.3f %9.1f %9.1f %9.1f %9.3f %7.3f (%c) %7.3f\n", press.letter,
                clock.Seconds(press.before) - clock.Seconds(presses.front().before), 1000 * delay,
                1000 * stream_delay,
                1000 * (clock.Seconds(press.after) - clock.Seconds(press.before)), own.correlation,
                other, other_letter, gain);
    if (own.correlation < 0.95) {
      fail_unless_heard_only(press.letter, "does not sound like its own note");
    }
    if (other > own.correlation - 0.15) {
      fail_unless_heard_only(press.letter,
                             std::string("sounds too much like the note of ") + other_letter);
    }
    if (gain < 0.8 || gain > 1.2) {
      fail_unless_heard_only(press.letter, "not at the note's stored level");
    }
    for (std::size_t i = 0; i < length; ++i) {
      capture[own.start + i] -= static_cast<float>(gain) * placed[i];
    }
    heard.push_back({press.letter, onset, own.start, gain, placed});
  }
  for (auto [figures, clock_name] :
       {std::pair{heard_after, "wall clock"}, std::pair{heard_in_stream, "stream"}}) {
    if (figures.empty()) continue;
    std::sort(figures.begin(), figures.end());
    std::printf(
        "press to heard (-40 dB), %s: median %.1f ms, fastest %.1f ms, slowest %.1f ms over %zu presses\n",
        clock_name, 1000 * figures[figures.size() / 2], 1000 * figures.front(),
        1000 * figures.back(), figures.size());
  }
  // The pitch of each note as it sounds in the capture with every other note taken out, over
  // a fifth of a second from 50 ms after its onset.
  for (const Heard& h : heard) {
    const std::vector<float>& note = h.placed;
    const std::size_t from = h.onset + kRate / 20;
    const std::size_t to = std::min(capture.size(), from + kRate / 5);
    if (to <= from || to - h.start > note.size()) continue;
    std::vector<float> alone(capture.begin() + static_cast<std::ptrdiff_t>(from),
                             capture.begin() + static_cast<std::ptrdiff_t>(to));
    for (std::size_t i = 0; i < alone.size(); ++i) {
      alone[i] += static_cast<float>(h.gain) * note[from - h.start + i];
    }
    const double rule = RuleFrequency(h.letter);
    const double f0 = Fundamental(alone, rule);
    const double cents = 1200 * std::log2(f0 / rule);
    std::printf("%c: fundamental %.1f Hz, %+.1f cents from the scale's %.2f Hz\n", h.letter, f0,
                cents, rule);
    // The stored notes lie within 12 cents of the scale; a neighbour is 100 or more away.
    if (std::fabs(cents) > 30) fail(h.letter, "not at the key's pitch");
  }
  // Whatever is left is sound no press accounts for: a second note of a held key, a note of
  // a key that was not pressed, a note cut short or played at the wrong place. Where the
  // notes together pass the limiter's threshold it turns the whole mix down for a while, so
  // each 10 ms window is compared with the sum of the heard notes at the one gain that fits
  // it best, never above one. Where the limiter is at work its gain moves within a window
  // (down within half a millisecond), so one gain cannot take the notes out exactly: those
  // windows are not judged for what is left. A stray note still shows, as it rings on for
  // seconds, far longer than the limiter holds a chord down.
  std::vector<float> expected(original.size(), 0.0F);
  for (const Heard& h : heard) {
    for (std::size_t i = 0; i < h.placed.size() && h.start + i < expected.size(); ++i) {
      expected[h.start + i] += h.placed[i];
    }
  }
  const std::size_t window = kRate / 100;
  double loudest = 0, lowest_gain = 1;
  std::size_t loudest_at = 0, lowest_gain_at = 0;
  for (std::size_t at = 0; at + window <= original.size(); at += window) {
    double dot = 0, expected_energy = 0;
    for (std::size_t i = at; i < at + window; ++i) {
      dot += Times(original[i], expected[i]);
      expected_energy += Times(expected[i], expected[i]);
    }
    // Only where the notes are heard does the mix's level against them tell anything: the
    // last milliseconds of a note's tail may or may not have been made before the audio
    // thread went to sleep.
    const bool heard_here = std::sqrt(expected_energy / static_cast<double>(window)) >=
                            double{kHeardLevel};
    const double gain = heard_here ? std::clamp(dot / expected_energy, 0.0, 1.0) : 1.0;
    if (gain < lowest_gain) lowest_gain = gain, lowest_gain_at = at;
    if (gain < kLimitedGain) continue;
    double energy = 0;
    for (std::size_t i = at; i < at + window; ++i) {
      const double left = double{original[i]} - gain * double{expected[i]};
      energy += left * left;
    }
    const double rms = std::sqrt(energy / static_cast<double>(window));
    if (rms > loudest) loudest = rms, loudest_at = at;
  }
  std::printf(
      "left over: %.1f dB at %.2f s; the mix at its quietest %.2f dB of the notes' sum, at %.2f s\n",
      20 * std::log10(std::max(loudest, 1e-9)), static_cast<double>(loudest_at) / kRate,
      20 * std::log10(std::max(lowest_gain, 1e-9)), static_cast<double>(lowest_gain_at) / kRate);
  if (loudest > kResidualLimit && !heard_only) {
    std::fprintf(stderr, "FAIL: sound that no press accounts for, %.1f dB at %.2f s\n",
                 20 * std::log10(loudest), static_cast<double>(loudest_at) / kRate);
    ++failures;
  }
  // The limiter takes a few notes down by a decibel or two; far quieter is a note lost.
  if (lowest_gain < kLowestMixGain && !heard_only) {
    std::fprintf(stderr,
                 "FAIL: the mix is far quieter than its notes at %.2f s: a note cut short?\n",
                 static_cast<double>(lowest_gain_at) / kRate);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
