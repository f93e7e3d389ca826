#include "stage/player/sound/soft_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stage/player/sound/offline_render.h"
#include "stage/player/sound/sound_bank.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

TEST(SoftClipTest, TransparentUpToTheKnee) {
  for (const float x : {0.0F, 1e-6F, 0.1F, -0.3F, 0.5F, -0.7F, kSoftClipKnee, -kSoftClipKnee}) {
    EXPECT_EQ(SoftClip(x), x) << x;
  }
}

TEST(SoftClipTest, AboveTheKneeStaysWithinFullScaleAndKeepsOrderAndSign) {
  float previous = SoftClip(kSoftClipKnee);
  for (float x = kSoftClipKnee + 0.001F; x < 300.0F; x *= 1.01F) {
    const float y = SoftClip(x);
    ASSERT_LE(y, 1.0F) << x;
    ASSERT_LE(y, x) << x;
    ASSERT_GE(y, previous) << x;
    ASSERT_EQ(SoftClip(-x), -y) << x;
    previous = y;
  }
  EXPECT_GT(SoftClip(300.0F), 0.999F);
}

TEST(SoftClipTest, NoCornerAtTheKnee) {
  constexpr float kStep = 1e-3F;
  const float slope = (SoftClip(kSoftClipKnee + kStep) - SoftClip(kSoftClipKnee)) / kStep;
  EXPECT_NEAR(slope, 1.0F, 0.01F);
}

// Hundreds of full-scale notes in phase: the sum is far beyond full scale, the output never
// is, and it never wraps to the other sign as a 16-bit sum would.
TEST(SoftClipTest, ManyLoudNotesNeverExceedFullScale) {
  const std::vector<testing::Samples> notes{testing::Sine(200.0, 0.99, 4000)};
  const SoundBank bank(notes, 48000);
  std::vector<TimedStart> starts;
  for (std::size_t i = 0; i < 256; ++i) starts.push_back({0, 0});
  const std::vector<float> out = RenderOffline(bank, starts, 20000);
  const std::vector<float> note = testing::Levels(bank.note(0));
  for (std::size_t i = 0; i < note.size(); ++i) {
    ASSERT_LE(std::fabs(out[i]), 1.0F) << i;
    if (std::fabs(note[i]) > 0.01F) {
      ASSERT_EQ(std::signbit(out[i]), std::signbit(note[i])) << i;
    }
  }
  float loudest = 0.0F;
  for (const float sample : out) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_GT(loudest, 0.99F);
}

}  // namespace
}  // namespace velmora::sound
