// Measures the sound path and prints the figures; run by hand (not a test):
//   build/default/tests/bench/sound_bench [block frames, default 64]
// Decoding is timed on the committed notes; the mixer figures use the decoded notes. The
// start-to-sound figures go through the real stage: the stored movie played by the player,
// its key presses, the start queue, the mixer, the resampler and a device clock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stage/assembly/stage_assembly.h"
#include "stage/player/player.h"
#include "stage/sound/audio_device.h"
#include "stage/sound/fft.h"
#include "stage/sound/limiter.h"
#include "stage/sound/live_mix.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_decoder.h"
#include "stage/sound/offline_render.h"
#include "stage/sound/stream_resampler.h"
#include "stage/sound/voice_mix.h"
#include "tests/support/resampled_notes.h"
#include "tests/support/streamed_note.h"
#include "tests/support/tone_amplitude.h"

namespace {

using velmora::sound::kNoteRate;
using velmora::sound::LiveMix;
using velmora::sound::NoteBank;
using velmora::sound::StreamResampler;
using velmora::test::Levels;
using velmora::test::ResampledBank;
using velmora::test::StreamedNote;
using Clock = std::chrono::steady_clock;
using NoteSamples = std::vector<std::int16_t>;

constexpr std::size_t kNoteCount = 26;
constexpr std::size_t kPlayed = 30528;
constexpr int kRate = 48000;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at =
      static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
  return values[at];
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes the 26 committed notes as the player does when it opens the movie, and keeps
// the played parts for the figures that follow.
std::vector<NoteSamples> DecodeBank() {
  std::vector<std::vector<std::uint8_t>> records;
  for (char key = 'a'; key <= 'z'; ++key) {
    records.push_back(ReadFile(std::string(VELMORA_SOURCE_DIR) + "/assets/notes/" + key + ".mp3"));
  }
  std::vector<double> times;
  std::vector<NoteSamples> notes;
  for (int run = 0; run < 15; ++run) {
    notes.clear();
    const auto begin = Clock::now();
    for (const auto& record : records) {
      velmora::sound::NoteSamples decoded = velmora::sound::DecodeNote(record);
      if (!decoded.ok()) {
        std::printf("decode: a committed note does not decode: %s\n",
                    std::string(velmora::sound::ToString(decoded.error)).c_str());
        std::exit(1);
      }
      notes.push_back(std::move(decoded.samples));
    }
    times.push_back(Milliseconds(Clock::now() - begin));
  }
  const double first = times.front();
  times.erase(times.begin());
  std::printf(
      "bank decode, 26 notes on one thread: first %.2f ms; then median %.2f ms, best %.2f ms\n",
      first, Percentile(times, 0.5), Percentile(times, 0.0));

  const std::vector<std::span<const std::uint8_t>> spans(records.begin(), records.end());
  times.clear();
  for (int run = 0; run < 15; ++run) {
    const auto begin = Clock::now();
    const auto decoded = velmora::sound::DecodeNotes(spans);
    times.push_back(Milliseconds(Clock::now() - begin));
  }
  std::printf(
      "bank decode, 26 notes on up to 8 cores (as at movie open): median %.2f ms, best %.2f ms\n",
      Percentile(times, 0.5), Percentile(times, 0.0));
  return notes;
}

// The first bank of the process also pays for fresh memory from the system, as the program
// does at movie open; later ones reuse what the allocator kept.
void BankResampleTime(const std::vector<NoteSamples>& notes) {
  for (const int rate : {48000, 44100}) {
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
      const auto begin = Clock::now();
      const NoteBank bank = ResampledBank(notes, rate);
      times.push_back(Milliseconds(Clock::now() - begin));
    }
    const double first = times.front();
    times.erase(times.begin());
    std::printf(
        "bank resample, 26 notes of %zu samples to %d Hz: first %.2f ms; "
        "then median %.2f ms, best %.2f ms\n",
        kPlayed, rate, first, Percentile(times, 0.5), Percentile(times, 0.0));
  }
}

