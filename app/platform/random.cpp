#include "app/platform/random.h"

#include <utility>

namespace velmora::platform {

int RandomGenerator::Next() {
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7fffu);
}

int RandomGenerator::Between(int low, int high) {
  if (low < 0) low = 0;
  if (high < 0) high = 0;
  if (low > high) std::swap(low, high);
  // The span fits an unsigned: both bounds are 0..INT_MAX.
  const auto span = static_cast<unsigned>(high - low) + 1u;
  const auto r = static_cast<unsigned>(Next());
  return low + static_cast<int>(r % span);
}

std::uint32_t ClockSeeder::SeedFor(std::uint32_t tick) {
  const std::uint32_t seed = tick + offset_;
  offset_ += (seed % 256u) + 100u;
  return seed;
}

}  // namespace velmora::platform
