#include "stage/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "tests/unit/render/fixtures.h"

namespace velmora::render {
namespace {

using namespace testing;  // NOLINT: the fixtures

// A frame renderer fed as the cairo artist feeds it: each list with what differs from the
// one before, told here by comparing items as the engine compares the steps of its
// pictures (step by step for lists of one length, else one run between what both begin
// and end with).
class FedRenderer : public FrameRenderer {
 public:
  using FrameRenderer::FrameRenderer;

  std::size_t Feed(const DrawList& list, const swf::Rgba& background) {
    ItemChanges changes;
    changes.whole = !last_;
    if (last_ && last_->size() == list.size()) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (!(list[i] == (*last_)[i])) changes.runs.push_back({i, i + 1, i, i + 1});
      }
    } else if (last_) {
      const DrawList& a = *last_;
      std::size_t head = 0, tail = 0;
      while (head < a.size() && head < list.size() && a[head] == list[head]) ++head;
      while (tail < a.size() - head && tail < list.size() - head &&
             a[a.size() - 1 - tail] == list[list.size() - 1 - tail]) {
        ++tail;
      }
      changes.runs.push_back({head, a.size() - tail, head, list.size() - tail});
    }
    last_ = list;
    return FrameRenderer::Render(list, changes, background);
  }

 private:
  std::optional<DrawList> last_;
};

// A few overlapping gradient shapes, a masked group and a small object that changes.
class FrameRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    swf::GradientFill wall;
    wall.matrix = ScaleTranslate(0.02, 0.02, 275, 200);
    wall.gradient.stops = {{0, {200, 220, 100, 255}}, {255, {20, 60, 180, 255}}};
    wall_ = Prepare(RectShape(1, wall, 0, 0, 550, 400), library_);
    swf::GradientFill round = wall;
    round.kind = swf::GradientFill::Kind::kRadial;
    round.matrix = ScaleTranslate(0.003, 0.003, 50, 50);
    blob_ = Prepare(RectShape(2, round, 0, 0, 100, 100), library_);
    up_ = Prepare(RectShape(3, swf::SolidFill{{250, 250, 250, 255}}, 0, 0, 20, 60), library_);
    down_ = Prepare(RectShape(4, swf::SolidFill{{90, 90, 90, 255}}, 0, 8, 20, 68), library_);
    mask_ = Prepare(RectShape(5, swf::SolidFill{{0, 0, 0, 255}}, 0, 0, 300, 40), library_);
  }

  DrawList scene(bool pressed, double mask_width = 1, int key_down = 4, int blobs = 12) const {
    DrawList list{DrawItem::Draw(wall_, kIdentity)};
    for (int i = 0; i < blobs; ++i)
      list.push_back(DrawItem::Draw(blob_, Translate(40.0 * i, 30 + 20 * (i % 3))));
    list.push_back(DrawItem::marker(DrawItem::Op::kPushMask));
    list.push_back(DrawItem::Draw(mask_, ScaleTranslate(mask_width, 1, 100, 300)));
    list.push_back(DrawItem::marker(DrawItem::Op::kBeginMasked));
    list.push_back(DrawItem::Draw(blob_, ScaleTranslate(4, 0.5, 80, 290)));
    list.push_back(DrawItem::marker(DrawItem::Op::kPopMask));
    for (int k = 0; k < 10; ++k) {
      const bool down = pressed && k == key_down;
      list.push_back(DrawItem::Draw(down ? down_ : up_, Translate(150 + 22.0 * k, 200)));
    }
    list.push_back(DrawItem::Draw(blob_, Translate(200, 220), {}, {}));  // over the keys
    return list;
  }

  static bool same_pixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int h = cairo_image_surface_get_height(a);
    const int stride = cairo_image_surface_get_stride(a);
    for (int y = 0; y < h; ++y) {
      const auto* ra = cairo_image_surface_get_data(a) + y * stride;
      const auto* rb = cairo_image_surface_get_data(b) + y * stride;
      for (int x = 0; x < stride; ++x) {
        // A gradient evaluated from another span start may round one level apart.
        if (std::abs(ra[x] - rb[x]) > 1) {
          ADD_FAILURE() << "differs at byte " << x << " of row " << y << ": " << int{ra[x]}
                        << " vs " << int{rb[x]};
          return false;
        }
      }
    }
    return true;
  }

  CharacterLibrary library_;
  PreparedCharacter wall_, blob_, up_, down_, mask_;
  const swf::Rect stage_{0, Px(550), 0, Px(400)};
  const swf::Rgba white_{255, 255, 255, 255};
};

