// make-notes: renders the stage's 26 piano notes from a sampled grand piano and
// writes them as MP3 streams of 58 frames of 104 bytes each.
//
// For each key: render the note with fluidsynth (per-key tuning, no effects), bring
// it to 11,025 Hz mono, shape its attack, level and decay, encode it with LAME and
// repack LAME's frames to the fixed frame size. Pitch is measured on the decoded
// note and corrected in further renders; the envelope is iterated on the decoded
// note until every target of the key holds.

#include "stage/sound/note_decoder.h"
#include "tools/make-notes/mp3_frames.h"
#include "tools/make-notes/note_metrics.h"
#include "tools/make-notes/note_table.h"

#include <fluidsynth.h>
#include <lame/lame.h>
#include <soxr.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velmora::notes {
namespace {

constexpr int kRenderRate = 44100;
using sound::kNoteRate;
constexpr int kVelocity = 100;
constexpr std::size_t kPlayedOffset = 528;    // encoder input samples before the played part
constexpr std::size_t kEncoderInput = 32256;  // gives exactly 58 frames
constexpr std::size_t kPlayed = velmora::sound::kNotePlayedSamples;
constexpr int kUnplayedLimit = 100;  // the decoded samples after the played part stay near silence

// The end of every note fades out smoothly, so its last samples are near zero; the
// fade runs on past the played part into the unplayed tail.
constexpr double kEndFadeFrom = 28500.0;
constexpr double kEndFadeTo = 30800.0;
// The decay gain: ln(gain) rises by `early` per second from kDecayFrom on, turning
// smoothly to `late` per second between kTurnFrom and kTurnTo.
constexpr double kDecayFrom = 0.35;
constexpr double kTurnFrom = 1.3;
constexpr double kTurnTo = 1.9;

using Samples = std::vector<float>;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make-notes: %s\n", message.c_str());
  std::exit(1);
}

// ---------------------------------------------------------------- rendering

