#include "stage/swf/stage_fit.h"

#include <gtest/gtest.h>

namespace velmora::swf {
namespace {

constexpr int32_t Px(double pixels) { return static_cast<int32_t>(pixels * kTwipsPerPixel); }

TEST(StageFit, FitsUniformlyAndCentresInEitherDirection) {
  struct Case {
    const char* what;
    Rect frame;
    double width, height;
    double scale, offset_x, offset_y;
  } cases[] = {
      {"wider box: letterbox above and below",
       {0, Px(550), 0, Px(400)},
       746,
       543,
       746.0 / 550,
       0,
       (543 - 400 * 746.0 / 550) / 2},
      {"taller box: bars left and right", {0, Px(550), 0, Px(400)}, 550, 800, 1, 0, 200},
      {"fractional box",
       {0, Px(550), 0, Px(400)},
       287.3,
       291.9,
       287.3 / 550,
       0,
       (291.9 - 400 * 287.3 / 550) / 2},
      {"frame away from the origin", {Px(100), Px(200), Px(50), Px(100)}, 300, 100, 2, 50, 0},
      {"no box yet: the stage at its own size", {0, Px(550), 0, Px(400)}, 0, 0, 1, 0, 0},
      {"empty frame", {0, 0, 0, 0}, 746, 543, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StageFit fit = StageFit::Fit(c.frame, c.width, c.height);
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_NEAR(fit.offset_x, c.offset_x, 1e-9);
    EXPECT_NEAR(fit.offset_y, c.offset_y, 1e-9);
  }
}

TEST(StageFit, PointersMapToTheStageAndBack) {
  // A fractional scale and offset on both axes, and a frame that does not start at 0.
  const StageFit fit = StageFit::Fit({Px(-30), Px(520), Px(10), Px(410)}, 611.7, 487.25);
  double x = 0, y = 0;
  fit.ToStage(fit.offset_x, fit.offset_y, x, y);
  EXPECT_NEAR(x, Px(-30), 1e-9) << "the stage's corner is the frame's";
  EXPECT_NEAR(y, Px(10), 1e-9);
  fit.ToStage(fit.offset_x + 550 * fit.scale, fit.offset_y + 400 * fit.scale, x, y);
  EXPECT_NEAR(x, Px(520), 1e-6);
  EXPECT_NEAR(y, Px(410), 1e-6);
  for (const auto& [bx, by] : {std::pair{0.0, 0.0}, {123.456, 78.9}, {611.7, 487.25}}) {
    double sx = 0, sy = 0, back_x = 0, back_y = 0;
    fit.ToStage(bx, by, sx, sy);
    fit.ToBox(sx, sy, back_x, back_y);
    EXPECT_NEAR(back_x, bx, 1e-9);
    EXPECT_NEAR(back_y, by, 1e-9);
  }
}

}  // namespace
}  // namespace velmora::swf