TEST_F(FrameRendererTest, UnchangedFrameRedrawsNothing) {
  FedRenderer renderer(stage_, 746, 543);
  EXPECT_EQ(renderer.Feed(scene(false), white_), 1u);  // the first frame: all of it
  EXPECT_EQ(renderer.Feed(scene(false), white_), 0u);
}

TEST_F(FrameRendererTest, PartialRedrawMatchesAFullRedraw) {
  struct Case {
    const char* what;
    DrawList before, after;
  };
  DrawList removed = scene(true);
  removed.erase(removed.begin() + 3);
  for (const Case& c : {Case{"key pressed", scene(false), scene(true)},
                        Case{"key released", scene(true), scene(false)},
                        Case{"mask grows", scene(false, 0.2), scene(false, 0.9)},
                        Case{"object removed", scene(true), removed},
                        Case{"object added", removed, scene(false)}}) {
    SCOPED_TRACE(c.what);
    FedRenderer partial(stage_, 746, 543);
    partial.Feed(c.before, white_);
    EXPECT_GE(partial.Feed(c.after, white_), 1u);
    FedRenderer full(stage_, 746, 543);
    full.Feed(c.after, white_);
    EXPECT_TRUE(same_pixels(partial.surface(), full.surface()));
  }
}

TEST_F(FrameRendererTest, KeptBottomLayerFollowsTheChanges) {
  FedRenderer renderer(stage_, 746, 543);
  renderer.Feed(scene(false), white_);
  renderer.Feed(scene(true, 1, 4), white_);
  EXPECT_EQ(renderer.base_items(), 0u);  // one change says nothing yet about what stays
  renderer.Feed(scene(false), white_);
  EXPECT_EQ(renderer.base_items(), 0u);  // not while frames change
  EXPECT_EQ(renderer.Feed(scene(false), white_), 0u);
  // Everything under the changed key (wall, blobs, the masked group, keys 0 to 3).
  EXPECT_EQ(renderer.base_items(), 22u);
  const DrawList later = scene(true, 1, 7);
  renderer.Feed(later, white_);
  EXPECT_EQ(renderer.base_items(), 22u);
  FedRenderer full(stage_, 746, 543);
  full.Feed(later, white_);
  EXPECT_TRUE(same_pixels(renderer.surface(), full.surface()));

  // A change inside the kept part: it is dropped, and the frame is still right.
  DrawList moved_blob = later;
  moved_blob[2].matrix = ToCairo(Translate(300, 250));
  renderer.Feed(moved_blob, white_);
  EXPECT_EQ(renderer.base_items(), 0u);
  FedRenderer full_moved(stage_, 746, 543);
  full_moved.Feed(moved_blob, white_);
  EXPECT_TRUE(same_pixels(renderer.surface(), full_moved.surface()));
}

TEST_F(FrameRendererTest, KeptLayerNeverEndsInsideAMask) {
  FedRenderer renderer(stage_, 746, 543);
  renderer.Feed(scene(false, 0.5, 4, 30), white_);
  renderer.Feed(scene(false, 0.6, 4, 30), white_);  // the mask itself changes (item 32)
  renderer.Feed(scene(false, 0.7, 4, 30), white_);
  renderer.Feed(scene(false, 0.7, 4, 30), white_);
  EXPECT_EQ(renderer.base_items(), 31u);  // stops before the mask's PushMask
  FedRenderer full(stage_, 746, 543);
  full.Feed(scene(false, 0.7, 4, 30), white_);
  EXPECT_TRUE(same_pixels(renderer.surface(), full.surface()));
}

