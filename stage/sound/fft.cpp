#include "stage/sound/fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmora::sound {

void FourierTransform(std::span<std::complex<double>> data, bool inverse) {
  const std::size_t n = data.size();
  if (n == 0 || (n & (n - 1)) != 0) throw std::invalid_argument("size must be a power of two");
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j |= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  // The twiddle factors of the largest stage, once; each smaller stage takes every
  // (n / length)-th of them.
  std::vector<std::complex<double>> twiddles(n / 2);
  const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(n);
  for (std::size_t k = 0; k < twiddles.size(); ++k) {
    twiddles[k] = std::polar(1.0, angle * static_cast<double>(k));
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::size_t half = length / 2;
    const std::size_t stride = n / length;
    for (std::size_t start = 0; start < n; start += length) {
      for (std::size_t k = 0; k < half; ++k) {
        // Multiplied out by hand: the library's operator also mends infinities, at the price
        // of a call per product.
        const std::complex<double> a = data[start + k + half];
        const std::complex<double> w = twiddles[k * stride];
        const std::complex<double> odd(a.real() * w.real() - a.imag() * w.imag(),
                                       a.real() * w.imag() + a.imag() * w.real());
        data[start + k + half] = data[start + k] - odd;
        data[start + k] += odd;
      }
    }
  }
  if (inverse) {
    for (std::complex<double>& value : data) value /= static_cast<double>(n);
  }
}

}  // namespace velmora::sound
