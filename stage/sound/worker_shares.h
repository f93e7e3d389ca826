// Spreading one-off work over a few worker threads, such as the notes' decoding at movie open.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::sound {

// How many workers `items` independent pieces of work are worth: one per core, at most 8.
inline std::size_t WorkerCount(std::size_t items) {
  return std::min<std::size_t>({std::max(1U, std::thread::hardware_concurrency()), 8, items});
}

// Calls share(w) for every w in 0..workers-1, each on a thread of its own and share 0 on the
// caller's. When no more threads can be had, the caller does the remaining shares itself.
// The first exception a share throws is rethrown here once every share has ended.
template <typename Share>
void RunShares(std::size_t workers, const Share& share) {
  std::vector<std::exception_ptr> failures(workers);
  auto guarded = [&](std::size_t w) {
    try {
      share(w);
    } catch (...) {
      failures[w] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    for (; started < workers; ++started) threads.emplace_back(guarded, started);
  } catch (const std::system_error&) {
  }
  for (std::size_t w = started; w < workers; ++w) guarded(w);
  if (workers > 0) guarded(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace velmora::sound
