// The program's random numbers: the C runtime's 32-bit linear congruential generator
// (the one whose seed 1 yields 41, 18467, 6334, ...), seeded from the clock.
#pragma once

#include <cstdint>

namespace velmora::platform {

class RandomGenerator {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }

  // Next raw output, 0..32767: bits 16 to 30 of the advanced state.
  int Next();

  // A value from low to high, both included. Negative bounds count as 0 and reversed
  // bounds are swapped, so every call has an answer.
  int Between(int low, int high);

 private:
  std::uint32_t state_ = 1;
};

// Seeds from a millisecond tick plus an offset that grows after each seeding, so that two
// seedings within the same millisecond still differ.
class ClockSeeder {
 public:
  // The seed to use at this tick; advances the offset.
  std::uint32_t SeedFor(std::uint32_t tick);
  std::uint32_t offset() const { return offset_; }

 private:
  std::uint32_t offset_ = 0;
};

}  // namespace velmora::platform
