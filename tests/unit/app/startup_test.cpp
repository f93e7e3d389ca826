#include "app/startup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/platform/recording_platform.h"
#include "app/toolkit/browser_box.h"
#include "app/toolkit/picture_button.h"
#include "songbook/catalogue.h"
#include "stage/movie/stored_movie.h"
#include "tests/support/probe_view.h"

namespace velmora::app {
namespace {

// A window whose property reads and writes go into the platform's call log, so the order of
// window and system operations shows in one list.
struct LoggedWindow {
  platform::RecordingPlatform& platform;
  bool closed = false;
  int scale = 1;
  bool Closed() const { return closed; }
  int Scale() const { return scale; }
  void Log(std::string call) { platform.calls.push_back(std::move(call)); }
  bool SetAddress(std::string_view box, std::string address) {
    Log("SetAddress(" + std::string(box) + ", " + address + ")");
    return true;
  }
  void SetVisible(bool visible) {
    Log(std::string("SetVisible(") + (visible ? "true" : "false") + ")");
  }
  bool SetControlVisible(std::string_view control, bool visible) {
    Log("SetControlVisible(" + std::string(control) + ", " + (visible ? "true" : "false") + ")");
    return true;
  }
  bool SetLabelText(std::string_view label, std::string text) {
    Log("SetLabelText(" + std::string(label) + ", " + text + ")");
    return true;
  }
  bool SetChecked(int position, bool checked) {
    Log("SetChecked(" + std::to_string(position) + ", " + (checked ? "true" : "false") + ")");
    return true;
  }
  bool SetFocus(std::string_view control) {
    Log("SetFocus(" + std::string(control) + ")");
    return true;
  }
  int Left() {
    Log("Left()");
    return platform.frame.left;
  }
  int Top() {
    Log("Top()");
    return platform.frame.top;
  }
};

const std::vector<std::uint8_t> kMovie = {'C', 'W', 'S', 6, 1, 2, 3, 4};

// The created handler's calls: the deployment's (up to the box's address), then the rest
// for the song drawn and the window's corner after the wait.
std::vector<std::string> CreatedCalls(std::vector<std::string> calls, const std::string& address,
                                      int song, platform::Point corner) {
  calls.push_back("SetAddress(" + std::string(kBrowserBox) + ", " + address + ")");
  calls.push_back("SetVisible(true)");
  calls.push_back("SeedRandom()");
  calls.push_back("RandomInteger(1, 6) = " + std::to_string(song));
  const songbook::SongEntry& entry = *songbook::FindSong(song);
  calls.push_back("SetLabelText(" + std::string(kTitleLabel) + ", " + std::string(entry.title) +
                  ")");
  calls.push_back("SetLabelText(" + std::string(kScoreLabel) + ", " +
                  std::string(songbook::ShownScore(entry)) + ")");
  for (int item = 1; item <= 37; ++item)
    calls.push_back("SetChecked(" + std::to_string(item) + ", false)");
  calls.push_back("SetChecked(" + std::to_string(song) + ", true)");
  calls.push_back("Wait(1500)");
  calls.push_back("SetControlVisible(" + std::string(kScorePanel) + ", true)");
  calls.push_back("SetControlVisible(" + std::string(kContactButton) + ", true)");
  calls.push_back("Left()");
  calls.push_back("Top()");
  calls.push_back("ClickAt(" + std::to_string(corner.x + 250) + ", " +
                  std::to_string(corner.y + 80) + ")");
  return calls;
}

// The song the handler drew, from its log line.
int SongDrawn(const std::vector<std::string>& calls) {
  for (const auto& call : calls) {
    const std::string prefix = "RandomInteger(1, 6) = ";
    if (call.starts_with(prefix)) return std::stoi(call.substr(prefix.size()));
  }
  return 0;
}

struct DeployCase {
  const char* name;
  std::string temporary_folder;
  bool file_there = false;
  bool folder_there = false;
  bool unwritable = false;
  std::vector<std::string> deploy_calls;  // up to the box's address
  std::string address;
  bool movie_written = false;
};

TEST(WindowCreated, DeploysTheMovieThenRunsItsStepsInOrder) {
  const std::string path = "/tmp/vlmr.swf";
  const std::string written =
      "WriteFile(" + path + ", " + std::to_string(kMovie.size()) + " bytes)";
  const std::string carried(toolkit::kCarriedDocument);
  // clang-format off
  const std::vector<DeployCase> cases = {
      {"first start", "/tmp/", false, false, false,
       {"TemporaryFolder()", "EntryExists(" + path + ")", written}, path, true},
      // Whatever lies there is the stage's to judge (it plays only the user's own movie).
      {"a file already there", "/tmp/", true, false, false,
       {"TemporaryFolder()", "EntryExists(" + path + ")"}, path},
      {"a folder of that name", "/tmp/", false, true, false,
       {"TemporaryFolder()", "EntryExists(" + path + ")"}, path},
      // A failed write is said, and the stage plays from memory.
      {"the write fails", "/tmp/", false, false, true,
       {"TemporaryFolder()", "EntryExists(" + path + ")", written, "EntryExists(" + path + ")",
        std::string("ReportProblem(cannot write the stage movie to /tmp/vlmr.swf (no space): ") +
            "the stage plays it from memory)"},
       carried},
      // Never the program's own folder.
      {"no temporary folder", "", false, false, false,
       {"TemporaryFolder()",
        "ReportProblem(no usable temporary folder: the stage plays its movie from memory)"},
       carried},
  };
  // clang-format on
  const std::vector<std::uint8_t> other = {'x', 'y'};
  for (const DeployCase& c : cases) {
    platform::RecordingPlatform platform;
    platform.temporary_folder = c.temporary_folder;
    platform.tick = 4242;
    platform.frame = {100, 60, 748, 564};
    if (c.file_there) platform.files[path] = other;
    if (c.folder_there) platform.folders.insert(path);
    if (c.unwritable) platform.unwritable.insert(path);
    LoggedWindow window{platform};
    WindowCreated(window, platform, kMovie);

    const int song = SongDrawn(platform.calls);
    EXPECT_GE(song, 1) << c.name;
    EXPECT_LE(song, 6) << c.name;
    EXPECT_EQ(platform.calls, CreatedCalls(c.deploy_calls, c.address, song, {100, 60})) << c.name;
    if (c.movie_written) {
      EXPECT_EQ(platform.files.at(path), kMovie) << c.name;
    } else if (c.file_there) {
      EXPECT_EQ(platform.files.at(path), other) << c.name << ": an existing file is left as it is";
    } else {
      EXPECT_TRUE(platform.files.empty()) << c.name << ": nothing written anywhere";
    }
  }
}

TEST(WindowCreated, ClicksWhereTheWindowIsAfterTheWait) {
  platform::RecordingPlatform platform;
  platform.frame = {100, 60, 748, 564};
  platform.during_wait = [&](int) { platform.frame.left = 333, platform.frame.top = 7; };
  LoggedWindow window{platform};
  WindowCreated(window, platform, kMovie);
  EXPECT_EQ(platform.calls.back(), "ClickAt(583, 87)");
  EXPECT_EQ(platform.pointer, (platform::Point{583, 87}));
}

TEST(WindowCreated, TheFocusClickIsAsFarIntoAScaledWindowAsItIsLarger) {
  platform::RecordingPlatform platform;
  platform.frame = {100, 60, 1498, 1115};
  LoggedWindow window{platform};
  window.scale = 2;
  WindowCreated(window, platform, kMovie);
  EXPECT_EQ(platform.calls.back(), "ClickAt(600, 220)") << "250 x 80 pixels of the record";
}

TEST(WindowCreated, AWindowClosedDuringTheWaitEndsStartUpThere) {
  // Esc or the close button in the wait: nothing is revealed, the pointer is not moved and
  // nothing is clicked, where another program's window may lie by now.
  platform::RecordingPlatform platform;
  platform.pointer = {5, 5};
  LoggedWindow window{platform};
  platform.during_wait = [&](int) { window.closed = true; };
  WindowCreated(window, platform, kMovie);
  EXPECT_EQ(platform.calls.back(), "Wait(1500)");
  EXPECT_EQ(platform.pointer, (platform::Point{5, 5}));
}

TEST(WindowCreated, WhereMadeUpInputMissesTheUserTheStageTakesTheKeyboardWithoutAClick) {
  // Under Xwayland a made-up click moves a pointer the user does not see: the created
  // handler ends by giving the stage the focus itself, and the pointer stays where it was.
  platform::RecordingPlatform platform;
  platform.synthetic_input = false;
  platform.pointer = {5, 5};
  LoggedWindow window{platform};
  WindowCreated(window, platform, kMovie);
  const std::string path = "/tmp/vlmr.swf";
  std::vector<std::string> expected =
      CreatedCalls({"TemporaryFolder()", "EntryExists(" + path + ")",
                    "WriteFile(" + path + ", " + std::to_string(kMovie.size()) + " bytes)"},
                   path, SongDrawn(platform.calls), {platform.frame.left, platform.frame.top});
  expected.resize(expected.size() - 3);  // no Left(), Top(), ClickAt(...)
  expected.push_back("SetFocus(" + std::string(kBrowserBox) + ")");
  EXPECT_EQ(platform.calls, expected);
  EXPECT_EQ(platform.pointer, (platform::Point{5, 5}));
}

TEST(WindowCreated, TheStartSongFollowsTheSeededGeneratorAndStaysWithinOneToSix) {
  // The same tick and seeding history draw the same song; across ticks every song of 1..6
  // and no other comes up.
  std::map<int, int> seen;
  for (std::uint32_t tick = 0; tick < 600; tick += 7) {
    platform::RecordingPlatform first;
    platform::RecordingPlatform second;
    first.tick = second.tick = tick;
    LoggedWindow a{first};
    LoggedWindow b{second};
    WindowCreated(a, first, kMovie);
    WindowCreated(b, second, kMovie);
    EXPECT_EQ(SongDrawn(first.calls), SongDrawn(second.calls)) << tick;
    ++seen[SongDrawn(first.calls)];
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 6);
}

TEST(CapsLock, OnWhileActiveOffAfterEachDeactivationOnePressOnlyWhenItDiffers) {
  struct Case {
    bool on_at_start;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {false,
       {"CapsLockOn() = false", "PressKey(20)", "CapsLockOn() = true", "PressKey(20)",
        "CapsLockOn() = false", "CapsLockOn() = false", "PressKey(20)"}},
      {true,
       {"CapsLockOn() = true", "CapsLockOn() = true", "PressKey(20)", "CapsLockOn() = false",
        "CapsLockOn() = false", "PressKey(20)"}},
  };
  for (const Case& c : cases) {
    platform::RecordingPlatform platform;
    platform.caps_lock = c.on_at_start;
    WindowActivated(platform);
    WindowDeactivated(platform);
    WindowDeactivated(platform);  // a second one finds it off already
    WindowActivated(platform);
    EXPECT_EQ(platform.calls, c.calls) << c.on_at_start;
    EXPECT_TRUE(platform.caps_lock);
  }
}

TEST(CapsLock, LeftAsTheUserHasItWhereMadeUpKeysMissTheirKeyboard) {
  // Under Xwayland a made-up Caps Lock press toggles it for X programs only, until the
  // compositor's own state comes back with the user's next key.
  for (const bool on : {false, true}) {
    platform::RecordingPlatform platform;
    platform.synthetic_input = false;
    platform.caps_lock = on;
    WindowActivated(platform);
    WindowDeactivated(platform);
    EXPECT_EQ(platform.calls, std::vector<std::string>{}) << on;
    EXPECT_EQ(platform.caps_lock, on);
  }
}

TEST(ScoreLabel, APressSendsTheCaptionDragMessage) {
  platform::RecordingPlatform platform;
  ScoreLabelPressed(platform);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"SendMessage(161, 2, 0)"}));
}

