#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::notes {

// Measurements of one note's played part (30,528 samples at 11,025 Hz), shared by the
// tool that makes the notes and the checker that verifies them, so both judge alike.
struct NoteMetrics {
  std::size_t first_sound = 0;  // first non-zero sample (size when silent)
  std::size_t audible = 0;      // first sample at or above -50 dB
  std::size_t peak_at = 0;
  double peak_db = -200.0;
  double tail_db = -200.0;      // RMS over the last quarter second
  double fall_db = 0.0;         // level at 0.25 .. 0.5 s less the level at 1.25 .. 1.5 s
  int end_max = 0;              // largest magnitude among the last 50 samples
  double fundamental_hz = 0.0;
};

// 20·log10(level / 32,768), with silence at -200 dB.
double full_scale_db(double level);

// RMS level in dB over samples [from, to).
double span_db(std::span<const std::int16_t> samples, std::size_t from, std::size_t to);

// The strongest spectral peak within 60 cents of `expected_hz`, over 1.5 s from 0.3 s
// on (after the attack, where the piano tone has settled), refined to a few
// hundredths of a cent.
double measure_fundamental(std::span<const std::int16_t> played, double expected_hz);

NoteMetrics measure_note(std::span<const std::int16_t> played, double expected_hz);

}  // namespace velmora::notes