// `bank` at the output rate (mixing is additions only), or at the notes' rate (the program:
// the mix is resampled to kRate as it plays).
void MixerCost(const NoteBank& bank, std::size_t block) {
  std::vector<float> out(block);
  std::printf("mixer with the notes at %d Hz, output at %d Hz:\n", bank.rate(), kRate);
  for (const std::size_t voices : {0U, 1U, 16U, 64U, 256U}) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
      LiveMix mixer(bank, kRate);
      for (std::size_t v = 0; v < voices; ++v) mixer.Start(v % kNoteCount);
      // One second of audio; every voice sounds all through it (a note lasts 2.77 s).
      const auto begin = Clock::now();
      for (std::size_t done = 0; done < kRate; done += block) mixer.Render(out);
      times.push_back(Milliseconds(Clock::now() - begin));
      if (mixer.counters().instances_active != voices) std::printf("  (voices ended early)\n");
    }
    const double median = Percentile(times, 0.5);
    std::printf("mixer, %3zu voices: %.3f ms per second of audio (%.3f %% of one core)\n", voices,
                median, median / 10.0);
  }
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

// The magnitude spectrum of `samples`, zero-padded to a power of two.
std::vector<double> Magnitudes(std::span<const float> samples) {
  std::size_t size = 1;
  while (size < samples.size()) size <<= 1;
  std::vector<std::complex<double>> spectrum(size);
  for (std::size_t i = 0; i < samples.size(); ++i) spectrum[i] = samples[i];
  velmora::sound::FourierTransform(spectrum, false);
  std::vector<double> magnitudes(size / 2);
  for (std::size_t k = 0; k < magnitudes.size(); ++k) magnitudes[k] = std::abs(spectrum[k]);
  return magnitudes;
}

// The program's streaming resampler against libsoxr at high quality (each note resampled
// whole, as the tests' banks at a device's rate are). Flatness: the level of steady tones through
// both, and the images left above the notes' Nyquist frequency. Error: over every committed
// note, the difference of the two results' magnitude spectra against the note's own; the
// filter is of minimum phase, so the samples themselves also differ by its phase, which is
// printed apart.
void ResamplerAgainstSoxr(const std::vector<NoteSamples>& notes, const NoteBank& bank) {
  std::printf("resampler against libsoxr (high quality), %d Hz to %d Hz:\n", kNoteRate, kRate);
  std::printf("  %8s %12s %12s %14s\n", "tone Hz", "stream dB", "soxr dB", "stream image dB");
  for (const double hz : {120.18, 440.0, 1440.58, 3000.0, 4000.0, 4500.0, 5000.0, 5300.0}) {
    NoteSamples tone(20000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
      tone[i] = static_cast<std::int16_t>(std::lround(
          16384.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kNoteRate)));
    }
    const std::vector<NoteSamples> one{tone};
    const NoteBank once = ResampledBank(one, kRate);
    const std::vector<float> soxr = Levels(once.note(0));
    const std::vector<float> streamed = StreamedNote(Levels(tone), kRate, soxr.size());
    const auto middle = [](const std::vector<float>& v) {
      return std::span<const float>(v).subspan(v.size() / 4, v.size() / 2);
    };
    std::printf(
        "  %8.0f %12.4f %12.4f %14.1f\n", hz,
        Db(velmora::sound::testing::ToneAmplitude(middle(streamed), hz, kRate) / 0.5),
        Db(velmora::sound::testing::ToneAmplitude(middle(soxr), hz, kRate) / 0.5),
        Db(velmora::sound::testing::ToneAmplitude(middle(streamed), kNoteRate - hz, kRate) / 0.5));
  }
  double worst_magnitude = -1000.0, sum_magnitude = 0.0, worst_samples = -1000.0;
  for (std::size_t n = 0; n < notes.size(); ++n) {
    const std::vector<float> soxr = Levels(bank.note(n));
    const std::vector<float> streamed = StreamedNote(Levels(notes[n]), kRate, soxr.size());
    const std::vector<double> a = Magnitudes(streamed);
    const std::vector<double> b = Magnitudes(soxr);
    double signal = 0.0, error = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      signal += b[k] * b[k];
      error += (a[k] - b[k]) * (a[k] - b[k]);
    }
    const double db = 10.0 * std::log10(error / signal);
    worst_magnitude = std::max(worst_magnitude, db);
    sum_magnitude += db;
    double sample_signal = 0.0, sample_error = 0.0;
    for (std::size_t i = 0; i < soxr.size(); ++i) {
      sample_signal += double{soxr[i]} * double{soxr[i]};
      const double d = double{streamed[i]} - double{soxr[i]};
      sample_error += d * d;
    }
    worst_samples = std::max(worst_samples, 10.0 * std::log10(sample_error / sample_signal));
  }
  std::printf(
      "  26 notes, magnitude spectrum streamed against soxr: error %.1f dB on average, %.1f dB "
      "at worst\n  (sample for sample, phase included: %.1f dB at worst)\n",
      sum_magnitude / static_cast<double>(notes.size()), worst_magnitude, worst_samples);

  std::vector<double> times;
  for (int run = 0; run < 9; ++run) {
    const auto begin = Clock::now();
    const StreamResampler resampler(kNoteRate, kRate);
    times.push_back(Milliseconds(Clock::now() - begin));
  }
  std::printf("  setting up the resampler (its filter designed): median %.2f ms\n",
              Percentile(times, 0.5));
}