TEST(ContactButton, OpensTheMessagingLinkWithTheConfiguredNumber) {
  platform::RecordingPlatform platform;
  ContactButtonClicked(platform, "12345");
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"OpenLink(tencent://Message/?Uin=12345)"}));
  EXPECT_EQ(ContactNumber().find_first_not_of("0123456789"), std::string_view::npos);
}

// Without a number the button opens nobody's account, and says why on standard error.
TEST(ContactButton, WithoutANumberOpensNothingAndSaysSo) {
  platform::RecordingPlatform platform;
  ::testing::internal::CaptureStderr();
  ContactButtonClicked(platform, "");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_NE(said.find("no contact number"), std::string::npos) << said;
}

// The handlers bound to the real window built from the record.
class BoundHandlers : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> Build() {
    EventHandlers handlers;
    BindSongMenu(handlers);
    BindStartup(handlers, platform_, movie::StoredStageMovie());
    return MainWindow::Build(platform_, std::move(handlers), &view_,
                             [](std::string_view) { return std::span<const std::uint8_t>(); });
  }
  platform::RecordingPlatform platform_;
  test::ProbeView view_;
};

TEST_F(BoundHandlers, StartUpWritesTheStoredMoviePointsTheBoxAtItAndRevealsThePanel) {
  auto window = Build();
  ASSERT_TRUE(window);
  const auto stored = movie::StoredStageMovie();
  ASSERT_TRUE(platform_.files.contains("/tmp/vlmr.swf"));
  EXPECT_EQ(platform_.files.at("/tmp/vlmr.swf"),
            std::vector<std::uint8_t>(stored.begin(), stored.end()));
  EXPECT_EQ(window->Find<toolkit::BrowserBox>(kBrowserBox)->address(), "/tmp/vlmr.swf");
  EXPECT_EQ(view_.Entries("open"), (std::vector<std::string>{"open /tmp/vlmr.swf"}));
  EXPECT_TRUE(platform_.visible);
  EXPECT_TRUE(window->Find<toolkit::Control>(kScorePanel)->visible());
  EXPECT_TRUE(window->Find<toolkit::Control>(kContactButton)->visible());
  const int song = SongDrawn(platform_.calls);
  EXPECT_TRUE(window->song_menu().items()[static_cast<std::size_t>(song - 1)].checked);
  const platform::Rect frame = platform_.frame;
  EXPECT_EQ(platform_.calls.back(), "ClickAt(" + std::to_string(frame.left + 250) + ", " +
                                        std::to_string(frame.top + 80) + ")");
}

