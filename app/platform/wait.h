// The wait that keeps the window alive: events go on being processed, so handlers run,
// until the time is up.
#pragma once

#include <functional>

namespace velmora::platform {

// Calls `pump(timeout_ms)` (dispatch what is pending, else block up to timeout_ms for an
// event) until at least `milliseconds` have passed on the steady clock, then once more
// with 0 so that what arrived by the deadline is handled. Returns at once for 0 or less,
// and as soon as `over` (if given) says there is nothing left to wait for.
void WaitProcessingEvents(int milliseconds, const std::function<void(int timeout_ms)>& pump,
                          const std::function<bool()>& over = {});

}  // namespace velmora::platform
