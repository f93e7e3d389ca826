#include "app/toolkit/browser_box.h"

#include <gtest/gtest.h>

#include "app/toolkit/drawing_board.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::toolkit {
namespace {

using test::PixelAt;

// A browser box larger than its board and shifted up, as the window's is.
class BrowserBoxTest : public ToolkitTest {
 protected:
  explicit BrowserBoxTest(int scale = 1) : ToolkitTest(scale) {}
  BrowserBox& AddBox(HostedView* plugged) {
    auto& board =
        window_->Add(std::make_unique<DrawingBoard>("board", Rect{0, 0, 746, 543}), nullptr);
    auto& box = window_->Add(std::make_unique<BrowserBox>("box", Rect{0, -14, 750, 571}), &board);
    box.Plug(plugged);
    ShowAll();
    return box;
  }
  test::ProbeView view_;
};

TEST_F(BrowserBoxTest, WritingTheAddressOpensItInTheView) {
  BrowserBox& box = AddBox(&view_);
  EXPECT_EQ(view_.log, std::vector<std::string>{"attach"}) << "no address, nothing opened";
  box.SetAddress("/tmp/vlmr.swf");
  EXPECT_EQ(view_.Entries("open"), std::vector<std::string>{"open /tmp/vlmr.swf"});
  EXPECT_TRUE(box.showing_document());
}

TEST_F(BrowserBoxTest, TheViewFillsTheBoard) {
  BrowserBox& box = AddBox(&view_);
  box.SetAddress("/tmp/vlmr.swf");
  EXPECT_EQ(box.ViewArea(), (Rect{0, 14, 746, 543})) << "what shows of the box: the board";
  EXPECT_EQ(view_.last_area, (Size{746, 543}));
  EXPECT_EQ(PixelAt(window_->canvas(), 0, 0), view_.fill);
  EXPECT_EQ(PixelAt(window_->canvas(), 745, 542), view_.fill);
}

TEST_F(BrowserBoxTest, MouseInputReachesTheViewInItsAreaPixels) {
  BrowserBox& box = AddBox(&view_);
  box.SetAddress("/tmp/vlmr.swf");
  Move(373, 271);
  Down(373, 271);
  Up(0, 0);
  EXPECT_EQ(view_.Entries("move"), std::vector<std::string>{"move 373,271"});
  EXPECT_EQ(view_.Entries("down"), std::vector<std::string>{"down 373,271"});
  EXPECT_EQ(view_.Entries("up"), std::vector<std::string>{"up 0,0"});
  EXPECT_EQ(window_->focus(), &box) << "a click gives the box the focus";
  EXPECT_EQ(view_.Entries("focus"), std::vector<std::string>{"focus 1"});
}

// At scale 2 the view draws at the window's full resolution: its area and its pointer in
// device pixels, the pointer in the middle of the 2 x 2 a pixel of the box covers.
class ScaledBrowserBoxTest : public BrowserBoxTest {
 protected:
  ScaledBrowserBoxTest() : BrowserBoxTest(2) {}
};

TEST_F(ScaledBrowserBoxTest, TheViewDrawsAndTakesThePointerInDevicePixels) {
  BrowserBox& box = AddBox(&view_);
  view_.dot = true;
  box.SetAddress("/tmp/vlmr.swf");
  EXPECT_EQ(view_.last_area, (Size{1492, 1086}));
  EXPECT_EQ(PixelAt(window_->canvas(), 0, 0), 0u) << "one unit of the view is one pixel";
  EXPECT_EQ(PixelAt(window_->canvas(), 1, 0), view_.fill);
  EXPECT_EQ(PixelAt(window_->canvas(), 0, 1), view_.fill);
  EXPECT_EQ(PixelAt(window_->canvas(), 1491, 1085), view_.fill);
  Move(373, 271);
  Down(10, 20);
  EXPECT_EQ(view_.Entries("move"), std::vector<std::string>{"move 747,543"});  // 746.5, 542.5
  EXPECT_EQ(view_.Entries("down"), std::vector<std::string>{"down 21,41"});
}

TEST_F(BrowserBoxTest, ThePointerIsWhatTheViewWants) {
  BrowserBox& box = AddBox(&view_);
  box.SetAddress("/tmp/vlmr.swf");
  view_.cursor = Cursor::kHand;
  Move(100, 100);
  EXPECT_EQ(platform_.cursor, Cursor::kHand);
  view_.cursor = Cursor::kArrow;
  Move(101, 100);
  EXPECT_EQ(platform_.cursor, Cursor::kArrow);
}

TEST_F(BrowserBoxTest, RepaintsWhenTheViewAsksOnceItsCallHasReturned) {
  BrowserBox& box = AddBox(&view_);
  box.SetAddress("/tmp/vlmr.swf");
  view_.tick_interval = 83;
  EXPECT_EQ(window_->TickControls(), 83);
  view_.fill = 0x112233;
  view_.host->RequestRedraw();
  EXPECT_NE(PixelAt(window_->canvas(), 10, 10), 0x112233u) << "not inside the view's call";
  window_->TickControls();
  EXPECT_EQ(PixelAt(window_->canvas(), 10, 10), 0x112233u);
}

TEST_F(BrowserBoxTest, TheViewIsTickedOnThePlatformsTimerAlsoDuringAWait) {
  BrowserBox& box = AddBox(&view_);
  view_.tick_interval = 83;
  EXPECT_FALSE(platform_.timer_due) << "nothing to tick before a document is open";
  platform_.tick = 1000;
  box.SetAddress("/tmp/vlmr.swf");
  platform_.Wait(500);
  EXPECT_EQ(view_.Entries("tick"),
            (std::vector<std::string>{"tick 1000", "tick 1083", "tick 1166", "tick 1249",
                                      "tick 1332", "tick 1415", "tick 1498"}));
  view_.tick_interval = -1;  // the view wants no more ticks
  platform_.Wait(500);
  EXPECT_EQ(view_.Entries("tick").size(), 8u);
  EXPECT_FALSE(platform_.timer_due);
}

// A movie's frames count from its opening: the time the caller spends after writing the
// address (showing the window, choosing a song) must not delay them.
TEST_F(BrowserBoxTest, TheViewsClockStartsWhenItOpens) {
  BrowserBox& box = AddBox(&view_);
  view_.tick_interval = 83;
  platform_.tick = 1000;
  box.SetAddress("/tmp/vlmr.swf");
  EXPECT_EQ(view_.Entries("tick"), std::vector<std::string>{"tick 1000"}) << "ticked at once";
  platform_.tick = 1040;  // the caller's own work
  platform_.Wait(100);
  EXPECT_EQ(view_.Entries("tick"), (std::vector<std::string>{"tick 1000", "tick 1083"}));
}

TEST_F(BrowserBoxTest, ShowsThatItCannotShowThePage) {
  struct Case {
    const char* what;
    bool plugged;
    bool open_succeeds;
  };
  for (const Case& c :
       {Case{"no view plugged in", false, true}, Case{"the view can't open it", true, false}}) {
    SCOPED_TRACE(c.what);
    window_ = std::make_unique<Window>(platform_, WindowSettings{.title = "t",
                                                                 .client = {746, 543},
                                                                 .outer = {752, 572},
                                                                 .drag_anywhere = true,
                                                                 .esc_closes = true});
    window_->Create();
    view_.open_succeeds = c.open_succeeds;
    BrowserBox& box = AddBox(c.plugged ? &view_ : nullptr);
    EXPECT_EQ(test::CountOtherThan(window_->canvas(), 0, 0, 746, 543, 0xffffff), 0)
        << "no address: a blank page";
    box.SetAddress("/tmp/missing.swf");
    EXPECT_FALSE(box.showing_document());
    EXPECT_GT(test::CountOtherThan(window_->canvas(), 0, 0, 746, 120, 0xffffff), 100)
        << "the page says it can't show the file";
    Key('A');
    Move(50, 50);
    EXPECT_TRUE(view_.Entries("key").empty());
    EXPECT_TRUE(view_.Entries("move").empty());
  }
}

}  // namespace
}  // namespace velmora::toolkit