TEST_F(BoundHandlers, WithoutTheClickTheStartUpStillLeavesTheStageWithTheKeyboard) {
  platform_.synthetic_input = false;
  auto window = Build();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->window().focus(), window->Find<toolkit::Control>(kBrowserBox));
  for (const std::string& call : platform_.calls) EXPECT_FALSE(call.starts_with("ClickAt")) << call;
}

TEST_F(BoundHandlers, TheWindowsEventsReachTheirHandlers) {
  auto window = Build();
  ASSERT_TRUE(window);
  platform_.calls.clear();
  platform_.caps_lock = false;
  platform_.events()->OnActivated();
  EXPECT_TRUE(platform_.caps_lock);
  platform_.events()->OnDeactivated();
  EXPECT_FALSE(platform_.caps_lock);
  window->Find<toolkit::Control>(kScoreLabel)->on_left_button_pressed({5, 5}, {});
  EXPECT_EQ(platform_.calls.back(), "SendMessage(161, 2, 0)");
  platform_.calls.clear();
  window->Find<toolkit::PictureButton>(kContactButton)->on_clicked();
  const std::vector<std::string> opened =
      ContactNumber().empty()
          ? std::vector<std::string>{}
          : std::vector<std::string>{
                "OpenLink(tencent://Message/?Uin=" + std::string(ContactNumber()) + ")"};
  EXPECT_EQ(platform_.calls, opened);
}

