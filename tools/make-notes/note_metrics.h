#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::notes {

// Measurements of one stored note, shared by the tool that makes the notes and the
// checker that verifies them, so both judge alike. Sample positions count from the
// first played sample (decoded sample 1,633); levels are dB of the 16-bit full scale.
struct NoteMetrics {
  std::size_t decoded_samples = 0;  // the measures below are taken only when 33,408
  std::size_t audible = 0;  // first played sample at or above -50 dB (played size when never)
  std::size_t peak_at = 0;
  double peak_db = -200.0;
  // The start: the loudest millisecond of the first 5 ms less the loudest of the 10 ms
  // after them (above 0 is a click standing out of the attack), and the first played
  // millisecond less the loudest millisecond of the seek samples' last 40 ms, where the
  // encoder's pre-echo lies (near 0 or below: the played part starts before the attack).
  double attack_rise_db = 0.0;
  double start_step_db = 0.0;
  double tail_db = -200.0;  // RMS over the last quarter second
  double fall_db = 0.0;     // level at 0.25 .. 0.5 s less the level at 1.25 .. 1.5 s
  int end_max = 0;          // largest magnitude among the last 50 played samples
  int unplayed_max = 0;     // largest magnitude after the played part
  double fundamental_hz = 0.0;
};

// 20·log10(level / 32,768), with silence at -200 dB.
double FullScaleDb(double level);

// RMS level in dB over samples [from, to).
double SpanDb(std::span<const std::int16_t> samples, std::size_t from, std::size_t to);

// Level in dB of the largest magnitude among samples [from, to).
double SpanPeakDb(std::span<const std::int16_t> samples, std::size_t from, std::size_t to);

// The strongest spectral peak within 60 cents of `expected_hz`, over 1.5 s from 0.3 s
// on (after the attack, where the piano tone has settled), refined to a few
// hundredths of a cent.
double MeasureFundamental(std::span<const std::int16_t> played, double expected_hz);

// Measures a note from every sample its MP3 stream decodes to.
NoteMetrics MeasureNote(std::span<const std::int16_t> decoded, double expected_hz);

// The rules of a note's start that it breaks, by name; none when the note's own attack
// begins at its first played sample (note_table.h).
std::vector<std::string_view> BrokenStartRules(const NoteMetrics& m);

}  // namespace velmora::notes
