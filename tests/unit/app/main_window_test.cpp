#include "app/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/pictures.h"
#include "app/platform/recording_platform.h"
#include "app/toolkit/browser_box.h"
#include "app/toolkit/picture_box.h"
#include "app/toolkit/picture_button.h"
#include "app/toolkit/transparent_label.h"
#include "app/window_record.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"

namespace velmora::app {
namespace {

using test::PixelAt;

constexpr std::uint32_t kPanel = 0xe8d8b0;
constexpr std::uint32_t kMenuButtonColour = 0x8b5a2b;
constexpr std::uint32_t kContact = 0x66aaee;
constexpr std::uint32_t kContactHover = 0x99ccff;

// Stand-ins for the window's pictures, each of one colour and of its real size.
class FakePictures {
 public:
  FakePictures() {
    files_["panel.png"] = test::SolidPng(242, 312, kPanel);
    files_["menu_button.png"] = test::SolidPng(99, 27, kMenuButtonColour);
    files_["contact_normal.png"] = test::SolidPng(77, 22, kContact);
    files_["contact_hover.png"] = test::SolidPng(77, 22, kContactHover);
    files_["icon.png"] = test::SolidPng(128, 128, 0x553311);
  }
  PictureSource source() const {
    return [this](std::string_view name) -> std::span<const std::uint8_t> {
      const auto it = files_.find(std::string(name));
      if (it == files_.end()) return {};
      return it->second;
    };
  }

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

class MainWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainWindow> Build(EventHandlers handlers = {}) {
    return MainWindow::Build(platform_, std::move(handlers), &view_, pictures_.source());
  }
  platform::RecordingPlatform platform_;
  test::ProbeView view_;
  FakePictures pictures_;
};

TEST_F(MainWindowTest, BuildsHiddenRaisesCreatedThenShows) {
  std::vector<std::string> seen;
  EventHandlers handlers;
  handlers.created = [&](MainWindow& w) {
    seen.push_back(std::string("created, window ") + (platform_.visible ? "shown" : "hidden"));
    // Every control is there already, flagged as the record says.
    auto* panel = w.Find<toolkit::PictureBox>(kScorePanel);
    auto* label = w.Find<toolkit::TransparentLabel>(kTitleLabel);
    auto* box = w.Find<toolkit::BrowserBox>(kBrowserBox);
    ASSERT_TRUE(panel && label && box);
    seen.push_back(std::string("panel ") + (panel->visible() ? "visible" : "hidden") + ", label " +
                   (label->visible() ? "visible" : "hidden") + ", box " +
                   (box->visible() ? "visible" : "hidden"));
  };
  auto window = Build(handlers);
  ASSERT_TRUE(window);
  EXPECT_EQ(seen, (std::vector<std::string>{"created, window hidden",
                                            "panel hidden, label visible, box visible"}));
  // The scale asked for the record's outer size before anything is made; centred by that
  // size at creation, then by the real frame once known.
  const std::vector<std::string> expected_start = {"WindowScale(752x572) = 1", "ScreenSize()",
                                                   "CreateMainWindow(Velmora, 746x543)"};
  ASSERT_GE(platform_.calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(platform_.calls.begin(), platform_.calls.begin() + 3),
            expected_start);
  EXPECT_TRUE(platform_.visible);
  EXPECT_EQ(platform_.frame.left, (1280 - 748) / 2);
  EXPECT_EQ(platform_.frame.top, (1024 - 564) / 2);
  EXPECT_TRUE(window->menu_bar().empty());
  EXPECT_EQ(window->song_menu().items().size(), 37u);
}

TEST_F(MainWindowTest, ACreatedHandlerThatShowsTheWindowShowsItOnce) {
  EventHandlers handlers;
  handlers.created = [](MainWindow& w) { w.SetVisible(true); };
  auto window = Build(handlers);
  int shows = 0;
  for (const auto& call : platform_.calls) shows += call == "ShowWindow(true)";
  EXPECT_EQ(shows, 1);
}

TEST_F(MainWindowTest, ShowingThePanelShowsItsFlaggedChildren) {
  auto window = Build();
  cairo_surface_t* canvas = window->window().canvas();
  // The panel hidden: the browser box's blank page shows where it would be.
  EXPECT_EQ(PixelAt(canvas, 252 + 150, 11 + 300), 0xffffffu);
  ASSERT_TRUE(window->SetControlVisible(kScorePanel, true));
  ASSERT_TRUE(window->SetControlVisible(kContactButton, true));
  EXPECT_EQ(PixelAt(canvas, 252 + 150, 11 + 300), kPanel);
  EXPECT_EQ(PixelAt(canvas, 252 + 11, 11 + 5), kMenuButtonColour) << "the menu button shows";
  EXPECT_EQ(PixelAt(canvas, 745, 21), kContact);
  EXPECT_EQ(PixelAt(canvas, 668, 10), 0xffffffu) << "left of the contact button";
  // The title label's text shows on the panel.
  EXPECT_GT(test::CountOtherThan(canvas, 252 + 13, 11 + 32, 215, 30, kPanel), 10);
}

TEST_F(MainWindowTest, PropertiesChangeTheNamedControls) {
  auto window = Build();
  EXPECT_TRUE(window->SetLabelText(kTitleLabel, "小星星"));
  EXPECT_EQ(window->Find<toolkit::TransparentLabel>(kTitleLabel)->text(), "小星星");
  EXPECT_TRUE(window->SetAddress(kBrowserBox, "/tmp/vlmr.swf"));
  EXPECT_EQ(view_.Entries("open"), std::vector<std::string>{"open /tmp/vlmr.swf"});
  EXPECT_TRUE(window->SetChecked(37, true));
  EXPECT_TRUE(window->song_menu().items()[36].checked);
  // A name of the wrong kind, or none at all, changes nothing.
  EXPECT_FALSE(window->SetLabelText(kScorePanel, "x"));
  EXPECT_FALSE(window->SetAddress(kTitleLabel, "x"));
  EXPECT_FALSE(window->SetControlVisible("图片框3", true));
  EXPECT_FALSE(window->SetChecked(0, true));
  EXPECT_FALSE(window->SetChecked(38, true));
  platform_.frame = {10, 20, 748, 564};
  EXPECT_EQ(window->Left(), 10);
  EXPECT_EQ(window->Top(), 20);
}

TEST_F(MainWindowTest, EventsReachOnlyTheHandlersTheRecordBinds) {
  std::vector<std::string> raised;
  EventHandlers handlers;
  handlers.clicked[std::string(kMenuButton)] = [&](MainWindow&) {
    raised.push_back("menu clicked");
  };
  handlers.clicked[std::string(kContactButton)] = [&](MainWindow&) {
    raised.push_back("contact clicked");
  };
  handlers.left_button_pressed[std::string(kScoreLabel)] = [&](MainWindow&, platform::Point at,
                                                               platform::Modifiers) {
    raised.push_back("score pressed at " + std::to_string(at.x) + "," + std::to_string(at.y));
  };
  // The title label binds no press: a handler given for it is never called.
  handlers.left_button_pressed[std::string(kTitleLabel)] =
      [&](MainWindow&, platform::Point, platform::Modifiers) { raised.push_back("title pressed"); };
  handlers.song_selected = [&](MainWindow&, int position) {
    raised.push_back("song " + std::to_string(position));
  };
  auto window = Build(handlers);
  window->SetControlVisible(kScorePanel, true);
  window->SetControlVisible(kContactButton, true);
  auto& w = window->window();
  const auto click = [&w](int x, int y) {
    w.OnMouseMove({x, y});
    w.OnMouseDown({{x, y}, platform::MouseButton::kLeft, {}});
    w.OnMouseUp({{x, y}, platform::MouseButton::kLeft, {}});
  };
  click(252 + 20, 11 + 10);       // menu button
  click(700, 10);                 // contact button
  click(252 + 50, 11 + 40);       // title label
  click(252 + 11 + 5, 11 + 150);  // score label
  platform_.menu_choice = 4;
  EXPECT_TRUE(window->PopUpMenu(kSongMenu));
  EXPECT_EQ(raised, (std::vector<std::string>{"menu clicked", "contact clicked",
                                              "score pressed at 5,87", "song 5"}));
  EXPECT_EQ(platform_.last_menu.size(), 37u);
  EXPECT_EQ(platform_.last_menu[4].text, "一闪一闪亮菁菁");
}

// The program carries every picture the window record names, each one a PNG it can read:
// a picture left out of the embedding fails here rather than showing a blank control.
TEST(EmbeddedPicturesTest, EveryPictureOfTheWindowIsCarriedAndReadable) {
  std::vector<std::string_view> names;
  for (const RecordObject& o : kWindowRecord) {
    if (const auto* w = std::get_if<WindowKind>(&o.settings)) names.push_back(w->icon);
    if (const auto* b = std::get_if<PictureBoxKind>(&o.settings)) names.push_back(b->picture);
    if (const auto* b = std::get_if<PictureButtonKind>(&o.settings)) {
      names.insert(names.end(), {b->normal, b->hover, b->pressed, b->disabled});
    }
  }
  std::erase(names, std::string_view());
  ASSERT_EQ(names.size(), 5u) << "icon, panel, menu button, contact button and its hover";
  for (const std::string_view name : names) {
    const auto bytes = EmbeddedPicture(name);
    ASSERT_FALSE(bytes.empty()) << name << " is not carried";
    const auto picture = toolkit::DecodePng(bytes);
    EXPECT_TRUE(picture) << name << " does not decode";
    // And the same picture made for a window at scale 2, twice its size.
    const std::string twice = PictureFileAt(name, 2);
    const auto at_two = toolkit::DecodePng(EmbeddedPicture(twice));
    ASSERT_TRUE(at_two) << twice << " is not carried, or does not decode";
    EXPECT_EQ(at_two->width, 2 * picture->width) << twice;
    EXPECT_EQ(at_two->height, 2 * picture->height) << twice;
  }
  EXPECT_TRUE(EmbeddedPicture("no_such_picture.png").empty());
}

TEST(PictureFileAtTest, NamesThePictureMadeForAScale) {
  EXPECT_EQ(PictureFileAt("panel.png", 1), "panel.png");
  EXPECT_EQ(PictureFileAt("panel.png", 2), "panel@2x.png");
  EXPECT_EQ(PictureFileAt("contact_normal.png", 3), "contact_normal@3x.png");
  EXPECT_EQ(PictureFileAt("icon", 2), "icon@2x");
}

// The platform gives the window its scale; the window takes the pictures made for it, the
// largest made for a smaller one where there are none (scaled up to size), and its own file
// where there is no other. Each @2x stand-in has a colour of its own.
TEST_F(MainWindowTest, AtTheScaleThePlatformGivesItThePicturesAreThoseMadeForIt) {
  constexpr std::uint32_t kPanelAtTwo = 0xd0c090;
  constexpr std::uint32_t kMenuButtonAtTwo = 0x6b3a1b;
  std::map<std::string, std::vector<std::uint8_t>> files = {
      {"panel@2x.png", test::SolidPng(484, 624, kPanelAtTwo)},
      {"menu_button@2x.png", test::SolidPng(198, 54, kMenuButtonAtTwo)},
      {"icon@2x.png", test::SolidPng(256, 256, 0x553311)},
  };
  const PictureSource ones = pictures_.source();
  const PictureSource with_twos = [&](std::string_view name) -> std::span<const std::uint8_t> {
    const auto it = files.find(std::string(name));
    return it != files.end() ? std::span<const std::uint8_t>(it->second) : ones(name);
  };
  struct Case {
    int scale;
    std::uint32_t panel;
    std::uint32_t menu_button;
    int icon_width;
  };
  for (const Case& c :
       {Case{2, kPanelAtTwo, kMenuButtonAtTwo, 256}, Case{3, kPanelAtTwo, kMenuButtonAtTwo, 256},
        Case{1, kPanel, kMenuButtonColour, 128}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    platform::RecordingPlatform platform;
    platform.screen = {3840, 2160};
    platform.scale = c.scale;
    auto window = MainWindow::Build(platform, {}, &view_, with_twos);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Scale(), c.scale);
    EXPECT_EQ(platform.window_spec.client, (platform::Size{746 * c.scale, 543 * c.scale}));
    EXPECT_EQ(platform.window_spec.icon.width, c.icon_width);
    window->SetControlVisible(kScorePanel, true);
    window->SetControlVisible(kContactButton, true);
    cairo_surface_t* canvas = window->window().canvas();
    const int n = c.scale;
    // Each picture covers its control's whole place, device pixel for device pixel.
    EXPECT_EQ(PixelAt(canvas, (252 + 150) * n, (11 + 300) * n), c.panel);
    EXPECT_EQ(PixelAt(canvas, (252 + 230) * n + n - 1, (11 + 311) * n + n - 1), c.panel);
    EXPECT_EQ(PixelAt(canvas, (252 + 11) * n, (11 + 5) * n), c.menu_button);
    EXPECT_EQ(PixelAt(canvas, (252 + 109) * n + n - 1, (11 + 31) * n + n - 1), c.menu_button);
    // No contact picture at 2: the one at 1 is scaled up to the button's place.
    EXPECT_EQ(PixelAt(canvas, 669 * n, 0), kContact);
    EXPECT_EQ(PixelAt(canvas, 746 * n - 1, 22 * n - 1), kContact);
    EXPECT_NE(PixelAt(canvas, 669 * n - 1, 10 * n), kContact) << "not beyond it";
    // The hover picture as well, under a pointer given in device pixels.
    window->window().OnMouseMove({700 * n, 10 * n});
    EXPECT_EQ(PixelAt(canvas, 700 * n, 10 * n), kContactHover);
  }
}

// The menu button's picture is the panel's roller.
TEST(EmbeddedPicturesTest, TheMenuButtonIsThePanelPictureAtColumn11Row5) {
  const auto panel = toolkit::DecodePng(EmbeddedPicture("panel.png"));
  const auto button = toolkit::DecodePng(EmbeddedPicture("menu_button.png"));
  ASSERT_TRUE(panel && button);
  ASSERT_EQ(panel->width, 242);
  ASSERT_EQ(panel->height, 312);
  ASSERT_EQ(button->width, 99);
  ASSERT_EQ(button->height, 27);
  int differing = 0;
  for (int y = 0; y < 27; ++y) {
    for (int x = 0; x < 99; ++x) {
      for (int c = 0; c < 4; ++c) {
        const auto b = button->rgba[static_cast<std::size_t>((y * 99 + x) * 4 + c)];
        const auto p = panel->rgba[static_cast<std::size_t>(((y + 5) * 242 + x + 11) * 4 + c)];
        differing += b != p;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// The rows and columns of a rectangle of the canvas where anything but `background` shows.
struct Ink {
  int top = -1, bottom = -1, left = -1, right = -1;
  int height() const { return top < 0 ? 0 : bottom - top + 1; }
  int width() const { return left < 0 ? 0 : right - left + 1; }
};
Ink InkIn(cairo_surface_t* canvas, platform::Rect r, std::uint32_t background) {
  Ink ink;
  for (int y = r.top; y < r.top + r.height; ++y) {
    for (int x = r.left; x < r.left + r.width; ++x) {
      if (PixelAt(canvas, x, y) == background) continue;
      if (ink.top < 0) ink.top = ink.bottom = y, ink.left = ink.right = x;
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
    }
  }
  return ink;
}

// Where the labels lie on the canvas: the panel at (252, 11) on the board.
constexpr platform::Rect kTitleArea{252 + 13, 11 + 32, 215, 34};
constexpr platform::Rect kScoreArea{252 + 11, 11 + 63, 220, 211};

using Record = std::array<RecordObject, kRecordSize>;

RecordObject& Named(Record& record, std::string_view name) {
  for (RecordObject& object : record) {
    if (object.name == name) return object;
  }
  ADD_FAILURE() << "no object named " << name;
  return record.front();
}
template <typename Kind>
Kind& SettingsOf(Record& record, std::string_view name) {
  return std::get<Kind>(Named(record, name).settings);
}

// A window built for a test of the record, with the view its browser box hosts.
struct Built {
  std::unique_ptr<MainWindow> window;
  test::ProbeView view;
  toolkit::ViewHost& box() { return *view.host; }
  cairo_surface_t* canvas() { return window->window().canvas(); }
};

// The window is the record's: a field changed in a copy of it shows in the window built
// from that copy. Each case changes one field and compares what it governs with the window
// built from the program's own record.
TEST_F(MainWindowTest, TheWindowFollowsEveryFieldOfItsRecord) {
  struct Case {
    const char* what;
    std::function<void(Record&)> change;
    std::function<void(Built& before, Built& after)> check;
  };
  const auto title_ink = [](Built& b) {
    EXPECT_TRUE(b.window->SetControlVisible(kScorePanel, true));
    return InkIn(b.canvas(), kTitleArea, kPanel);
  };
  const auto score_ink = [](Built& b, const std::string& text) {
    EXPECT_TRUE(b.window->SetControlVisible(kScorePanel, true));
    EXPECT_TRUE(b.window->SetLabelText(kScoreLabel, text));
    return InkIn(b.canvas(), kScoreArea, kPanel);
  };
  // The box's own page for an address it can't show: its heading and first lines.
  const auto page_ink = [](Built& b) {
    b.view.open_succeeds = false;
    EXPECT_TRUE(b.window->SetAddress(kBrowserBox, "/nowhere/vlmr.swf"));
    return InkIn(b.canvas(), {0, 0, 600, 60}, 0xffffff);
  };
  const Case cases[] = {
      {"the window's title",
       [](Record& r) { SettingsOf<WindowKind>(r, kMainWindow).title = "Velmora 2"; },
       [this](Built&, Built&) {
         EXPECT_NE(std::find(platform_.calls.begin(), platform_.calls.end(),
                             "CreateMainWindow(Velmora 2, 746x543)"),
                   platform_.calls.end());
       }},
      {"the window's frame: resizable, with a maximise box, topmost, not in the taskbar",
       [](Record& r) {
         auto& kind = SettingsOf<WindowKind>(r, kMainWindow);
         kind.fixed_frame = false;
         kind.maximise_box = true;
         kind.always_on_top = true;
         kind.in_taskbar = false;
       },
       [this](Built&, Built&) {
         const platform::FrameStyle program{};  // fixed, window menu and minimise box only
         EXPECT_FALSE(program.resizable || program.maximise_box);
         const platform::FrameStyle changed{
             .resizable = true, .maximise_box = true, .in_taskbar = false, .always_on_top = true};
         EXPECT_EQ(platform_.window_spec.frame, changed);
       }},
      {"the window's frame: no window menu, no minimise box, not movable",
       [](Record& r) {
         auto& kind = SettingsOf<WindowKind>(r, kMainWindow);
         kind.system_menu = false;
         kind.minimise_box = false;
         kind.movable = false;
       },
       [this](Built&, Built&) {
         EXPECT_EQ(
             platform_.window_spec.frame,
             (platform::FrameStyle{.system_menu = false, .minimise_box = false, .movable = false}));
       }},
      {"the window's start position: the record's place instead of centred",
       [](Record& r) { SettingsOf<WindowKind>(r, kMainWindow).centred = false; },
       [this](Built&, Built&) {
         EXPECT_EQ(platform_.window_spec.outer_top_left, (platform::Point{50, 50}));
         EXPECT_EQ(platform_.frame.left, 50) << "and it stays there once shown";
         EXPECT_EQ(platform_.frame.top, 50);
       }},
      {"Enter moves the focus on",
       [](Record& r) { SettingsOf<WindowKind>(r, kMainWindow).enter_moves_focus = true; },
       [](Built& before, Built& after) {
         for (Built* b : {&before, &after}) {
           platform::KeyEvent enter;
           enter.virtual_key = platform::vk::kReturn;
           platform::KeyEvent tab;
           tab.virtual_key = platform::vk::kTab;
           EXPECT_TRUE(b->window->SetAddress(kBrowserBox, "/tmp/vlmr.swf"));
           b->window->window().OnKeyDown(tab);  // the box's focus
           b->window->window().OnKeyDown(enter);
           b->window->window().OnKeyUp(enter);
         }
         EXPECT_EQ(before.view.Entries("key-"),
                   (std::vector<std::string>{"key-down 13", "key-up 13"}));
         EXPECT_TRUE(after.view.Entries("key-").empty()) << "Enter stays with the window";
       }},
      {"the title label's vertical centring",
       [](Record& r) {
         SettingsOf<TransparentLabelKind>(r, kTitleLabel).centred_vertically = false;
       },
       [&](Built& before, Built& after) {
         const Ink centred = title_ink(before);
         const Ink top = title_ink(after);
         EXPECT_LT(top.top, centred.top) << "the text stands at the label's top";
         EXPECT_LE(top.top - kTitleArea.top, 5);
       }},
      {"the score label's vertical centring",
       [](Record& r) {
         SettingsOf<TransparentLabelKind>(r, kScoreLabel).centred_vertically = true;
       },
       [&](Built& before, Built& after) {
         EXPECT_LE(score_ink(before, "ABC").top - kScoreArea.top, 3);
         const Ink centred = score_ink(after, "ABC");
         EXPECT_NEAR((centred.top + centred.bottom) / 2, kScoreArea.top + kScoreArea.height / 2, 3);
       }},
      {"the score label's character height",
       [](Record& r) { SettingsOf<TransparentLabelKind>(r, kScoreLabel).character_height = 24; },
       [&](Built& before, Built& after) {
         const std::string two_lines = "ABC\r\nABC";
         EXPECT_GT(score_ink(after, two_lines).height(),
                   score_ink(before, two_lines).height() + 10);
       }},
      {"the score label's fixed pitch, for a face the system lacks",
       [](Record& r) {
         auto& label = SettingsOf<TransparentLabelKind>(r, kScoreLabel);
         label.font = "No Such Face";
         label.fixed_pitch = true;
       },
       [&](Built&, Built& after) {
         // Fixed pitch: eight narrow letters take as much room as eight wide ones.
         const int narrow = score_ink(after, "IIIIIIII").width();
         const int wide = score_ink(after, "WWWWWWWW").width();
         EXPECT_NEAR(narrow, wide, wide / 8);
       }},
      {"the score label's character set, for a face the system lacks",
       [](Record& r) {
         auto& label = SettingsOf<TransparentLabelKind>(r, kScoreLabel);
         label.font = "No Such Face";
         label.character_set = 136;  // Big5: the traditional-Chinese faces fill in
       },
       [&](Built&, Built& after) {
         // The same missing face asked for with GB2312, the program's set: 骨 differs between
         // the simplified- and the traditional-Chinese faces that fill in.
         Record gb2312 = kWindowRecord;
         SettingsOf<TransparentLabelKind>(gb2312, kScoreLabel).font = "No Such Face";
         Built simplified;
         simplified.window =
             MainWindow::Build(platform_, {}, &simplified.view, pictures_.source(), gb2312);
         score_ink(simplified, "骨");
         score_ink(after, "骨");
         EXPECT_GT(test::CountDifferences(simplified.canvas(), after.canvas()), 5);
       }},
      {"the browser box's text size",
       [](Record& r) { SettingsOf<BrowserBoxKind>(r, kBrowserBox).text_size = 4; },
       [&](Built& before, Built& after) {
         EXPECT_GT(page_ink(after).height(), page_ink(before).height());
       }},
      {"the browser box's offline setting",
       [](Record& r) { SettingsOf<BrowserBoxKind>(r, kBrowserBox).offline = true; },
       [this](Built& before, Built& after) {
         platform_.calls.clear();
         before.box().OpenWebAddress("https://example.org/");
         EXPECT_EQ(platform_.calls, std::vector<std::string>{"OpenLink(https://example.org/)"});
         platform_.calls.clear();
         after.box().OpenWebAddress("https://example.org/");
         EXPECT_TRUE(platform_.calls.empty()) << "offline, the link goes nowhere";
       }},
      {"the browser box's silent setting",
       [](Record& r) { SettingsOf<BrowserBoxKind>(r, kBrowserBox).silent = true; },
       [](Built& before, Built& after) {
         EXPECT_FALSE(before.box().silent());
         EXPECT_TRUE(after.box().silent());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record changed = kWindowRecord;
    c.change(changed);
    platform_.calls.clear();
    Built before;
    before.window = MainWindow::Build(platform_, {}, &before.view, pictures_.source());
    Built after;
    after.window = MainWindow::Build(platform_, {}, &after.view, pictures_.source(), changed);
    ASSERT_NE(before.window, nullptr);
    ASSERT_NE(after.window, nullptr);
    c.check(before, after);
  }
}

}  // namespace
}  // namespace velmora::app