// The note output the stage's key presses reach: the program's mixer on a bank of clicks,
// one a note, so that each start shows in the stream as one sharp peak.
class ClickOutput final : public velmora::sound::NoteOutput {
 public:
  ClickOutput() : clicks_(kNoteCount, NoteSamples(8, 0)) {
    for (NoteSamples& click : clicks_) click[0] = 16000;
    bank_ = std::make_unique<NoteBank>(NoteBank::Borrowing(clicks_));
    mixer_ = std::make_unique<LiveMix>(*bank_, kRate);
  }
  void Start(std::size_t note, std::uint64_t) override { mixer_->Start(note); }
  std::uint64_t starts_taken() const override { return mixer_->counters().starts_accepted; }
  LiveMix& mixer() { return *mixer_; }

 private:
  std::vector<NoteSamples> clicks_;
  std::unique_ptr<NoteBank> bank_;
  std::unique_ptr<LiveMix> mixer_;
};

// From a key press given to the stage to its note in the device stream. The stored movie
// runs in the player on this thread; each press goes through the stage's key listener and
// key object to the start queue. The audio device is stood in for by a thread that takes one
// block every block period on an exact clock, as a sound card's interrupt would, and calls
// the mixer as the device's callback does: after AudioDevice::kSilenceBeforeSleepSeconds of
// silence it sleeps until the next start, then takes a block at once, as a device that ran
// dry does. A note is in the stream at the peak of its click, the resampler's delay
// included; stream sample n is due at the moment its block was taken plus its place in the
// block. Presses `gap_ms` apart: a few milliseconds keep the device awake, a few hundred
// let it sleep before each.
void StartLatency(std::size_t block, std::size_t presses, int gap_min_ms, int gap_max_ms) {
  ClickOutput* output = nullptr;
  velmora::assembly::StageSettings settings;
  settings.sound_log = [](const std::string& line) { std::printf("stage: %s\n", line.c_str()); };
  settings.make_output = [&](std::span<const std::vector<std::int16_t>>) {
    auto made = std::make_unique<ClickOutput>();
    output = made.get();
    return made;
  };
  velmora::assembly::StageAssembly stage(std::move(settings));
  velmora::player::Player& player = stage.player();
  if (!stage.OpenStoredMovie()) {
    std::printf("latency: the stored movie does not open\n");
    return;
  }
  player.SetViewport(550, 400);
  player.SetFocus(true);
  player.StepFrame();
  player.StepFrame();
  if (output == nullptr) {
    std::printf("latency: the stage made no note output\n");
    return;
  }
  LiveMix& mixer = output->mixer();

  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(block) / kRate));
  const auto silence_before_sleep =
      static_cast<std::uint64_t>(velmora::sound::AudioDevice::kSilenceBeforeSleepSeconds * kRate);
  std::vector<Clock::time_point> request_times;
  request_times.reserve(presses);
  // Room for every block the device can take while the presses go on.
  const std::size_t capacity =
      presses * static_cast<std::size_t>(gap_max_ms + 20) * kRate / 1000 / block;
  std::vector<Clock::time_point> block_times;
  block_times.reserve(capacity);
  std::vector<std::uint64_t> started_by_block;  // instances begun up to and with block b
  started_by_block.reserve(capacity);
  std::vector<float> stream(capacity * block);
  std::atomic<bool> starting{true};

  std::thread device([&] {
    Clock::time_point due = Clock::now();
    std::size_t blocks_after_last_start = 0;
    for (std::size_t b = 0; b < capacity && blocks_after_last_start < 50; ++b) {
      if (mixer.silence_rendered() >= silence_before_sleep) {
        mixer.WaitForStart();
        due = Clock::now();
      }
      std::this_thread::sleep_until(due);
      block_times.push_back(Clock::now());
      mixer.Render(std::span<float>(stream).subspan(b * block, block));
      started_by_block.push_back(mixer.counters().instances_started);
      due += period;
      if (!starting.load()) ++blocks_after_last_start;
    }
  });
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gap_us(gap_min_ms * 1000, gap_max_ms * 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (std::size_t i = 0; i < presses; ++i) {
    // Alternate keys: a key held down would not sound again.
    const int letter = 'A' + static_cast<int>(i % kNoteCount);
    request_times.push_back(Clock::now());
    player.KeyDown(letter);
    player.KeyUp(letter);
    std::this_thread::sleep_for(std::chrono::microseconds(gap_us(random)));
  }
  starting.store(false);
  mixer.StopWaiting();
  device.join();
  stream.resize(block_times.size() * block);
  if (mixer.counters().instances_started != presses) {
    std::printf("latency: %llu of %zu presses started a note\n",
                static_cast<unsigned long long>(mixer.counters().instances_started), presses);
    return;
  }

  // Starts are taken in order, so start j begins in the first block by which more than j
  // instances have begun; its click's peak is the loudest sample within 2 ms of that block's
  // start (the presses are further apart than the click rings).
  const auto due_at = [&](std::size_t n) {
    return block_times[n / block] +
           std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double>(static_cast<double>(n % block) / kRate));
  };
  std::vector<double> latencies;
  std::vector<double> filter_delays;
  std::size_t b = 0;
  for (std::size_t j = 0; j < presses; ++j) {
    while (b < started_by_block.size() && started_by_block[b] <= j) ++b;
    const std::size_t from = b * block;
    const std::size_t to = std::min(stream.size(), from + static_cast<std::size_t>(kRate / 500));
    if (b == started_by_block.size() || from >= to) {
      std::printf("latency: start %zu not found in the stream\n", j);
      return;
    }
    std::size_t peak = from;
    for (std::size_t n = from; n < to; ++n) {
      if (std::fabs(stream[n]) > std::fabs(stream[peak])) peak = n;
    }
    latencies.push_back(Milliseconds(due_at(peak) - request_times[j]));
    filter_delays.push_back(1000.0 * static_cast<double>(peak - from) / kRate);
  }
  std::printf(
      "key press to its note in the stream, %zu-frame blocks at %d Hz, %zu presses %d..%d ms "
      "apart: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
      block, kRate, presses, gap_min_ms, gap_max_ms, Percentile(latencies, 0.5),
      Percentile(latencies, 0.99), Percentile(latencies, 1.0));
  std::printf(
      "  of which from the block's start to the note's peak (look-ahead and filter): median %.2f ms\n",
      Percentile(filter_delays, 0.5));
}

