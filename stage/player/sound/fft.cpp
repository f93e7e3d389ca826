#include "stage/player/sound/fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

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
  const double sign = inverse ? 1.0 : -1.0;
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = sign * 2.0 * std::numbers::pi / static_cast<double>(length);
    const std::size_t half = length / 2;
    for (std::size_t k = 0; k < half; ++k) {
      // Each twiddle factor once per length, from the angle rather than by repeated
      // multiplication, which would drift over 2^16 points.
      const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
      for (std::size_t start = 0; start < n; start += length) {
        const std::complex<double> odd = data[start + k + half] * w;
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
