/*
 * Checks the list of objects that describes the main window: names and parents, places, tab order
 * and the song menu. The tests only read `kWindowRecord` and the song catalogue; no window is
 * created here. Position in the record carries meaning: a parent stands before its children, an
 * earlier sibling lies above a later one, and the song items close the list. `Find` and `IndexOf`
 * turn names into entries or positions, while `ClientArea` and `Inside` turn places into
 * containment checks.
 */
#include "app/window_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "songbook/catalogue.h"

namespace velmora::app {
namespace {

bool IsMenu(const RecordObject& o) { return std::holds_alternative<MenuKind>(o.settings); }
bool IsWindow(const RecordObject& o) { return std::holds_alternative<WindowKind>(o.settings); }

// Song items carry no name, so unnamed entries are skipped and an empty name gives null instead of
// the first song item. The pointer refers into the record itself.
const RecordObject* Find(std::string_view name) {
  for (const RecordObject& o : kWindowRecord) {
    if (!o.name.empty() && o.name == name) return &o;
  }
  return nullptr;
}

// The index of a named object in the record, which is also its stacking among its siblings.
std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kWindowRecord.size(); ++i) {
    if (kWindowRecord[i].name == name) return i;
  }
  // A name that is not found gives the record's size, one past the last index, so callers must
  // compare before they subscript.
  return kWindowRecord.size();
}

// The size of an object's client area: the board fills the window's, and a control's is
// its own size.
Place ClientArea(const RecordObject& o) {
  const RecordObject& sized = IsWindow(o) ? *Find(kBoard) : o;
  // The origin is 0, 0 because a child's place is measured from its parent's client area, not from
  // the window.
  return {0, 0, sized.place.width, sized.place.height};
}