// The renderer redraws what it is told changed, and compares nothing itself; changes that
// do not fit the last list are not trusted: everything is redrawn.
TEST_F(FrameRendererTest, RedrawsTheChangesItIsToldOfAndAllWhenTheyDoNotFit) {
  const DrawList before = scene(false), after = scene(true);
  const std::size_t key = 22;  // the wall, 12 blobs, the masked group's 5 items, keys 0 to 3
  ASSERT_FALSE(before[key] == after[key]);
  const std::size_t whole_image = 746u * 543u;
  FrameRenderer told(stage_, 746, 543);
  told.Render(before, {}, white_);
  EXPECT_EQ(told.Render(after, {false, {}}, white_), 0u) << "told of nothing";
  EXPECT_EQ(told.Render(after, {false, {{key, key + 1, key, key + 1}}}, white_), 1u);
  EXPECT_LT(told.last_pixels(), whole_image);
  FedRenderer full(stage_, 746, 543);
  full.Feed(after, white_);
  EXPECT_TRUE(same_pixels(told.surface(), full.surface()));

  const struct {
    const char* what;
    ItemChanges::Run run;
  } unfit[] = {{"past the end", {29, 30, 29, 30}},
               {"uneven stretches", {key, key + 1, key + 1, key + 2}},
               {"backwards", {key + 1, key, key + 1, key}}};
  for (const auto& c : unfit) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(told.Render(after, {false, {c.run}}, white_), 1u);
    EXPECT_GT(told.last_pixels(), whole_image) << "everything redrawn";
  }
}

TEST_F(FrameRendererTest, ChangedBackgroundOrSizeRedrawsEverything) {
  FedRenderer renderer(stage_, 746, 543);
  renderer.Feed(scene(false), white_);
  EXPECT_EQ(renderer.Feed(scene(false), {0, 0, 0, 255}), 1u);
  renderer.Resize(550, 400);
  EXPECT_EQ(renderer.Feed(scene(false), {0, 0, 0, 255}), 1u);
  EXPECT_EQ(cairo_image_surface_get_width(renderer.surface()), 550);
}

}  // namespace
}  // namespace velmora::render

