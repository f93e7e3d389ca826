#include "app/platform/wait.h"

#include <chrono>

namespace velmora::platform {

void WaitProcessingEvents(int milliseconds, const std::function<void(int timeout_ms)>& pump,
                          const std::function<bool()>& over) {
  if (milliseconds <= 0) return;
  const auto ended = [&] { return over && over(); };
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!ended()) {
    // Rounded up, so the pump never wakes early and spins on a zero timeout.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pump(static_cast<int>(left.count()));
  }
  if (!ended()) pump(0);
}

}  // namespace velmora::platform