// Closing the window is a deactivation: Caps Lock goes off however it closes. A window
// that was not active at its close leaves the user's Caps Lock alone.
TEST_F(BoundHandlers, ClosingTheActiveWindowSwitchesCapsLockOff) {
  struct Case {
    const char* how;
    bool active;
    void (*close)(platform::WindowEvents&);
    bool caps_after;
  };
  const Case cases[] = {
      {"Esc", true,
       [](platform::WindowEvents& w) {
         w.OnKeyDown({platform::vk::kEscape, false, {}, {}});
       },
       false},
      {"the close button or Alt+F4", true, [](platform::WindowEvents& w) { w.OnCloseRequested(); },
       false},
      {"closed while another window is active", false,
       [](platform::WindowEvents& w) { w.OnCloseRequested(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto window = Build();
    ASSERT_TRUE(window);
    platform_.events()->OnActivated();
    if (!c.active) {
      platform_.events()->OnDeactivated();
      platform_.caps_lock = true;  // the user's, in the other window
    }
    ASSERT_TRUE(platform_.caps_lock);
    c.close(*platform_.events());
    EXPECT_TRUE(window->Closed());
    EXPECT_EQ(platform_.caps_lock, c.caps_after);
  }
}

}  // namespace
}  // namespace velmora::app
