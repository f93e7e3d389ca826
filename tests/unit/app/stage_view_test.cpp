// The stage player hosted in the browser box, driven through the window on the recording
// platform: the address opens the movie, the frame is drawn scaled, a click gives the
// stage the focus, keys reach its listener, its clock runs on the platform's ticks.
#include "app/stage_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "tests/support/pixels.h"
#include "tests/unit/player/test_movie.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::app {
namespace {

using namespace player::testing;
using Strings = std::vector<std::string>;

// A red square at stage pixels 100..200 under a clip `link` (300..400 x 100..200) whose
// press opens a web address; a key listener traces the keys; frame 2 traces its arrival
// and shows a second square at 100..200 x 250..350, then the movie stops.
swf::Movie StageMovie() {
  std::vector<swf::Action> listen = {Push({std::string("ear"), 0, std::string("Object")}),
                                     Op(ActionCode::kNewObject),
                                     Op(ActionCode::kSetVariable),
                                     Push({std::string("ear")}),
                                     Op(ActionCode::kGetVariable),
                                     Push({std::string("onKeyDown")}),
                                     Function("", {}, Trace("key down")),
                                     Op(ActionCode::kSetMember),
                                     Push({std::string("ear")}),
                                     Op(ActionCode::kGetVariable),
                                     Push({1, std::string("Key")}),
                                     Op(ActionCode::kGetVariable),
                                     Push({std::string("addListener")}),
                                     Op(ActionCode::kCallMethod),
                                     Op(ActionCode::kPop),
                                     Push({std::string("link")}),
                                     Op(ActionCode::kGetVariable),
                                     Push({std::string("onPress")}),
                                     Function("", {}, {GetUrl("http://example.com/", "_blank")}),
                                     Op(ActionCode::kSetMember)};
  return MakeMovie({Rectangle(1, 100, 100, 100, 100), Rectangle(2, 300, 100, 100, 100),
                    Sprite(12, {Place(1, 2), Show()}), Place(1, 1), Place(2, 12, "link"),
                    Script(listen), Show(), Place(3, 1, "", 0, 150), Script(Trace("frame 2")),
                    Script(CallMethod("_root", "stop")), Show()});
}

class StageViewTest : public toolkit::ToolkitTest {
 protected:
  // The movie lies at the path in the recording platform's files, as the user's own.
  StageViewTest() {
    path_ = "/tmp/velmora_stage_view.swf";
    platform_.files[path_.string()] = Bytes(StageMovie());
    box_ = &ShowBrowserBox(stage_);
  }

  std::uint32_t Pixel(double stage_x, double stage_y) const {
    const double scale = 746.0 / 550.0;
    const double top = (543 - 400 * scale) / 2;
    return test::PixelAt(window_->canvas(), static_cast<int>(stage_x * scale),
                         static_cast<int>(top + stage_y * scale));
  }
  int ClickX(double stage_x) const {
    return static_cast<int>(std::lround(stage_x * 746.0 / 550.0));
  }