class Piano {
 public:
  explicit Piano(const std::string& soundfont) {
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", kRenderRate);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    fluid_settings_setnum(settings_, "synth.gain", 1.0);
    fluid_settings_setint(settings_, "synth.audio-channels", 1);
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) fail("cannot start fluidsynth");
    if (fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED)
      fail("cannot load the soundfont " + soundfont);
    fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_HIGHEST);
    fluid_synth_program_select(synth_, 0, 1, 0, 0);
  }
  ~Piano() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  Piano(const Piano&) = delete;
  Piano& operator=(const Piano&) = delete;

  // One held note of `seconds`, mono, detuned to 100·n − 147 + correction cents.
  Samples render(int midi, double correction_cents, double seconds) {
    std::array<double, 128> pitch{};
    for (std::size_t k = 0; k < pitch.size(); ++k) pitch[k] = 100.0 * static_cast<double>(k);
    pitch[static_cast<std::size_t>(midi)] = 100.0 * midi - 147.0 + correction_cents;
    if (fluid_synth_activate_key_tuning(synth_, 0, 0, "stage", pitch.data(), 1) != FLUID_OK ||
        fluid_synth_activate_tuning(synth_, 0, 0, 0, 1) != FLUID_OK)
      fail("cannot set the key tuning");
    fluid_synth_noteon(synth_, 0, midi, kVelocity);
    const auto frames = static_cast<std::size_t>(seconds * kRenderRate);
    Samples left(frames), right(frames);
    std::size_t done = 0;
    while (done < frames) {
      const int block = static_cast<int>(std::min<std::size_t>(1024, frames - done));
      fluid_synth_write_float(synth_, block, left.data() + done, 0, 1, right.data() + done, 0, 1);
      done += static_cast<std::size_t>(block);
    }
    fluid_synth_all_sounds_off(synth_, 0);
    // Flush so that nothing of this note leaks into the next render.
    Samples scratch(4096);
    fluid_synth_write_float(synth_, 4096, scratch.data(), 0, 1, scratch.data(), 0, 1);
    Samples mono(frames);
    for (std::size_t i = 0; i < frames; ++i) mono[i] = 0.5F * (left[i] + right[i]);
    return mono;
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

Samples resample(const Samples& in) {
  Samples out(in.size() * kNoteRate / kRenderRate + 16);
  std::size_t done = 0;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_error_t error = soxr_oneshot(kRenderRate, kNoteRate, 1, in.data(), in.size(), nullptr,
                                          out.data(), out.size(), &done, &io, &quality, nullptr);
  if (error != nullptr) fail(std::string("resampling failed: ") + error);
  out.resize(done);
  return out;
}

// ---------------------------------------------------------------- shaping

struct Envelope {
  int onset = 0;  // played sample where the rendered onset goes; before 0 it is in the seek samples
  double fade_in = 8;  // raised-cosine fade-in length, samples
  double gain = 1.0;
  double early = 0.0;  // decay gain slopes, per second (see kDecayFrom)
  double late = 0.0;
};

double raised_cosine(double x) {  // 0 at x <= 0, 1 at x >= 1
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// ln of the decay gain at `t` seconds: the integral of a slope that is `early` up to
// kTurnFrom, `late` from kTurnTo, and blends linearly in between.
double decay_log_gain(const Envelope& e, double t) {
  if (t <= kDecayFrom) return 0.0;
  const double early_span = std::min(t, kTurnFrom) - kDecayFrom;
  double sum = e.early * early_span;
  if (t > kTurnFrom) {
    const double width = kTurnTo - kTurnFrom;
    const double x = std::min(t, kTurnTo) - kTurnFrom;
    sum += e.early * x + (e.late - e.early) * x * x / (2.0 * width);
  }
  if (t > kTurnTo) sum += e.late * (t - kTurnTo);
  return sum;
}

// The encoder's input: silence, then the note from its onset under the envelope. The
// silence before the played part takes LAME's pre-echo, so the played part starts clean.
std::vector<std::int16_t> shape(const Samples& source, std::size_t source_onset,
                                const Envelope& e) {
  std::vector<std::int16_t> input(kEncoderInput, 0);
  const auto first = static_cast<std::ptrdiff_t>(kPlayedOffset) + e.onset;
  if (first < 0) fail("the onset lies before the encoder's input");
  for (auto i = static_cast<std::size_t>(first); i < kEncoderInput; ++i) {
    const std::size_t s = source_onset + (i - static_cast<std::size_t>(first));
    if (s >= source.size()) break;
    const double since = static_cast<double>(i - static_cast<std::size_t>(first));
    const double p = static_cast<double>(i) - static_cast<double>(kPlayedOffset);  // played sample
    const double seconds = std::max(0.0, p) / kNoteRate;
    double g = e.gain;
    if (e.fade_in > 0) g *= raised_cosine((since + 1.0) / e.fade_in);
    g *= std::exp(decay_log_gain(e, seconds));
    g *= 1.0 - raised_cosine((p - kEndFadeFrom) / (kEndFadeTo - kEndFadeFrom));
    const double v = std::clamp(32768.0 * g * static_cast<double>(source[s]), -32768.0, 32767.0);
    input[i] = static_cast<std::int16_t>(std::lround(v));
  }
  return input;
}

// Where the rendered note starts: its first sample above a thousandth of its peak.
std::size_t find_onset(const Samples& source) {
  float peak = 0;
  for (float v : source) peak = std::max(peak, std::abs(v));
  for (std::size_t i = 0; i < source.size(); ++i)
    if (std::abs(source[i]) > 0.001F * peak) return i > 2 ? i - 2 : 0;
  return 0;
}

double peak_of(const Samples& source) {
  float peak = 0;
  for (float v : source) peak = std::max(peak, std::abs(v));
  return static_cast<double>(peak);
}

// ---------------------------------------------------------------- coding

Bytes lame_encode(const std::vector<std::int16_t>& input, bool free_format) {
  lame_global_flags* lame = lame_init();
  if (lame == nullptr) fail("cannot start LAME");
  lame_set_in_samplerate(lame, kNoteRate);
  lame_set_out_samplerate(lame, kNoteRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, free_format ? 15 : 16);
  lame_set_free_format(lame, free_format ? 1 : 0);
  lame_set_bWriteVbrTag(lame, 0);
  lame_set_write_id3tag_automatic(lame, 0);
  lame_set_original(lame, 0);
  lame_set_copyright(lame, 0);
  lame_set_error_protection(lame, 0);
  lame_set_quality(lame, 2);
  if (lame_init_params(lame) < 0) fail("LAME refused the settings");
  Bytes out(input.size() + 8192);
  std::vector<std::int16_t> pcm = input;
  const int coded = lame_encode_buffer(lame, pcm.data(), nullptr, static_cast<int>(pcm.size()),
                                       out.data(), static_cast<int>(out.size()));
  if (coded < 0) fail("LAME failed to encode");
  const int flushed =
      lame_encode_flush(lame, out.data() + coded, static_cast<int>(out.size()) - coded);
  if (flushed < 0) fail("LAME failed to flush");
  lame_close(lame);
  out.resize(static_cast<std::size_t>(coded + flushed));
  return out;
}

bool g_always_free_format = false;  // --free-format: try the fallback coding on every key

// Encodes and repacks, in free format when the standard rate leaves no room; the
// repacked stream must decode to exactly what LAME's own frames decode to.
Bytes encode_note(const std::vector<std::int16_t>& input, bool* used_free_format) {
  for (const bool free_format : {false, true}) {
    if (!free_format && g_always_free_format) continue;
    const Bytes lame = lame_encode(input, free_format);
    const auto frames = SplitFrames(lame, free_format ? 15 : 16);
    if (!frames) fail("cannot parse LAME's frames");
    const auto packed = RepackFrames(*frames);
    if (!packed) continue;
    const auto original = velmora::sound::DecodeNoteStream(lame);
    const auto repacked = velmora::sound::DecodeNoteStream(*packed);
    if (!original.ok() || !repacked.ok() || original.samples != repacked.samples)
      fail("repacking changed the decoded note");
    *used_free_format = free_format;
    return *packed;
  }
  fail("the note does not fit into 104-byte frames");
}

// ---------------------------------------------------------------- per key

struct Made {
  Bytes mp3;
  Envelope envelope;
  NoteMetrics metrics;
  double cents = 0;
  bool free_format = false;
};

// How far the start rules are kept, in samples of the -50 dB point's lead (a tenth of
// a dB of the attack's rise or of the start's step, a fortieth of the peak's lead,
// counting as much); negative when one rule is broken.
double timing_margin(const NoteMetrics& m) {
  return std::min({static_cast<double>(kAudibleBy) - 1.0 - static_cast<double>(m.audible),
                   (static_cast<double>(kPeakBy) - 1.0 - static_cast<double>(m.peak_at)) / 40.0,
                   10.0 * (kAttackRiseAllowedDb - m.attack_rise_db),
                   10.0 * (m.start_step_db - kStartStepDb)});
}
constexpr double kWantedMargin = 15;

Made make(const Samples& source, std::size_t source_onset, const Envelope& e, const NoteTarget& t) {
  Made made;
  made.envelope = e;
  made.mp3 = encode_note(shape(source, source_onset, e), &made.free_format);
  const auto decoded = velmora::sound::DecodeNoteStream(made.mp3);
  made.metrics = MeasureNote(decoded.samples, RuleFrequency(t.midi));
  if (!decoded.ok() || made.metrics.decoded_samples != velmora::sound::kNoteDecodedSamples)
    fail("the made note does not decode to a stored note's length");
  made.cents = CentsBetween(made.metrics.fundamental_hz, RuleFrequency(t.midi));
  return made;
}

// How far the early decay lies outside its range, kept 1.5 dB inside the edges.
double fall_miss(const Made& m, const NoteTarget& t) {
  const DecayFall allowed = DecayFallAllowed(t.letter);
  const double f = m.metrics.fall_db;
  return std::max({0.0, allowed.min_db + 1.5 - f, f - (allowed.max_db - 1.5)});
}

// How far the levels miss the tool's own tolerances, which are tighter than the
// checker's so that a remade note does not sit on an edge (0 when all hold). The peak
// may fall short of its table value but never pass it: the loudest keys stand within
// half a dB of full scale, where the player's output must not bend a note played alone.
double level_miss(const Made& m, const NoteTarget& t) {
  const double over = m.metrics.peak_db - t.peak_db;
  return 100 * (std::max(0.0, over) + std::max(0.0, -over - 0.15)) +
         10 * std::max(0.0, std::abs(m.metrics.tail_db - t.tail_db) - 1.0) +
         std::max(0, m.metrics.end_max - (kEndLimit - 40)) +
         std::max(0, m.metrics.unplayed_max - kUnplayedLimit) + 10 * fall_miss(m, t);
}

double badness(const Made& m, const NoteTarget& t) {
  return level_miss(m, t) + 10 * std::max(0.0, -timing_margin(m.metrics));
}

// Makes the note under each of several envelopes at once: LAME and the decoder keep
// no shared state, so the trials run side by side.
std::vector<Made> make_each(const Samples& source, std::size_t onset,
                            const std::vector<Envelope>& trials, const NoteTarget& t) {
  std::vector<Made> made(trials.size());
  const std::size_t workers = std::max(1U, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (std::size_t w = 0; w < std::min(workers, trials.size()); ++w)
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < trials.size(); i = next++)
        made[i] = make(source, onset, trials[i], t);
    });
  for (auto& thread : pool) thread.join();
  return made;
}

