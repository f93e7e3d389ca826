// The live mix's conversion from the notes' rate to the device's, sample by sample as it plays.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::sound {

// Converts a mono stream from one rate to another while it plays: a low-pass filter,
// evaluated at each output sample's exact position in the input. The mix of all notes goes
// through one such filter, so the notes can stay at their own rate (a quarter of the memory
// of a bank at 48 kHz) and the cost does not grow with the number of notes sounding.
// The filter is the minimum-phase form of a Kaiser-windowed sinc: the same level at every
// frequency, but its response comes almost at once instead of half the filter's length
// later, so a note mixed now is heard within a fraction of a millisecond.
// Render never allocates: it runs in the audio callback.
class StreamResampler {
 public:
  // Taps at the input rate: the filter's reach into the past.
  static constexpr int kTaps = 64;
  // Input samples the filter reads beyond an output's position: the one the position is
  // moving towards, so that the response can be interpolated between two input samples.
  static constexpr int kLookAhead = 1;
  // Filter positions kept between two input samples; others are interpolated.
  static constexpr int kPhases = 1024;
  // The most input samples asked for at once.
  static constexpr std::size_t kMaxPull = 256;

  StreamResampler(int input_rate, int output_rate);

  int input_rate() const { return input_rate_; }
  int output_rate() const { return output_rate_; }

  // Writes the next out.size() output samples. `pull(std::span<float>)` must fill the span
  // it is given with the next input samples. Before each run of outputs it is asked for
  // exactly the input those outputs need, so what it mixes now is heard kLookAhead input
  // samples after the previous output, plus the filter's short delay.
  template <typename Pull>
  void Render(std::span<float> out, Pull&& pull) {
    while (!out.empty()) {
      const std::size_t n = std::min(out.size(), outputs_per_pull_);
      const std::size_t needed = MakeRoom(n);
      if (needed > 0) {
        const std::span<float> in(history_.data() + history_count_, needed);
        pull(in);
        history_count_ += needed;
        NoteSound(in);
      }
      for (std::size_t i = 0; i < n; ++i) {
        out[i] = Filter();
        Advance();
      }
      out = out.subspan(n);
    }
  }

  // True when every input sample the next output reads is silent, and so is all input
  // already taken beyond it: the output stays silent until the input sounds again.
  bool silent() const { return last_sound_ < base_ - (kTaps - 1 - kLookAhead); }

  // The same as Render of `outputs` samples from a silent input, when silent() holds, at
  // almost no cost: the position moves on and the input is taken as if it had been pulled.
  void SkipSilence(std::size_t outputs);

 private:
  float Filter() const;
  void Advance();
  // The input sample at or just before the position `outputs` outputs from now.
  std::int64_t BaseAfter(std::size_t outputs) const {
    return base_ + (remainder_ + static_cast<std::int64_t>(outputs) * in_step_) / out_step_;
  }
  // Remembers the newest sounding sample of input just taken.
  void NoteSound(std::span<const float> in);
  // Drops the input samples no later output needs, keeping the rest at the front, and
  // returns how many more the next n outputs need.
  std::size_t MakeRoom(std::size_t n);

  int input_rate_;
  int output_rate_;
  // Each output sample moves base_ + remainder_ / out_step_ input samples on by
  // in_step_ / out_step_: the rates' ratio in lowest terms, so the position never drifts.
  std::int64_t in_step_;
  std::int64_t out_step_;
  std::int64_t base_ = 0;         // the input sample at or just before the output's position
  std::int64_t remainder_ = 0;    // the fraction beyond it, in 1 / out_step_
  std::size_t outputs_per_pull_;  // so that one pull stays within kMaxPull samples
  std::vector<float> table_;      // (kPhases + 1) rows of kTaps coefficients
  std::vector<float> history_;    // input samples from history_start_ on
  std::int64_t history_start_;
  std::size_t history_count_;
  std::int64_t last_sound_ = -1;  // the newest input sample taken that was not zero
};

}  // namespace velmora::sound