  std::filesystem::path path_;
  Strings log_;
  StageView stage_{[this](const std::string& line) { log_.push_back(line); }};
  toolkit::BrowserBox* box_ = nullptr;
};

constexpr std::uint32_t kRed = 0xC82828;
constexpr std::uint32_t kWhite = 0xFFFFFF;

TEST_F(StageViewTest, TheAddressOpensTheMovieAndItIsDrawnScaled) {
  box_->SetAddress(path_.string());
  ASSERT_TRUE(box_->showing_document()) << (log_.empty() ? "" : log_.back());
  EXPECT_EQ(Pixel(150, 150), kRed);
  EXPECT_EQ(Pixel(197, 197), kRed) << "the square's far corner, scaled by 746/550";
  EXPECT_EQ(Pixel(204, 150), kWhite);
  EXPECT_EQ(Pixel(150, 96), kWhite);
  EXPECT_EQ(test::PixelAt(window_->canvas(), 745, 542), kWhite) << "the stage fills the board";
}

TEST_F(StageViewTest, AMovieThatCannotBeOpenedShowsTheCantShowPage) {
  box_->SetAddress((path_.parent_path() / "no-such-movie.swf").string());
  EXPECT_FALSE(box_->showing_document());
  EXPECT_FALSE(log_.empty()) << "the reason goes to the log";
}

// The movie the program carries, which says so at its first frame.
swf::Movie CarriedMovie() {
  return MakeMovie(
      {Rectangle(1, 100, 100, 100, 100), Place(1, 1), Script(Trace("carried")), Show()});
}

TEST_F(StageViewTest, AnythingButTheUsersOwnMovieAtTheAddressPlaysTheCarriedMovieWithALine) {
  const std::vector<uint8_t> carried = Bytes(CarriedMovie());
  struct Case {
    const char* name;
    std::function<void(platform::RecordingPlatform&, const std::string&)> plant;
    const char* reason;  // in the line; null: the file is played, nothing said
  };
  const std::vector<Case> cases = {
      {"the user's own movie", [](auto&, const auto&) {}, nullptr},
      {"another user's movie", [](auto& p, const auto& path) { p.foreign.insert(path); },
       "belongs to another user"},
      {"a FIFO or a link", [](auto& p, const auto& path) { p.not_regular.insert(path); },
       "is not a regular file"},
      {"a folder",
       [](auto& p, const auto& path) {
         p.files.erase(path);
         p.folders.insert(path);
       },
       "is a folder"},
      {"nothing", [](auto& p, const auto& path) { p.files.erase(path); }, "no file of that name"},
      {"junk of the user's own",
       [](auto& p, const auto& path) {
         p.files[path] = {'F', 'W', 'S', 9, 1};
       },
       "not a playable movie"},
  };
  for (const Case& c : cases) {
    platform_.files = {{path_.string(), Bytes(StageMovie())}};
    platform_.foreign.clear();
    platform_.not_regular.clear();
    platform_.folders.clear();
    c.plant(platform_, path_.string());
    auto& box = window_->Add(
        std::make_unique<toolkit::BrowserBox>(c.name, toolkit::Rect{0, 0, 100, 100}), nullptr);
    Strings log;
    StageView view([&log](const std::string& line) { log.push_back(line); }, nullptr, carried);
    box.Plug(&view);
    box.SetAddress(path_.string());
    ASSERT_TRUE(box.showing_document()) << c.name;
    const bool carried_played = std::find(log.begin(), log.end(), "carried") != log.end();
    EXPECT_EQ(carried_played, c.reason != nullptr) << c.name;
    const auto said = std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.find("plays the movie the program carries") != std::string::npos;
    });
    EXPECT_EQ(said, c.reason != nullptr ? 1 : 0) << c.name;
    if (c.reason != nullptr) {
      EXPECT_NE(log.front().find(path_.string()), std::string::npos) << log.front();
      EXPECT_NE(log.front().find(c.reason), std::string::npos) << c.name << ": " << log.front();
    }
  }
}

TEST_F(StageViewTest, TheCarriedAddressPlaysTheCarriedMovieWithoutReadingAFile) {
  const std::vector<uint8_t> carried = Bytes(CarriedMovie());
  Strings log;
  StageView view([&log](const std::string& line) { log.push_back(line); }, nullptr, carried);
  auto& box = window_->Add(
      std::make_unique<toolkit::BrowserBox>("carried box", toolkit::Rect{0, 0, 100, 100}), nullptr);
  box.Plug(&view);
  platform_.calls.clear();
  box.SetAddress(std::string(toolkit::kCarriedDocument));
  EXPECT_TRUE(box.showing_document());
  EXPECT_EQ(log, Strings{"carried"});
  EXPECT_TRUE(
      std::none_of(platform_.calls.begin(), platform_.calls.end(),
                   [](const std::string& call) { return call.starts_with("ReadOwnFile"); }));
}

TEST_F(StageViewTest, InASilentBoxTheStageReportsNothing) {
  auto& silent = window_->Add(
      std::make_unique<toolkit::BrowserBox>("silent box", toolkit::Rect{0, 0, 100, 100},
                                            toolkit::BrowserSettings{.silent = true}),
      nullptr);
  StageView quiet{[this](const std::string& line) { log_.push_back(line); }};
  silent.Plug(&quiet);
  silent.SetAddress((path_.parent_path() / "no-such-movie.swf").string());
  EXPECT_FALSE(silent.showing_document());
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(StageViewTest, AClickGivesTheStageFocusAndKeysReachIt) {
  box_->SetAddress(path_.string());
  Key('G');
  EXPECT_TRUE(std::find(log_.begin(), log_.end(), "key down") == log_.end()) << "no focus yet";
  Down(ClickX(50), ClickX(50));
  Up(ClickX(50), ClickX(50));
  EXPECT_EQ(window_->focus(), box_);
  EXPECT_TRUE(stage_.player().has_focus());
  Key('G');
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "key down"), 1);
}

TEST_F(StageViewTest, PressOnTheLinkOpensTheWebAddressAndShowsTheHand) {
  box_->SetAddress(path_.string());
  Move(ClickX(350), ClickX(150));
  EXPECT_EQ(stage_.CurrentCursor(), platform::Cursor::kHand);
  Move(ClickX(150), ClickX(150));
  EXPECT_EQ(stage_.CurrentCursor(), platform::Cursor::kArrow) << "plain artwork";
  Down(ClickX(350), ClickX(150));
  Up(ClickX(350), ClickX(150));
  EXPECT_EQ(
      std::count(platform_.calls.begin(), platform_.calls.end(), "OpenLink(http://example.com/)"),
      1);
}