// Picks the best of several trials: fewest misses, then the widest timing margin.
std::size_t pick(const std::vector<Made>& made, const NoteTarget& t) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < made.size(); ++i) {
    const double b = badness(made[i], t);
    const double best_b = badness(made[best], t);
    const double margin = std::min(timing_margin(made[i].metrics), kWantedMargin);
    const double best_margin = std::min(timing_margin(made[best].metrics), kWantedMargin);
    if (b < best_b || (b == best_b && margin > best_margin)) best = i;
  }
  return best;
}

// Level and decay by a few corrective steps on the decoded note.
void fit_levels(const Samples& source, std::size_t onset, Envelope& e, const NoteTarget& t,
                Made& made) {
  for (int round = 0; round < 6 && level_miss(made, t) > 0; ++round) {
    e.gain *= std::pow(10.0, (t.peak_db - made.metrics.peak_db) / 20.0);
    // A note that decays too fast or too slowly early on moves only as far as the
    // range's edge (2 dB inside), keeping as much of the piano's own decay as it can.
    const DecayFall allowed = DecayFallAllowed(t.letter);
    const double fall = made.metrics.fall_db;
    double fall_change = 0.0;
    if (fall < allowed.min_db + 1.5) fall_change = allowed.min_db + 2.0 - fall;
    if (fall > allowed.max_db - 1.5) fall_change = allowed.max_db - 2.0 - fall;
    e.early -= fall_change * std::numbers::ln10 / 20.0;  // the two spans lie 1 s apart
    const double tail_time = (static_cast<double>(kPlayed) - kTailSamples / 2.0) / kNoteRate;
    const double tail_change =
        t.tail_db - made.metrics.tail_db + fall_change;  // what `early` did not give
    e.late += tail_change * std::numbers::ln10 / 20.0 / (tail_time - (kTurnFrom + kTurnTo) / 2.0);
    made = make(source, onset, e, t);
  }
}

