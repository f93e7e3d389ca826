// Checks the sound the program wrote through SDL's disk audio driver against the key
// presses a test sent: every press is heard as its key's own note, about a quarter of a
// second after the press, at the key's pitch, and nothing else sounds.
//
// Usage: note_capture_check CAPTURE PRESSES
//   CAPTURE  the driver's file: mono 32-bit float frames at the rate the program asks for
//   PRESSES  one line per press that must sound: LETTER BEFORE AFTER, where BEFORE and
//            AFTER are the capture file's size in bytes just before and just after the
//            press was sent (the file's growth is the test's clock: the driver does not
//            keep real time)
//
// Each note's template comes from the stored movie itself: the stage is played headless,
// every key pressed once, and the note it starts is resampled to the capture's rate as the
// program's own sound bank does it. Notes are found in press order, each by correlation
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

#include "stage/movie/stored_movie.h"
#include "stage/player/movie_sound.h"
#include "stage/player/player.h"
#include "stage/player/sound/audio_device.h"
#include "stage/player/sound/soft_clip.h"
#include "stage/player/sound/sound_bank.h"

namespace {

using velmora::sound::AudioDevice;

// The program asks for mono float frames at the preferred rate, and the disk driver grants
// what is asked.
constexpr int kRate = AudioDevice::kPreferredRate;
constexpr std::size_t kFrameBytes = sizeof(float);

// A note counts as heard from its first sample at -40 dB of full scale.
constexpr float kHeardLevel = 0.01F;
// Heard between 0.20 and 0.27 s after the note starts (its silent lead-in and attack), and
// the start follows the press: at once, or as late as a loaded machine delivers the event.
constexpr double kEarliestDelay = 0.20;
constexpr double kLatestDelay = 0.27;
constexpr double kDeliverySlack = 0.15;
// The driver writes through a stdio buffer, so the file's size lags what was mixed by up
// to one buffer.
constexpr std::size_t kWriteBufferFrames = 8192 / kFrameBytes;
// Sound left once every pressed note is taken out: 10 ms windows must stay below -30 dB,
// far under the quietest stored note's loudest block (-17 dB).
constexpr double kResidualLimit = 0.0316;

struct Press {
  char letter = 0;
  std::size_t before = 0;  // frames
  std::size_t after = 0;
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
  std::size_t before = 0, after = 0;
  while (in >> letter >> before >> after) {
    presses.push_back({letter.at(0), before / kFrameBytes, after / kFrameBytes});
  }
  return presses;
}

// Keeps the notes the stage's sound was made with, and which note each start asked for.
struct StartRecorder final : velmora::player::NoteOutput {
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
  velmora::player::MovieSound sound(
      [](const std::string& line) { std::fprintf(stderr, "stage: %s\n", line.c_str()); },
      [&](std::span<const std::vector<int16_t>> notes) {
        auto made = std::make_unique<StartRecorder>(notes);
        recorder = made.get();
        return made;
      });
  velmora::player::PlayerHost host;
  host.sound = &sound;
  velmora::player::Player player(host);
  const auto stored = velmora::movie::StoredStageMovie();
  if (!player.OpenBytes({stored.begin(), stored.end()})) return {};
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
  const velmora::sound::SoundBank bank(recorder->notes, kRate);
  std::vector<std::vector<float>> keys;
  for (const std::size_t note : note_of_key) {
    const auto samples = bank.note(note);
    std::vector<float>& key = keys.emplace_back(samples.size());
    std::transform(samples.begin(), samples.end(), key.begin(),
                   [](int16_t s) { return static_cast<float>(s) * velmora::sound::kSampleScale; });
  }
  return keys;
}

// Sums of products are taken in double: a whole note is 130,000 samples.
double Times(float a, float b) { return double{a} * double{b}; }

std::size_t FirstHeard(std::span<const float> samples, std::size_t from) {
  for (std::size_t i = from; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) >= kHeardLevel) return i;
  }
  return samples.size();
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
// The capture frame where `note` is heard (its first sample at -40 dB) if it starts where its
// attack fits the capture best, searched over onsets from frame `press` to `latest`:
// coarsely in steps of a quarter of a millisecond, then exactly around the best step.
// capture.size() when the note does not fit there at all.
std::size_t OnsetAfter(std::span<const float> capture, std::span<const float> note,
                       std::size_t press, std::size_t latest) {
  const std::size_t lead = FirstHeard(note, 0);
  const auto [from, to] = AttackOf(note);
  const std::size_t first = press - std::min(press, lead);
  const std::size_t last = latest - std::min(latest, lead);
  constexpr std::size_t kStep = kRate / 4000;
  double best = 0;
  std::size_t best_start = capture.size();
  for (std::size_t start = first; start <= last && start + to <= capture.size(); start += kStep) {
    double dot = 0, energy = 0;
    for (std::size_t i = from; i < to; ++i) {
      dot += Times(capture[start + i], note[i]);
      energy += Times(capture[start + i], capture[start + i]);
    }
    const double fit = energy > 0 ? dot / std::sqrt(energy) : 0;
    if (fit > best) best = fit, best_start = start;
  }
  if (best_start == capture.size()) return capture.size();
  return BestMatch(capture, note, best_start).start + lead;
}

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
  const auto correlation = [&](double shift) {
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: note_capture_check CAPTURE PRESSES\n");
    return 2;
  }
  std::vector<float> capture = ReadCapture(argv[1]);
  const std::vector<float> as_captured = capture;
  const std::vector<Press> presses = ReadPresses(argv[2]);
  const std::vector<std::vector<float>> keys = KeyNotes();
  if (keys.size() != 26) {
    std::fprintf(stderr, "FAIL: the stored movie's keys did not each start one note\n");
    return 1;
  }
  if (presses.empty()) {
    std::fprintf(stderr, "FAIL: no presses given\n");
    return 1;
  }
  std::printf("capture: %.2f s at %d Hz, %zu presses\n",
              static_cast<double>(capture.size()) / kRate, kRate, presses.size());
  std::printf("%-3s %8s %8s %8s %9s %11s %7s\n", "key", "press_s", "delay_s", "start_s",
              "own_corr", "other_corr", "gain");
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
  for (std::size_t p = 0; p < presses.size(); ++p) {
    const Press& press = presses[p];
    if (press.letter < 'A' || press.letter > 'Z') {
      fail(press.letter, "not a key letter");
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(press.letter - 'A');
    const std::vector<float>& note = keys[k];
    const double latest = static_cast<double>(press.after + kWriteBufferFrames - press.before) / kRate +
                          kLatestDelay + kDeliverySlack;
    // The note's onset: where its template fits best, anywhere its onset may lie after the
    // press. (The first loud sample after the press would do if the notes pressed before
    // were taken out exactly; but where several overlap, the mix is softly clipped and what
    // is left of them can pass -40 dB, and the note would then be looked for at its press.)
    // No later than the next press of the same key can be heard: that one is its own.
    std::size_t latest_onset = press.before + static_cast<std::size_t>(latest * kRate);
    for (std::size_t q = p + 1; q < presses.size(); ++q) {
      if (presses[q].letter != press.letter) continue;
      latest_onset = std::min(latest_onset,
                              presses[q].before + static_cast<std::size_t>(kEarliestDelay * kRate) - 1);
      break;
    }
    const std::size_t onset = OnsetAfter(capture, note, press.before, latest_onset);
    if (onset >= capture.size()) {
      fail(press.letter, "never heard after its press");
      continue;
    }
    const double delay = static_cast<double>(onset - press.before) / kRate;
    if (delay < kEarliestDelay || delay > latest) {
      fail(press.letter, "heard " + std::to_string(delay) + " s after its press, not within " +
                             std::to_string(kEarliestDelay) + " .. " + std::to_string(latest));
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
    std::printf("%-3c %8.3f %8.3f %8.3f %9.3f %7.3f (%c) %7.3f\n", press.letter,
                static_cast<double>(press.before) / kRate, delay,
                (static_cast<double>(own.start) - static_cast<double>(press.before)) / kRate,
                own.correlation, other, other_letter, gain);
    if (own.correlation < 0.95) fail(press.letter, "does not sound like its own note");
    if (other > own.correlation - 0.15) {
      fail(press.letter, std::string("sounds too much like the note of ") + other_letter);
    }
    if (gain < 0.8 || gain > 1.2) fail(press.letter, "not at the note's stored level");
    for (std::size_t i = 0; i < length; ++i) {
      capture[own.start + i] -= static_cast<float>(gain) * placed[i];
    }
    heard.push_back({press.letter, onset, own.start, gain, placed});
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
  // a key that was not pressed, a note cut short or played at the wrong place. Where notes
  // added up past the soft clip's knee, the mix was bent and cannot be taken apart exactly:
  // what is left there is no sound of its own.
  const std::size_t window = kRate / 100;
  double loudest = 0;
  std::size_t loudest_at = 0;
  for (std::size_t at = 0; at + window <= capture.size(); at += window) {
    const auto block = std::span(as_captured).subspan(at, window);
    if (std::any_of(block.begin(), block.end(),
                    [](float s) { return std::fabs(s) > velmora::sound::kSoftClipKnee; })) {
      continue;
    }
    double energy = 0;
    for (std::size_t i = at; i < at + window; ++i) energy += Times(capture[i], capture[i]);
    const double rms = std::sqrt(energy / static_cast<double>(window));
    if (rms > loudest) loudest = rms, loudest_at = at;
  }
  std::printf("left over: %.1f dB at %.2f s\n", 20 * std::log10(std::max(loudest, 1e-9)),
              static_cast<double>(loudest_at) / kRate);
  if (loudest > kResidualLimit) {
    std::fprintf(stderr, "FAIL: sound that no press accounts for, %.1f dB at %.2f s\n",
                 20 * std::log10(loudest), static_cast<double>(loudest_at) / kRate);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