// The mix of `letters` struck together, as the device hears it before the limiter: the notes
// mixed at their rate and streamed through the resampler.
std::vector<float> ChordBeforeLimiting(const NoteBank& own_rate, const std::string& letters) {
  velmora::sound::VoiceMix voices(own_rate);
  for (const char letter : letters) voices.Start(static_cast<std::size_t>(letter - 'A'));
  std::vector<float> mix(kPlayed + 200);
  voices.Mix(mix);
  return StreamedNote(mix, kRate, mix.size() * kRate / kNoteRate);
}

// Loud chords: the samples the former static soft clip (knee at 0.95 of full scale) bent,
// against what the limiter does: how many samples it turns down (keeping their shape), the
// deepest it goes, and how many it still clips in its first millisecond.
void ChordBends(const NoteBank& own_rate) {
  std::printf("loud chords at %d Hz, struck together:\n", kRate);
  std::printf("  %-9s %8s %18s %18s %14s %10s\n", "keys", "peak", "soft clip bent",
              "limiter quieted", "lowest gain", "clipped");
  constexpr float kKnee = 0.95F;
  const auto ms = [](std::uint64_t samples) {
    return 1000.0 * static_cast<double>(samples) / kRate;
  };
  for (const char* letters : {"A", "J", "JK", "AJ", "AJK", "AJKS", "ACEH", "JKQS"}) {
    std::vector<float> mix = ChordBeforeLimiting(own_rate, letters);
    std::uint64_t bent = 0;
    float peak = 0.0F;
    for (const float sample : mix) {
      peak = std::max(peak, std::fabs(sample));
      if (std::fabs(sample) > kKnee) ++bent;
    }
    velmora::sound::Limiter limiter(kRate);
    limiter.Process(mix);
    std::printf("  %-9s %5.2f dB %6llu (%5.1f ms) %6llu (%6.1f ms) %9.2f dB %4llu (%.2f ms)\n",
                letters, Db(peak), static_cast<unsigned long long>(bent), ms(bent),
                static_cast<unsigned long long>(limiter.samples_quieted()),
                ms(limiter.samples_quieted()), Db(limiter.lowest_gain()),
                static_cast<unsigned long long>(limiter.samples_clipped()),
                ms(limiter.samples_clipped()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t block = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  if (block == 0) {
    std::fprintf(stderr, "usage: sound_bench [block frames]\n");
    return 2;
  }
  const std::vector<NoteSamples> notes = DecodeBank();
  BankResampleTime(notes);
  const NoteBank bank = ResampledBank(notes, kRate);
  const NoteBank own_rate = NoteBank::Borrowing(notes);
  std::size_t samples = 0;
  for (std::size_t i = 0; i < bank.size(); ++i) samples += bank.note(i).size();
  std::printf("notes' memory: %.2f MB at %d Hz, %.2f MB resampled to %d Hz\n",
              static_cast<double>(kNoteCount * kPlayed * sizeof(std::int16_t)) / 1048576.0,
              velmora::sound::kNoteRate,
              static_cast<double>(samples * sizeof(std::int16_t)) / 1048576.0, kRate);
  ResamplerAgainstSoxr(notes, bank);
  MixerCost(bank, block);
  MixerCost(own_rate, block);
  ChordBends(own_rate);
  StartLatency(block, 2000, 3, 7);
  StartLatency(block, 60, 150, 250);
  std::printf("  (the device's own buffering after it takes a block is not counted)\n");
  return 0;
}