// Shared edges count as inside, so a rectangle lies inside itself and a child may fill its parent
// exactly.
bool Inside(const Place& inner, const Place& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

TEST(WindowRecordTest, NamesAreUniqueAndEveryParentComesBeforeItsChildren) {
  ASSERT_TRUE(IsWindow(kWindowRecord.front())) << "the window comes first";
  std::set<std::string_view> seen;
  for (const RecordObject& o : kWindowRecord) {
    // Level 1 marks a song item and level 0 the menu that holds them. Song items have no name and
    // so never enter `seen`.
    const bool song_item = IsMenu(o) && std::get<MenuKind>(o.settings).level == 1;
    if (song_item) {
      EXPECT_TRUE(o.name.empty());
    } else {
      EXPECT_FALSE(o.name.empty());
      EXPECT_TRUE(seen.insert(o.name).second) << o.name << " is named twice";
    }
    if (IsWindow(o)) {
      EXPECT_TRUE(o.parent.empty()) << o.name;
    } else {
      EXPECT_TRUE(seen.contains(o.parent))
          << (song_item ? "a song item" : o.name) << ": parent " << o.parent << " not before it";
    }
  }
  // Every name the handlers use is in the record.
  for (const std::string_view name : {kMainWindow, kContactButton, kBoard, kScorePanel, kBrowserBox,
                                      kTitleLabel, kScoreLabel, kMenuButton, kSongMenu}) {
    EXPECT_TRUE(seen.contains(name)) << name;
  }
  // The nine names looked up above are distinct, so a count of nine also proves that the record
  // holds no further name.
  EXPECT_EQ(seen.size(), 9u) << "the window, seven controls and the song menu";
}

TEST(WindowRecordTest, EveryControlLiesInsideItsParent) {
  for (const RecordObject& o : kWindowRecord) {
    if (IsWindow(o) || IsMenu(o)) continue;
    const RecordObject* parent = Find(o.parent);
    // Stops the test here, since the parent is dereferenced in the lines that follow.
    ASSERT_NE(parent, nullptr) << o.name;
    ASSERT_FALSE(IsMenu(*parent)) << o.name;
    const Place area = ClientArea(*parent);
    if (o.name == kBrowserBox) {
      // Larger than its board and clipped to it, so the stage fills the board's every pixel.
      EXPECT_TRUE(Inside(area, o.place)) << "the browser box covers the board";
    } else {
      EXPECT_TRUE(Inside(o.place, area)) << o.name << " sticks out of " << o.parent;
    }
  }
  EXPECT_EQ(Find(kBoard)->place.left, 0) << "the board fills the client area";
  EXPECT_EQ(Find(kBoard)->place.top, 0) << "the board fills the client area";
}

TEST(WindowRecordTest, TheLayoutsRelationsHold) {
  const Place board = Find(kBoard)->place;
  const Place panel = Find(kScorePanel)->place;
  const Place contact = Find(kContactButton)->place;
  const Place title = Find(kTitleLabel)->place;
  const Place score = Find(kScoreLabel)->place;
  // Doubling the left margin avoids a division that would round: a panel 100 wide on a board 550
  // wide must start at 225, as 225 * 2 + 100 = 550.
  EXPECT_EQ(panel.left * 2 + panel.width, board.width) << "the panel is centred on the board";
  EXPECT_EQ(contact.left + contact.width, board.width) << "the contact button ends at the right";
  EXPECT_EQ(contact.top, 0);
  // Where two siblings overlap, the one that must be seen lies above: earlier in the record.
  EXPECT_LT(title.top + title.height, score.top + score.height);
  EXPECT_GT(title.top + title.height, score.top) << "the labels overlap";
  EXPECT_LT(IndexOf(kTitleLabel), IndexOf(kScoreLabel));
  EXPECT_LT(IndexOf(kScorePanel), IndexOf(kBrowserBox)) << "the panel lies over the stage";
  EXPECT_LT(IndexOf(kContactButton), IndexOf(kBoard)) << "the contact button lies over the board";
}

TEST(WindowRecordTest, TabReachesTheBrowserBoxAlone) {
  std::vector<std::string_view> tab_order;
  for (const RecordObject& o : kWindowRecord) {
    if (o.takes_focus) tab_order.push_back(o.name);
  }
  // Comparing the whole list catches an extra focusable object as well as a missing one.
  EXPECT_EQ(tab_order, (std::vector<std::string_view>{kBrowserBox}));
}

TEST(WindowRecordTest, NothingIsDisabledAndNothingHasAShortcut) {
  for (const RecordObject& o : kWindowRecord) {
    EXPECT_FALSE(o.disabled) << o.name;
    if (const auto* m = std::get_if<MenuKind>(&o.settings)) {
      EXPECT_TRUE(m->shortcut.empty());
    }
  }
}

TEST(WindowRecordTest, TheSongMenuIsHiddenWithTheCataloguesSongsInMenuOrder) {
  const std::size_t top = IndexOf(kSongMenu);
  ASSERT_LT(top, kWindowRecord.size());
  const auto& menu = std::get<MenuKind>(kWindowRecord[top].settings);
  EXPECT_EQ(menu.level, 0);
  EXPECT_TRUE(menu.hidden) << "no menu bar";
  const auto songs = songbook::Catalogue();
  // Guards the indexing below. With the menu at index 8 and 12 songs the record must have 21
  // entries: 21 - 8 - 1 = 12.
  ASSERT_EQ(kWindowRecord.size() - top - 1, songs.size()) << "one item per song, nothing after";
  for (std::size_t i = 0; i < songs.size(); ++i) {
    // Items have no name to look up, so each is matched to its song by position: song 0 directly
    // follows the menu entry.
    const RecordObject& o = kWindowRecord[top + 1 + i];
    SCOPED_TRACE(songs[i].menu_text);
    const auto* item = std::get_if<MenuKind>(&o.settings);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level, 1);
    EXPECT_EQ(item->text, songs[i].menu_text);
    EXPECT_FALSE(item->hidden);
    EXPECT_FALSE(item->checked) << "no song is marked before the start-up choice";
    EXPECT_EQ(o.parent, kSongMenu);
    EXPECT_EQ(o.events, Bind(Event::kSelected));
  }
}

}  // namespace
}  // namespace velmora::app
