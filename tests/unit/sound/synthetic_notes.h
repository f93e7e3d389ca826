#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "stage/sound/note_bank.h"

namespace velmora::sound::testing {

// Stand-ins for recorded notes, at the notes' own rate, with features that are easy to find
// in a mix.

using Samples = std::vector<std::int16_t>;

inline std::int16_t ToSample(double value) {
  return static_cast<std::int16_t>(std::lround(value * 32767.0));
}

inline Samples Sine(double hz, double amplitude, std::size_t length) {
  Samples note(length);
  for (std::size_t i = 0; i < length; ++i) {
    note[i] = ToSample(amplitude *
                       std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kNoteRate));
  }
  return note;
}

// A piano-like outline: a sine that decays exponentially.
inline Samples DecayingSine(double hz, double amplitude, std::size_t length) {
  Samples note(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kNoteRate;
    note[i] = ToSample(amplitude * std::exp(-1.5 * t) * std::sin(2.0 * std::numbers::pi * hz * t));
  }
  return note;
}

// Silence with one sample of `amplitude` at `at`.
inline Samples Click(std::size_t at, double amplitude, std::size_t length) {
  Samples note(length, 0);
  note[at] = ToSample(amplitude);
  return note;
}

// A steady level with raised-cosine edges of `edge` samples: every change of the mix it
// causes is gradual, so any abrupt step in a mix of these is the mixer's doing.
inline Samples Plateau(double level, std::size_t edge, std::size_t length) {
  Samples note(length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t from_edge = std::min(i, length - 1 - i);
    double gain = 1.0;
    if (from_edge < edge) {
      gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(from_edge) /
                                  static_cast<double>(edge));
    }
    note[i] = ToSample(level * gain);
  }
  return note;
}

}  // namespace velmora::sound::testing
