/*
 * Checks that choosing a song writes its title and score to the labels and leaves a single mark in
 * the menu. SelectSong runs against a recorder of property writes where the order matters, and
 * against a real MainWindow on the recording platform where the end state matters. For the window,
 * ChooseFromMenu scripts the popup's answer and clicks the button, then Title, Score and Marked
 * read back what the choice left. Song positions count from 1, while popup answers and item
 * indexes count from 0.
 */
#include "app/song_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/platform/recording_platform.h"
#include "app/toolkit/transparent_label.h"
#include "songbook/catalogue.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"

namespace velmora::app {
namespace {

// Records each property write in the order it is made.
struct RecordedWrites {
  // Texts and marks share one list, so a single comparison also checks their order relative to
  // each other.
  std::vector<std::string> writes;
  bool SetLabelText(std::string_view label, std::string text) {
    writes.push_back(std::string(label) + " = " + text);
    return true;
  }
  bool SetChecked(int position, bool checked) {
    writes.push_back("item " + std::to_string(position) + (checked ? " set" : " cleared"));
    return true;
  }
};

TEST(SongSelection, WritesTitleThenScoreThenClearsEveryMarkThenSetsTheChosenOne) {
  // 1 and 37 are the two ends of the menu.
  for (const int position : {1, 5, 25, 37}) {
    RecordedWrites window;
    SelectSong(window, position);
    const songbook::SongEntry& song = *songbook::FindSong(position);
    std::vector<std::string> expected = {
        std::string(kTitleLabel) + " = " + std::string(song.title),
        std::string(kScoreLabel) + " = " + std::string(songbook::ShownScore(song))};
    // The chosen item is cleared with the rest before it is set. For position 5 that makes 2
    // texts, 37 clears and "item 5 set": 40 writes.
    for (int item = 1; item <= 37; ++item)
      expected.push_back("item " + std::to_string(item) + " cleared");
    expected.push_back("item " + std::to_string(position) + " set");
    EXPECT_EQ(window.writes, expected) << position;
  }
}

TEST(SongSelection, OutsideTheMenuWritesNothing) {
  // 0 and 38 lie just outside the valid range 1 to 37.
  for (const int position : {0, 38, -1}) {
    RecordedWrites window;
    SelectSong(window, position);
    EXPECT_TRUE(window.writes.empty()) << position;
  }
}

// A copy of the window's picture as it is now.
cairo_surface_t* Copy(cairo_surface_t* canvas) {
  // The caller owns the returned surface and must destroy it.
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                                     cairo_image_surface_get_width(canvas),
                                                     cairo_image_surface_get_height(canvas));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, canvas, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

// The real window, headless: what the selection leaves in the labels and the menu.
class SongMenuTest : public ::testing::Test {
 protected:
  SongMenuTest() {
    files_["panel.png"] = test::SolidPng(242, 312, 0xe8d8b0);
    files_["menu_button.png"] = test::SolidPng(99, 27, 0x8b5a2b);
    // The handlers are bound before Build, because they are moved into the window there.
    EventHandlers handlers;
    BindSongMenu(handlers);
    window_ = MainWindow::Build(platform_, std::move(handlers), &view_,
                                [this](std::string_view name) -> std::span<const std::uint8_t> {
                                  // The returned span points into the map's own vector, so an
                                  // entry must not change while its span is in use. An unknown
                                  // name gives an empty span.
                                  const auto it = files_.find(std::string(name));
                                  if (it == files_.end()) return {};
                                  return it->second;
                                });
    // The picture comparisons need the panel showing, since the texts on it are among the pixels
    // compared.
    window_->SetControlVisible(kScorePanel, true);
  }

  std::string Title() { return window_->Find<toolkit::TransparentLabel>(kTitleLabel)->text(); }
  std::string Score() { return window_->Find<toolkit::TransparentLabel>(kScoreLabel)->text(); }
  // Collects every marked position, not just the first, so a mark left behind on an earlier song
  // shows up as an extra element.
  std::vector<int> Marked() {
    std::vector<int> marked;
    const auto& items = window_->song_menu().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].checked) marked.push_back(static_cast<int>(i) + 1);
    }
    return marked;
  }
  // Clicks the menu button; the popup answers with `choice` (0-based), or closes unchosen.
  void ChooseFromMenu(std::optional<int> choice) {
    // The answer must be in place before the click, because the popup is answered while the click
    // is being handled.
    platform_.menu_choice = choice;
    auto& w = window_->window();
    // The sums give (293, 26) in the window, which has to fall on the menu button for the popup to
    // open.
    const platform::Point at{252 + 11 + 30, 11 + 5 + 10};
    w.OnMouseMove(at);
    w.OnMouseDown({at, platform::MouseButton::kLeft, {}});
    w.OnMouseUp({at, platform::MouseButton::kLeft, {}});
  }

  // Members are destroyed in reverse order, so window_ goes before the platform and the view it
  // was built with.
  platform::RecordingPlatform platform_;
  test::ProbeView view_;
  std::unique_ptr<MainWindow> window_;

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

