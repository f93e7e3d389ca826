// A radix-2 complex FFT, for designing the resampler's filter and measuring spectra.
#pragma once

#include <complex>
#include <span>

namespace velmora::sound {

// Transforms `data` in place; its size must be a power of two. The inverse is scaled by
// 1 / size, so that Inverse(Forward(x)) is x.
void FourierTransform(std::span<std::complex<double>> data, bool inverse);

}  // namespace velmora::sound
