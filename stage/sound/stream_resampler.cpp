#include "stage/sound/stream_resampler.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include "stage/sound/fft.h"

namespace velmora::sound {

namespace {

// The passband reaches 96 % of the lower rate's Nyquist frequency (5.3 kHz for the notes);
// the Kaiser window's beta gives about 80 dB of stopband, beyond what 16-bit MP3 notes hold.
constexpr double kCutoff = 0.96;
constexpr double kBeta = 7.86;
// The filter is designed at this many points per input sample and read between them by
// cubic interpolation, which its smooth response allows.
constexpr int kDesignSteps = 16;
// The transform's length, 8 times the designed response, keeps the folding of its
// cepstrum below the stopband (checked by the tone and image figures of the tests).
constexpr std::size_t kDesignPoints = std::size_t{1} << 13;
// The stopband's lowest level taken into the cepstrum (-200 dB): its logarithm stays finite.
constexpr double kLevelFloor = 1e-10;

// The zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The filter's span in input samples: as far back as the oldest tap reaches at every
// position, so that the response has ended before a sample leaves the taps.
constexpr int kSpan = StreamResampler::kTaps - 1 - StreamResampler::kLookAhead;

// The Kaiser-windowed sinc of kSpan input samples, at kDesignSteps points per sample and
// centred in its span, turned into its minimum-phase form by way of the real cepstrum: the
// same magnitude at every frequency, with the response's energy as early as it can be.
// Returns the causal response at kDesignSteps points per input sample over kSpan samples.
std::vector<double> MinimumPhaseResponse(double cutoff) {
  constexpr int kLength = kSpan * kDesignSteps;
  std::vector<std::complex<double>> spectrum(kDesignPoints);
  const double half = kLength / 2.0;
  const double window_norm = BesselI0(kBeta);
  for (int n = 0; n <= kLength; ++n) {
    const double t = (n - half) / kDesignSteps;  // in input samples
    const double x = std::numbers::pi * cutoff * t;
    const double sinc = t == 0.0 ? 1.0 : std::sin(x) / x;
    const double edge = (n - half) / half;
    const double window =
        BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - edge * edge))) / window_norm;
    spectrum[static_cast<std::size_t>(n)] = cutoff * sinc * window;
  }
  FourierTransform(spectrum, false);
  for (auto& value : spectrum) value = std::log(std::max(std::abs(value), kLevelFloor));
  FourierTransform(spectrum, true);
  // The cepstrum folded onto its causal half gives the minimum-phase spectrum's logarithm.
  for (std::size_t n = 1; n < kDesignPoints / 2; ++n) spectrum[n] *= 2.0;
  for (std::size_t n = kDesignPoints / 2 + 1; n < kDesignPoints; ++n) spectrum[n] = 0.0;
  FourierTransform(spectrum, false);
  for (auto& value : spectrum) value = std::exp(value);
  FourierTransform(spectrum, true);
  std::vector<double> response(static_cast<std::size_t>(kLength));
  for (std::size_t n = 0; n < response.size(); ++n) response[n] = spectrum[n].real();
  return response;
}

// The response at `t` input samples (zero before 0 and from the end on), by Catmull-Rom
// interpolation between its designed points.
double ResponseAt(const std::vector<double>& response, double t) {
  const double position = t * kDesignSteps;
  if (position < -1.0) return 0.0;
  const auto at = [&](std::int64_t n) {
    return n < 0 || n >= static_cast<std::int64_t>(response.size())
               ? 0.0
               : response[static_cast<std::size_t>(n)];
  };
  const auto n = static_cast<std::int64_t>(std::floor(position));
  const double f = position - static_cast<double>(n);
  const double p0 = at(n - 1), p1 = at(n), p2 = at(n + 1), p3 = at(n + 2);
  return p1 + 0.5 * f *
                  (p2 - p0 +
                   f * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + f * (3.0 * (p1 - p2) + p3 - p0)));
}

}  // namespace

