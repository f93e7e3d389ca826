// The lock-free queue that carries note starts to the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace velmora::sound {

// A fixed-capacity queue for exactly one producer thread and one consumer thread. Neither
// side ever blocks or allocates: the audio callback may pop while the stage's thread pushes.
// Capacity must be a power of two. The indices run freely and are masked on use, so all
// Capacity slots hold items and a full queue is told from an empty one by the difference.
template <typename T, std::size_t Capacity>
class SpscQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0,
                "capacity must be a power of two");
  static_assert(std::atomic<std::size_t>::is_always_lock_free,
                "the audio thread must never wait on a lock inside an atomic");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  // Producer side. False when the queue is full; the item is then not taken.
  bool TryPush(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_cache_ == Capacity) {
      head_cache_ = head_.load(std::memory_order_acquire);
      if (tail - head_cache_ == Capacity) return false;
    }
    slots_[tail & kMask] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: true when nothing is waiting.
  bool Empty() const {
    return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
  }

  // Consumer side. Empty when nothing is waiting.
  std::optional<T> TryPop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_cache_) {
      tail_cache_ = tail_.load(std::memory_order_acquire);
      if (head == tail_cache_) return std::nullopt;
    }
    T item = slots_[head & kMask];
    head_.store(head + 1, std::memory_order_release);
    return item;
  }

 private:
  static constexpr std::size_t kMask = Capacity - 1;
  // Each side's index and its cached view of the other side's index share a cache line that
  // the other side never writes, so the two threads do not fight over lines.
  alignas(64) std::atomic<std::size_t> head_{0};
  std::size_t tail_cache_ = 0;  // consumer's last view of tail_
  alignas(64) std::atomic<std::size_t> tail_{0};
  std::size_t head_cache_ = 0;  // producer's last view of head_
  alignas(64) std::array<T, Capacity> slots_{};
};

}  // namespace velmora::sound