TEST_F(SongMenuTest, EveryChoiceLeavesExactlyItsOwnMarkAndShowsItsEntry) {
  // Written and not yet written entries alike, in an order that moves the mark both ways
  // (37 then 1 leaves 37 unmarked) and chooses the current song again.
  for (const int position : {37, 1, 6, 8, 25, 5, 2, 36, 18, 18}) {
    ChooseFromMenu(position - 1);
    const songbook::SongEntry& song = *songbook::FindSong(position);
    EXPECT_EQ(Marked(), std::vector<int>{position});
    EXPECT_EQ(Title(), song.title) << position;
    EXPECT_EQ(Score(), songbook::ShownScore(song)) << position;
  }
}

// What a song not transcribed yet shows, on an entry of its own: the catalogue may hold no
// such song (the test above chooses every one it has).
TEST_F(SongMenuTest, ASongNotTranscribedShowsOneHonestLine) {
  const songbook::SongEntry untranscribed{
      .position = 1, .menu_text = "歌", .title = "歌", .score = ""};
  EXPECT_EQ(songbook::ShownScore(untranscribed), "（本曲乐谱暂缺）");
  window_->SetLabelText(kScoreLabel, std::string(songbook::ShownScore(untranscribed)));
  EXPECT_EQ(Score(), "（本曲乐谱暂缺）");
  // A single line here also shows that the label does not wrap the text.
  const auto lines = window_->Find<toolkit::TransparentLabel>(kScoreLabel)->Lines();
  EXPECT_EQ(lines, std::vector<std::string>{"（本曲乐谱暂缺）"});
}

TEST_F(SongMenuTest, ThePopupIsBuiltFromTheItemsAsTheyAreNow) {
  // The mark is set without the menu, so the popup shows it at index 2 only if it reads the items
  // when it opens.
  SelectSong(*window_, 3);
  ChooseFromMenu(std::nullopt);
  ASSERT_EQ(platform_.last_menu.size(), 37u);
  for (std::size_t i = 0; i < 37; ++i) {
    EXPECT_EQ(platform_.last_menu[i].text, songbook::Catalogue()[i].menu_text);
    EXPECT_EQ(platform_.last_menu[i].checked, i == 2) << i;
  }
  // The menu recorded during this choice predates the new mark, so it is opened once more to see
  // the mark at index 30.
  ChooseFromMenu(30);
  ChooseFromMenu(std::nullopt);
  EXPECT_TRUE(platform_.last_menu[30].checked);
  EXPECT_FALSE(platform_.last_menu[2].checked);
}

TEST_F(SongMenuTest, TwentyFiveShowsItsOwnTitleUnderADifferentMenuText) {
  ChooseFromMenu(24);
  EXPECT_EQ(Title(), "123木頭人");
  EXPECT_EQ(window_->song_menu().items()[24].text, "一二三木頭人");
}

TEST_F(SongMenuTest, FiveOpensWithItsInstructionLine) {
  ChooseFromMenu(4);
  const std::string score = Score();
  // Score lines end in CR LF; the text before the first break is the instruction.
  EXPECT_EQ(score.substr(0, score.find("\r\n")), "括号里面的一起按");
  const auto lines = window_->Find<toolkit::TransparentLabel>(kScoreLabel)->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "括号里面的一起按");
}

TEST_F(SongMenuTest, ClosingTheMenuWithoutAChoiceChangesNothing) {
  ChooseFromMenu(11);
  const std::string title = Title();
  const std::string score = Score();
  cairo_surface_t* canvas = window_->window().canvas();
  // The canvas is redrawn in place, so the earlier picture has to be kept as a copy.
  cairo_surface_t* before = Copy(canvas);
  const auto popups = [this] {
    return std::count(platform_.calls.begin(), platform_.calls.end(), "PopUpMenu(37 items)");
  };
  // Choosing song 12 already opened one popup, hence a difference and not a fixed count.
  const auto before_popups = popups();
  ChooseFromMenu(std::nullopt);
  // Without this check, a click that missed the button would pass the comparisons below too.
  EXPECT_EQ(popups(), before_popups + 1) << "the menu was popped up";
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(Score(), score);
  EXPECT_EQ(Marked(), std::vector<int>{12});
  EXPECT_EQ(test::CountDifferences(before, canvas), 0);
  cairo_surface_destroy(before);
}

TEST_F(SongMenuTest, ChoosingTheCurrentSongAgainChangesNothingVisible) {
  ChooseFromMenu(6);
  cairo_surface_t* canvas = window_->window().canvas();
  cairo_surface_t* before = Copy(canvas);
  ChooseFromMenu(6);
  EXPECT_EQ(Marked(), std::vector<int>{7});
  EXPECT_EQ(test::CountDifferences(before, canvas), 0);
  // The texts did reach the panel: another song changes the picture.
  ChooseFromMenu(0);
  EXPECT_GT(test::CountDifferences(before, canvas), 100);
  cairo_surface_destroy(before);
}

}  // namespace
}  // namespace velmora::app