TEST_F(StageViewTest, ThePlatformClockRunsTheFramesAtTheMovieRate) {
  box_->SetAddress(path_.string());
  platform_.AdvanceClock(40);
  EXPECT_EQ(stage_.player().frame_ticks(), 0u);
  platform_.AdvanceClock(1000);  // 12 frames' time
  EXPECT_GE(stage_.player().frame_ticks(), 11u);
  EXPECT_LE(stage_.player().frame_ticks(), 13u);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "frame 2"), 1);
}

struct CountingHost final : toolkit::ViewHost {
  int redraws = 0;
  std::vector<std::uint8_t> document = Bytes(StageMovie());  // what any path reads as
  void RequestRedraw() override { ++redraws; }
  void OpenWebAddress(const std::string&) override {}
  bool InputWaiting() override { return false; }
  bool silent() const override { return false; }
  bool ReadOwnFile(const std::string&, std::size_t, std::vector<std::uint8_t>& bytes,
                   std::string&) override {
    bytes = document;
    return true;
  }
};

// The view hands the platform's milliseconds to the player's clock: frames at the movie's
// rate, a stall caught up four frames at most, the wait until the next frame returned, and
// the 32-bit clock's wrap taken as the few milliseconds it is.
TEST_F(StageViewTest, TheViewsTicksRunThePlayersOneClock) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> ticks;
    uint64_t frames;
    int next_ms;  // what the last tick returned
  };
  constexpr std::uint32_t kLate = 0xFFFFFFC0;  // 64 ms before the clock wraps
  const Case cases[] = {
      {"the first tick starts the clock", {5000}, 0, 84},
      {"one frame period", {0, 84}, 1, 83},
      {"a stall of ten seconds", {0, 10'000}, 4, 84},
      {"a stall, then a frame later", {0, 10'000, 10'084}, 5, 83},
      {"across the clock's wrap", {kLate, kLate + 84}, 1, 83},
  };
  for (const Case& c : cases) {
    StageView view(nullptr);
    CountingHost host;
    view.Attach(host);
    ASSERT_TRUE(view.Open(path_.string()));
    int next = 0;
    for (const std::uint32_t now : c.ticks) next = view.Tick(now);
    EXPECT_EQ(view.player().frame_ticks(), c.frames) << c.name;
    EXPECT_EQ(next, c.next_ms) << c.name;
  }
}

TEST_F(StageViewTest, OnlyFramesThatChangeThePictureAskForARepaint) {
  StageView view(nullptr);
  CountingHost host;
  view.Attach(host);
  ASSERT_TRUE(view.Open(path_.string()));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 746, 543);
  cairo_t* cr = cairo_create(surface);
  view.Draw(cr, {746, 543});
  host.redraws = 0;
  int next = view.Tick(0);
  EXPECT_GT(next, 80);
  EXPECT_LE(next, 84);
  next = view.Tick(static_cast<std::uint32_t>(next));  // frame 2: the second square
  EXPECT_EQ(host.redraws, 1);
  for (std::uint32_t now = 200; now < 2000; now += 83) view.Tick(now);  // stopped: the same
  view.MouseMove({610, 475}, false);                                    // over nothing
  EXPECT_EQ(host.redraws, 1);
  view.Draw(cr, {746, 543});
  cairo_surface_flush(surface);
  const int y = static_cast<int>((543 - 400 * 746.0 / 550.0) / 2 + 300 * 746.0 / 550.0);
  EXPECT_EQ(test::PixelAt(surface, static_cast<int>(150 * 746.0 / 550.0), y), kRed);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST_F(StageViewTest, TheFrameTraceFiresOnceWhenThatFrameIsFirstDrawn) {
  StageView view(nullptr);
  CountingHost host;
  view.Attach(host);
  int reached = 0;
  view.TraceFrameDrawn(2, [&] { ++reached; });
  ASSERT_TRUE(view.Open(path_.string()));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 746, 543);
  cairo_t* cr = cairo_create(surface);
  view.Draw(cr, {746, 543});
  EXPECT_EQ(reached, 0) << "frame 1 drawn";
  view.Tick(0);
  view.Tick(90);  // frame 2 is on, though not drawn into the window yet
  EXPECT_EQ(reached, 0);
  view.Draw(cr, {746, 543});
  EXPECT_EQ(reached, 1);
  view.Draw(cr, {746, 543});
  EXPECT_EQ(reached, 1) << "only the first time";
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace velmora::app