StreamResampler::StreamResampler(int input_rate, int output_rate)
    : input_rate_(input_rate), output_rate_(output_rate) {
  if (input_rate <= 0 || output_rate <= 0) throw std::invalid_argument("rates must be positive");
  const int common = std::gcd(input_rate, output_rate);
  in_step_ = input_rate / common;
  out_step_ = output_rate / common;
  // One pull serves outputs spanning at most kMaxPull - 1 input samples.
  outputs_per_pull_ = std::max<std::size_t>(
      1,
      static_cast<std::size_t>((static_cast<std::int64_t>(kMaxPull) - 1) * out_step_ / in_step_));

  // Row p holds the taps for an output p / kPhases of the way from input sample i to i + 1:
  // tap j weighs input sample i - (kTaps - 1 - kLookAhead) + j, at distance t from the
  // output. Going down in rate, the cutoff follows the output's Nyquist frequency.
  const std::vector<double> response =
      MinimumPhaseResponse(kCutoff * std::min(1.0, static_cast<double>(output_rate) / input_rate));
  table_.resize(static_cast<std::size_t>((kPhases + 1) * kTaps));
  std::vector<double> taps(kTaps);
  for (int p = 0; p <= kPhases; ++p) {
    const double fraction = static_cast<double>(p) / kPhases;
    float* row = table_.data() + static_cast<std::ptrdiff_t>(p) * kTaps;
    double sum = 0.0;
    for (int j = 0; j < kTaps; ++j) {
      const double t = fraction + (kTaps - 1 - kLookAhead) - j;
      taps[static_cast<std::size_t>(j)] = ResponseAt(response, t);
      sum += taps[static_cast<std::size_t>(j)];
    }
    // Each row sums to exactly one, so a constant level passes unchanged at every position.
    for (int j = 0; j < kTaps; ++j)
      row[j] = static_cast<float>(taps[static_cast<std::size_t>(j)] / sum);
  }

  // Before the first input sample the stream is silent.
  history_.assign(static_cast<std::size_t>(kTaps) + kMaxPull, 0.0F);
  history_start_ = -(kTaps - 1 - kLookAhead);
  history_count_ = static_cast<std::size_t>(kTaps - 1 - kLookAhead);
}

std::size_t StreamResampler::MakeRoom(std::size_t n) {
  const std::int64_t oldest = base_ - (kTaps - 1 - kLookAhead);
  const auto drop = static_cast<std::size_t>(std::max<std::int64_t>(0, oldest - history_start_));
  if (drop > 0) {
    std::copy(history_.begin() + static_cast<std::ptrdiff_t>(drop),
              history_.begin() + static_cast<std::ptrdiff_t>(history_count_), history_.begin());
    history_start_ += static_cast<std::int64_t>(drop);
    history_count_ -= drop;
  }
  const std::int64_t newest = BaseAfter(n - 1) + kLookAhead;
  const std::int64_t end = history_start_ + static_cast<std::int64_t>(history_count_);
  return static_cast<std::size_t>(std::max<std::int64_t>(0, newest + 1 - end));
}

void StreamResampler::NoteSound(std::span<const float> in) {
  const std::int64_t first = history_start_ + static_cast<std::int64_t>(history_count_ - in.size());
  for (std::size_t i = in.size(); i > 0; --i) {
    if (in[i - 1] != 0.0F) {
      last_sound_ = first + static_cast<std::int64_t>(i - 1);
      return;
    }
  }
}

void StreamResampler::SkipSilence(std::size_t outputs) {
  if (outputs == 0) return;
  // The input Render would have taken: up to what the last of these outputs reads.
  const std::int64_t end = std::max(history_start_ + static_cast<std::int64_t>(history_count_),
                                    BaseAfter(outputs - 1) + kLookAhead + 1);
  remainder_ += static_cast<std::int64_t>(outputs) * in_step_;
  base_ += remainder_ / out_step_;
  remainder_ %= out_step_;
  history_start_ = base_ - (kTaps - 1 - kLookAhead);
  history_count_ = static_cast<std::size_t>(std::max(end, history_start_) - history_start_);
  std::fill(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(history_count_), 0.0F);
}

float StreamResampler::Filter() const {
  // The position between two table rows, as an index and a weight.
  const std::int64_t scaled = remainder_ * kPhases;
  const auto row = static_cast<std::size_t>(scaled / out_step_);
  const float weight = static_cast<float>(scaled % out_step_) / static_cast<float>(out_step_);
  const float* low = table_.data() + row * kTaps;
  const float* high = low + kTaps;
  const float* in = history_.data() + (base_ - (kTaps - 1 - kLookAhead) - history_start_);
  float lower = 0.0F;
  float upper = 0.0F;
  for (int j = 0; j < kTaps; ++j) {
    lower += low[j] * in[j];
    upper += high[j] * in[j];
  }
  return lower + (upper - lower) * weight;
}

void StreamResampler::Advance() {
  remainder_ += in_step_;
  base_ += remainder_ / out_step_;
  remainder_ %= out_step_;
}

}  // namespace velmora::sound
