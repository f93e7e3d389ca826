#include "stage/sound/spsc_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace velmora::sound {
namespace {

TEST(SpscQueueTest, FullRefusesWithoutTakingAndOrderSurvivesWrapping) {
  SpscQueue<int, 4> queue;
  int next_in = 0;
  int next_out = 0;
  for (int round = 0; round < 10; ++round) {
    while (queue.TryPush(next_in)) ++next_in;
    EXPECT_EQ(next_in - next_out, 4);  // exactly the capacity, then refused
    for (int i = 0; i < 3; ++i) {
      const auto item = queue.TryPop();
      ASSERT_TRUE(item.has_value());
      EXPECT_EQ(*item, next_out++);
    }
  }
  while (const auto item = queue.TryPop()) EXPECT_EQ(*item, next_out++);
  EXPECT_EQ(next_out, next_in);
  EXPECT_FALSE(queue.TryPop().has_value());
}

template <typename Queue>
void ProducerAndConsumerThreads() {
  constexpr std::uint32_t kItems = 500000;
  Queue queue;
  std::thread producer([&] {
    for (std::uint32_t i = 0; i < kItems; ++i) {
      while (!queue.TryPush(i)) std::this_thread::yield();
    }
  });
  std::uint32_t expected = 0;
  std::uint32_t out_of_order = 0;
  while (expected < kItems) {
    if (const auto item = queue.TryPop()) {
      if (*item != expected) ++out_of_order;
      expected = *item + 1;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_EQ(out_of_order, 0U);
  EXPECT_FALSE(queue.TryPop().has_value());
}

// Every item pushed on one thread arrives once, in order, on the other; small capacities
// make the two sides meet at full and empty all the time.
TEST(SpscQueueTest, NothingLostBetweenTwoThreadsCapacity2) {
  ProducerAndConsumerThreads<SpscQueue<std::uint32_t, 2>>();
}
TEST(SpscQueueTest, NothingLostBetweenTwoThreadsCapacity16) {
  ProducerAndConsumerThreads<SpscQueue<std::uint32_t, 16>>();
}
TEST(SpscQueueTest, NothingLostBetweenTwoThreadsCapacity1024) {
  ProducerAndConsumerThreads<SpscQueue<std::uint32_t, 1024>>();
}

}  // namespace
}  // namespace velmora::sound
