#include "stage/sound/worker_shares.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace velmora::sound {
namespace {

// A share that fails does not stop the others, and its exception reaches the caller once
// all have ended: the note decoding at movie open reports a bad note instead of ending the
// program.
TEST(RunSharesTest, AFailedShareReachesTheCallerAfterEveryShareHasRun) {
  for (const std::size_t failing : {std::size_t{0}, std::size_t{2}}) {
    std::vector<std::atomic<int>> ran(4);
    EXPECT_THROW(RunShares(ran.size(),
                           [&](std::size_t w) {
                             ++ran[w];
                             if (w == failing) throw std::runtime_error("share failed");
                           }),
                 std::runtime_error)
        << "share " << failing;
    for (std::size_t w = 0; w < ran.size(); ++w) EXPECT_EQ(ran[w], 1) << w;
  }
}

}  // namespace
}  // namespace velmora::sound
