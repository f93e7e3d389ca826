/*
 * Turns a decoded note into the figures its acceptance rules are checked against. MeasureNote cuts
 * the played part out of the decoded samples, takes levels over fixed spans of it through the two
 * span helpers, and passes it on for the pitch search. Levels share one decibel scale with a floor
 * of -200, so differences between them stay finite even for silence. BrokenStartRules then
 * compares the start figures with the limits in the note table.
 */
#include "tools/make-notes/note_metrics.h"

#include "stage/sound/note_decoder.h"
#include "tools/make-notes/note_table.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace velmora::notes {
namespace {

constexpr double kRate = sound::kNoteRate;
constexpr std::size_t kPitchFrom = 3308;     // 0.3 s
constexpr std::size_t kPitchLength = 16538;  // 1.5 s

// |DFT| of the windowed signal at one frequency, by a rotating phasor.
double MagnitudeAt(const std::vector<double>& windowed, double hz) {
  const double step = -2.0 * std::numbers::pi * hz / kRate;
  const std::complex<double> rotate(std::cos(step), std::sin(step));
  std::complex<double> phasor(1.0, 0.0);
  std::complex<double> sum(0.0, 0.0);
  for (std::size_t i = 0; i < windowed.size(); ++i) {
    sum += windowed[i] * phasor;
    phasor *= rotate;
    // Rounding in the repeated multiplication slowly changes the phasor's length, which would
    // weight late samples differently from early ones.
    if ((i & 1023U) == 1023U) phasor /= std::abs(phasor);  // keep the phasor on the circle
  }
  return std::abs(sum);
}

}  // namespace

double FullScaleDb(double level) {
  // The logarithm of zero is minus infinity, so silence gets a finite floor instead.
  if (level <= 0.0) return -200.0;
  return 20.0 * std::log10(level / 32768.0);
}

double SpanDb(std::span<const std::int16_t> samples, std::size_t from, std::size_t to) {
  to = std::min(to, samples.size());
  if (from >= to) return -200.0;
  double energy = 0.0;
  for (std::size_t i = from; i < to; ++i) energy += static_cast<double>(samples[i]) * samples[i];
  return FullScaleDb(std::sqrt(energy / static_cast<double>(to - from)));
}

double SpanPeakDb(std::span<const std::int16_t> samples, std::size_t from, std::size_t to) {
  to = std::min(to, samples.size());
  int peak = 0;
  for (std::size_t i = from; i < to; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return FullScaleDb(static_cast<double>(peak));
}

double MeasureFundamental(std::span<const std::int16_t> played, double expected_hz) {
  // Needs 3,308 + 16,538 = 19,846 played samples; a result of 0 means that no pitch was measured.
  if (played.size() < kPitchFrom + kPitchLength || expected_hz <= 0.0) return 0.0;
  std::vector<double> windowed(kPitchLength);
  for (std::size_t i = 0; i < kPitchLength; ++i) {
    // The Hann window fades both ends to zero, so the cut edges spread less energy from other
    // partials into the searched band.
    const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(kPitchLength - 1));
    windowed[i] = hann * static_cast<double>(played[kPitchFrom + i]);
  }
  // Coarse scan in 1-cent steps, then a golden-section search around the best step.
  auto at_cents = [&](double cents) {
    return MagnitudeAt(windowed, expected_hz * std::exp2(cents / 1200.0));
  };
  double best_cents = -60.0;
  // Magnitudes are never negative, so the first step always replaces this start value.
  double best = -1.0;
  for (int c = -60; c <= 60; ++c) {
    const double m = at_cents(c);
    if (m > best) {
      best = m;
      best_cents = c;
    }
  }
  double lo = best_cents - 1.0;
  double hi = best_cents + 1.0;
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double x1 = hi - ratio * (hi - lo);
  double x2 = lo + ratio * (hi - lo);
  double f1 = at_cents(x1);
  double f2 = at_cents(x2);
  // Each pass keeps 0.618 of the bracket and reuses one probe, so it costs one new magnitude.
  // Twelve passes take the 2 cents below 0.01.
  while (hi - lo > 0.01) {
    if (f1 < f2) {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + ratio * (hi - lo);
      f2 = at_cents(x2);
    } else {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - ratio * (hi - lo);
      f1 = at_cents(x1);
    }
  }
  return expected_hz * std::exp2((lo + hi) / 2.0 / 1200.0);
}