namespace velmora::render {
namespace {

using namespace testing;  // NOLINT: the fixtures

// Thousands of shapes over the whole stage: the frame is drawn as far as the budget goes,
// the rest is left out, and the next unchanged frame costs nothing (the window answers).
// The stage-like scene stays well inside it. The pixels alone end this frame: a slow
// machine (Wine, a loaded one) would otherwise run out of time first, and a frame cut short
// by time is drawn again.
TEST_F(FrameRendererTest, AFrameThatPassesTheDrawingBudgetIsDrawnInPart) {
  FedRenderer renderer(stage_, 746, 543);
  DrawBudget budget;
  budget.max_milliseconds = 1e9;
  renderer.SetBudget(budget);
  DrawList heavy(16000, DrawItem::Draw(wall_, kIdentity));
  EXPECT_EQ(renderer.Feed(heavy, white_), 1u);
  EXPECT_TRUE(renderer.last_cut_short());
  EXPECT_LE(renderer.last_pixels(), budget.max_pixels);
  EXPECT_GT(renderer.last_pixels(), budget.max_pixels / 2);
  EXPECT_EQ(renderer.Feed(heavy, white_), 0u);

  renderer.Feed(scene(true), white_);
  EXPECT_FALSE(renderer.last_cut_short());
  EXPECT_LT(renderer.last_pixels() * 10, budget.max_pixels);
}

// A frame gives way to input that waits: it stops where it is, every render before that
// input is handled gives way at once, and the next render after it draws the frame whole
// again. Without input waiting the same frame is drawn whole.
TEST_F(FrameRendererTest, AFrameGivesWayToWaitingInput) {
  const DrawList forty(40, DrawItem::Draw(wall_, kIdentity));  // within the pixel budget
  bool waiting = true;
  int asked = 0;
  DrawBudget budget;
  budget.give_way_after_milliseconds = -1;  // at once, so that the test needs no clock
  // Only waiting input cuts these frames short: a slow machine (Wine, a loaded one) would
  // otherwise run out of time on the frame drawn whole.
  budget.max_milliseconds = 1e9;
  budget.input_waiting = [&] {
    ++asked;
    return waiting;
  };
  FedRenderer renderer(stage_, 746, 543);
  renderer.SetBudget(budget);
  renderer.Feed(forty, white_);
  EXPECT_TRUE(renderer.last_cut_short());
  EXPECT_TRUE(renderer.last_out_of_time()) << "its host asks for the next frame";
  EXPECT_EQ(renderer.last_pixels(), 0u) << "it gave way before the first item";
  EXPECT_GE(asked, 1);

  budget.give_way_after_milliseconds = 60000;  // only the input still waiting stops it now
  renderer.SetBudget(budget);
  renderer.Feed(forty, white_);
  EXPECT_TRUE(renderer.last_cut_short());
  EXPECT_EQ(renderer.last_pixels(), 0u) << "the input still waits: at once";

  waiting = false;
  EXPECT_EQ(renderer.Feed(forty, white_), 1u) << "the frame cut short is drawn again";
  EXPECT_FALSE(renderer.last_cut_short());
  EXPECT_FALSE(renderer.last_out_of_time());
  FedRenderer whole(stage_, 746, 543);
  whole.Feed(forty, white_);
  EXPECT_EQ(renderer.last_pixels(), whole.last_pixels());
  EXPECT_TRUE(same_pixels(renderer.surface(), whole.surface()));
}

// The clock's own limit counts only past a stage-like share of the frame, so that a slow
// machine never cuts the stage's frame short; past it the frame stops at once when the
// time is up (here: none at all). The share is the image's own: at twice the size (a window
// at scale 2) the same stage-like frame covers four times the pixels.
TEST_F(FrameRendererTest, TheClockCountsOnlyPastAStageLikeFrame) {
  DrawBudget no_time;
  no_time.max_milliseconds = -1;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const int width = 746 * scale;
    const int height = 543 * scale;
    const std::size_t image = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Two walls under the scene: beyond a fixed 2 M pixels at scale 2.
    DrawList stage_list = scene(false);
    stage_list.insert(stage_list.begin(), DrawItem::Draw(wall_, kIdentity));
    FedRenderer stage_like(stage_, width, height);
    stage_like.SetBudget(no_time);
    stage_like.Feed(stage_list, white_);
    EXPECT_FALSE(stage_like.last_cut_short()) << stage_like.last_pixels() << " pixels";

    const DrawList forty(40, DrawItem::Draw(wall_, kIdentity));  // 40 images' worth
    FedRenderer heavy(stage_, width, height);
    heavy.SetBudget(no_time);
    heavy.Feed(forty, white_);
    EXPECT_TRUE(heavy.last_cut_short());
    EXPECT_TRUE(heavy.last_out_of_time());
    EXPECT_GT(heavy.last_pixels(), 5 * image);
    EXPECT_LE(heavy.last_pixels(), 6 * image) << "the first item past the share is not drawn";
  }
}

// A budget spent inside a mask still closes it: the frame holds what was drawn before.
TEST_F(FrameRendererTest, ABudgetSpentInsideAMaskLeavesAWholeFrame) {
  const DrawList list = scene(false);
  // What the items up to the mask cost: the budget runs out at the masked blob.
  DrawList up_to_mask(list.begin(), list.begin() + 16);
  up_to_mask.push_back(DrawItem::marker(DrawItem::Op::kPopMask));
  FedRenderer probe(stage_, 746, 543);
  probe.Feed(up_to_mask, white_);
  ASSERT_FALSE(probe.last_cut_short());
  FedRenderer cut(stage_, 746, 543);
  DrawBudget budget;
  budget.max_pixels = probe.last_pixels();
  cut.SetBudget(budget);
  cut.Feed(list, white_);
  EXPECT_TRUE(cut.last_cut_short());
  EXPECT_EQ(cairo_surface_status(cut.surface()), CAIRO_STATUS_SUCCESS);
  EXPECT_TRUE(same_pixels(cut.surface(), probe.surface())) << "the mask closed, nothing more";
  budget.max_pixels = 1;  // nothing drawn: the background alone
  FedRenderer none(stage_, 746, 543);
  none.SetBudget(budget);
  none.Feed(list, white_);
  EXPECT_TRUE(none.last_cut_short());
  cairo_surface_flush(none.surface());
  const auto* pixel = cairo_image_surface_get_data(none.surface());
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 255);
}

}  // namespace
}  // namespace velmora::render
