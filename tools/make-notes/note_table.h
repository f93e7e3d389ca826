#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace velmora::notes {

// What each of the 26 stored notes must measure, in key-letter order A .. Z. Levels
// are dB of the 16-bit full scale (32,768 is 0 dB).
struct NoteTarget {
  char letter;           // key letter, upper case
  int midi;              // note number in the C-major scale C3 .. G6
  double cents;          // where the fundamental is aimed, in cents from the pitch rule
  double cents_allowed;  // how far from `cents` it may land
  double peak_db;        // the note's peak sample
  double tail_db;        // RMS over the note's last quarter second
};

inline constexpr std::array<NoteTarget, 26> kNoteTargets{{
    {'A', 48, 0, 2, -1.1, -39},  {'B', 50, 0, 2, -5.1, -43},  {'C', 52, 0, 2, -3.0, -38},
    {'D', 53, 0, 2, -3.1, -41},  {'E', 55, 0, 2, -4.0, -48},  {'F', 57, 0, 2, -4.7, -48},
    {'G', 59, 0, 2, -5.6, -44},  {'H', 60, 0, 2, -4.2, -40},  {'I', 62, 0, 2, -5.9, -45},
    {'J', 64, 0, 2, -0.5, -46},  {'K', 65, 0, 2, -0.6, -47},  {'L', 67, 0, 2, -3.3, -39},
    {'M', 69, 0, 2, -3.0, -41},  {'N', 71, 0, 2, -3.9, -52},  {'O', 72, 0, 2, -3.8, -51},
    {'P', 74, 0, 2, -3.6, -53},  {'Q', 76, 0, 2, -6.4, -52},  {'R', 77, 0, 2, -5.8, -51},
    {'S', 79, 0, 2, -2.8, -48},  {'T', 81, 0, 2, -2.8, -48},  {'U', 83, 0, 2, -2.8, -54},
    {'V', 84, 0, 2, -3.2, -54},  {'W', 86, 10, 2, -3.7, -55}, {'X', 88, 10, 2, -3.6, -55},
    {'Y', 89, 10, 2, -3.5, -55}, {'Z', 91, 10, 2, -3.7, -55},
}};

// The stage's tuning: A4 (note 69) at 404.25 Hz, equal temperament, 147 cents below
// standard pitch.
inline double RuleFrequency(int midi) { return 404.25 * std::exp2((midi - 69) / 12.0); }

inline double CentsBetween(double frequency, double reference) {
  return 1200.0 * std::log2(frequency / reference);
}

// The start, in samples of the played part at 11,025 Hz: the note's own attack begins
// at the first played sample, so a key is heard the moment it is pressed.
inline constexpr std::size_t kMillisecond = 11;
inline constexpr std::size_t kAudibleBy = 33;  // first sample at -50 dB: within 3 ms
inline constexpr std::size_t kPeakBy = 1654;   // the peak: within 0.15 s
// No click in the first 5 ms: nothing there louder than the attack in the 10 ms after,
// but for the little a note whose attack is over within 5 ms decays by then.
inline constexpr std::size_t kAttackSamples = 55;
inline constexpr std::size_t kAttackFollowSamples = 110;
inline constexpr double kAttackRiseAllowedDb = 1.0;
// The encoder smears a sharp onset up to about 40 ms ahead of it (pre-echo). That must
// lie in the seek samples: the first played millisecond, where the attack already
// sounds, stands this far above every millisecond of the seek samples' last 40 ms.
inline constexpr std::size_t kPreEchoSamples = 440;
inline constexpr double kStartStepDb = 6.0;
inline constexpr double kPeakAllowedDb = 0.5;
inline constexpr double kTailAllowedDb = 3.0;
inline constexpr std::size_t kTailSamples = 2756;  // the last quarter second
inline constexpr std::size_t kEndSamples = 50;
inline constexpr int kEndLimit = 262;  // largest magnitude in the last 50
inline constexpr double kAudibleDb = -50.0;

// The early decay: from the loud quarter second (0.25 .. 0.5 s) to the quarter second
// a second later (1.25 .. 1.5 s) a note falls by 6 .. 16 dB up to M and by 11 .. 27 dB
// from N on, where the treble strings die away faster.
struct DecayFall {
  double min_db;
  double max_db;
};
inline DecayFall DecayFallAllowed(char letter) {
  return letter <= 'M' ? DecayFall{6, 16} : DecayFall{11, 27};
}

}  // namespace velmora::notes