NoteMetrics MeasureNote(std::span<const std::int16_t> decoded, double expected_hz) {
  using sound::kNotePlayedSamples;
  using sound::kNoteSeekSamples;
  NoteMetrics m;
  m.decoded_samples = decoded.size();
  // With any other length the spans below would not line up, so the remaining fields keep their
  // defaults.
  if (decoded.size() != sound::kNoteDecodedSamples) return m;
  const std::span<const std::int16_t> played =
      decoded.subspan(kNoteSeekSamples, kNotePlayedSamples);
  const std::size_t n = played.size();

  // The played size stands for "not found yet", and the test in the loop relies on it to keep the
  // first hit. At -50 dB the level is about 103.6, so a magnitude of 104 is the first to count.
  m.audible = n;
  const double audible_level = 32768.0 * std::pow(10.0, kAudibleDb / 20.0);
  // Starting below zero makes even a silent note set its peak to 0 at sample 0; on equal peaks the
  // earliest stays.
  int peak = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const int magnitude = std::abs(static_cast<int>(played[i]));
    if (static_cast<double>(magnitude) >= audible_level && m.audible == n) m.audible = i;
    if (magnitude > peak) {
      peak = magnitude;
      m.peak_at = i;
    }
  }
  m.peak_db = FullScaleDb(static_cast<double>(peak));

  m.attack_rise_db = SpanPeakDb(played, 0, kAttackSamples) -
                     SpanPeakDb(played, kAttackSamples, kAttackSamples + kAttackFollowSamples);
  const std::span<const std::int16_t> seek = decoded.first(kNoteSeekSamples);
  double pre_echo_db = -200.0;
  // The 440 samples divide into exactly 40 windows of 11, ending where the played part begins.
  for (std::size_t from = kNoteSeekSamples - kPreEchoSamples; from < kNoteSeekSamples;
       from += kMillisecond)
    pre_echo_db = std::max(pre_echo_db, SpanPeakDb(seek, from, from + kMillisecond));
  m.start_step_db = SpanPeakDb(played, 0, kMillisecond) - pre_echo_db;

  m.tail_db = SpanDb(played, n - kTailSamples, n);
  // Positive when the note fades: -20 dB early and -32 dB a second later give 12.
  m.fall_db = SpanDb(played, 2756, 5513) - SpanDb(played, 13781, 16538);
  for (std::size_t i = n - kEndSamples; i < n; ++i)
    m.end_max = std::max(m.end_max, std::abs(static_cast<int>(played[i])));
  for (std::size_t i = kNoteSeekSamples + kNotePlayedSamples; i < decoded.size(); ++i)
    m.unplayed_max = std::max(m.unplayed_max, std::abs(static_cast<int>(decoded[i])));

  m.fundamental_hz = MeasureFundamental(played, expected_hz);
  return m;
}

// Positions must lie below their limits, so sample 32 passes and 33 does not, while a rise of
// exactly 1 dB or a step of exactly 6 dB passes. Metrics left at their defaults break only the
// pre-echo rule, so decoded_samples has to be checked separately.
std::vector<std::string_view> BrokenStartRules(const NoteMetrics& m) {
  std::vector<std::string_view> broken;
  if (m.audible >= kAudibleBy) broken.push_back("-50 dB within 3 ms");
  if (m.peak_at >= kPeakBy) broken.push_back("peak within 0.15 s");
  if (m.attack_rise_db > kAttackRiseAllowedDb) broken.push_back("no click in the first 5 ms");
  if (m.start_step_db < kStartStepDb) broken.push_back("pre-echo in the seek samples");
  return broken;
}

}  // namespace velmora::notes