// Start timing: scan where the rendered onset goes, a little after the first played
// sample or up to 2.5 ms before it (the quiet first moments of the hammer's strike then
// lie in the seek samples), and the fade-in, for the widest margin on the start rules,
// nearest the first played sample among equals. At this bit rate the coded peak moves
// by up to a dB with any change, so trials whose peak strays are avoided.
void fit_timing(const Samples& source, std::size_t onset, Envelope& e, const NoteTarget& t,
                Made& made) {
  if (timing_margin(made.metrics) >= kWantedMargin) return;
  std::vector<Envelope> trials;
  for (double fade : {0.0, 4.0, 8.0, 16.0, 32.0}) {
    for (int step = 0; step <= 56; ++step) {
      const int at = step % 2 == 0 ? -step / 2 : (step + 1) / 2;  // 0, 1, -1, 2, -2 ..
      if (at > 4) continue;
      Envelope trial = e;
      trial.onset = at;
      trial.fade_in = fade;
      trials.push_back(trial);
    }
  }
  const std::vector<Made> results = make_each(source, onset, trials, t);
  auto score = [&](const Made& m) {
    return std::min(timing_margin(m.metrics), kWantedMargin) -
           20.0 * std::max(0.0, std::abs(m.metrics.peak_db - t.peak_db) - 0.3);
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < results.size(); ++i)
    if (score(results[i]) > score(results[best])) best = i;
  if (score(results[best]) > score(made)) {
    e = trials[best];
    made = results[best];
  }
}

// The last touch: small steps of the gain around the fitted one, since the coded
// peak and the first non-zero sample move unevenly with it.
void polish(const Samples& source, std::size_t onset, Envelope& e, const NoteTarget& t,
            Made& made) {
  std::vector<Envelope> trials{e};
  for (int step = -20; step <= 20; ++step) {
    if (step == 0) continue;
    Envelope trial = e;
    trial.gain *= std::pow(10.0, 0.03 * step / 20.0);
    trials.push_back(trial);
  }
  std::vector<Made> results = make_each(source, onset, trials, t);
  const std::size_t best = pick(results, t);
  e = trials[best];
  made = results[best];
}

Made make_key(Piano& piano, const NoteTarget& t) {
  const double seconds = 3.2;
  double correction = 0;
  Made made;
  Envelope e;
  for (int pass = 0; pass < 4; ++pass) {
    const Samples source = resample(piano.render(t.midi, correction, seconds));
    const std::size_t onset = find_onset(source);
    if (pass == 0) e.gain = std::pow(10.0, t.peak_db / 20.0) / peak_of(source);
    made = make(source, onset, e, t);
    for (int round = 0; round < 3; ++round) {
      fit_levels(source, onset, e, t, made);
      fit_timing(source, onset, e, t, made);
      fit_levels(source, onset, e, t, made);
      polish(source, onset, e, t, made);
      if (badness(made, t) == 0 && timing_margin(made.metrics) >= kWantedMargin) break;
    }
    const double miss = made.cents - t.cents;
    std::fprintf(
        stderr, "  %c pass %d: correction %+.2f, measured %+.2f cents, badness %.2f, margin %.0f\n",
        t.letter, pass, correction, made.cents, badness(made, t), timing_margin(made.metrics));
    if (std::abs(miss) <= 0.5) break;
    correction -= miss;
  }
  return made;
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write " + path.string());
}

// For listening: the played part of every note in `notes`, as raw little-endian
// 16-bit samples at 11,025 Hz, one file per key.
int write_played(const std::filesystem::path& notes, const std::filesystem::path& raw) {
  std::filesystem::create_directories(raw);
  for (const NoteTarget& t : kNoteTargets) {
    const std::string name(1, static_cast<char>(t.letter - 'A' + 'a'));
    std::ifstream in(notes / (name + ".mp3"), std::ios::binary);
    const Bytes mp3{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto played = velmora::sound::DecodeNote(mp3);
    if (!played.ok()) fail(name + ".mp3: " + std::string(ToString(played.error)));
    Bytes out;
    for (const std::int16_t v : played.samples) {
      const auto u = static_cast<std::uint16_t>(v);
      out.push_back(static_cast<std::uint8_t>(u & 0xFFU));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    write_file(raw / (name + ".s16"), out);
  }
  return 0;
}

}  // namespace
}  // namespace velmora::notes

int main(int argc, char** argv) {
  using namespace velmora::notes;
  std::string soundfont;
  std::filesystem::path out_dir;
  std::string only;
  std::filesystem::path played_dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--soundfont") soundfont = argv[i + 1];
    else if (flag == "--out") out_dir = argv[i + 1];
    else if (flag == "--keys") only = argv[i + 1];
    else if (flag == "--played") played_dir = argv[i + 1];
    else if (flag == "--free-format") g_always_free_format = std::string(argv[i + 1]) == "on";
    else fail("unknown option " + flag);
  }
  if (!played_dir.empty()) return write_played(out_dir, played_dir);
  if (soundfont.empty() || out_dir.empty())
    fail(
        "usage: make-notes --soundfont FILE.sf3 --out DIR [--keys LETTERS]\n"
        "       make-notes --out DIR --played RAWDIR   (played parts as raw 16-bit samples)");
  std::filesystem::create_directories(out_dir);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  Piano piano(soundfont);
  std::printf(
      "key  onset  fade  cents  -50dB  peak@  rise dB  step dB  peak dB  tail dB  fall dB  end  after  free\n");
  for (const NoteTarget& t : kNoteTargets) {
    if (!only.empty() && only.find(t.letter) == std::string::npos) continue;
    const Made made = make_key(piano, t);
    const auto& m = made.metrics;
    std::printf(
        "%c   %5d  %4.0f  %+6.2f  %5zu  %5zu  %+7.2f  %+7.2f  %+7.2f  %+7.2f  %7.2f  %3d  %5d  %s\n",
        t.letter, made.envelope.onset, made.envelope.fade_in, made.cents, m.audible, m.peak_at,
        m.attack_rise_db, m.start_step_db, m.peak_db, m.tail_db, m.fall_db, m.end_max,
        m.unplayed_max, made.free_format ? "yes" : "no");
    std::fflush(stdout);
    const char name[] = {static_cast<char>(t.letter - 'A' + 'a'), '\0'};
    write_file(out_dir / (std::string(name) + ".mp3"), made.mp3);
  }
  return 0;
}
