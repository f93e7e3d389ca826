#include "app/toolkit/menu_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::toolkit {

namespace vk = platform::vk;
namespace {

std::vector<MenuEntry> Items(int count, int checked = -1) {
  std::vector<MenuEntry> items;
  for (int i = 0; i < count; ++i) items.push_back({"歌曲 " + std::to_string(i + 1), i == checked});
  return items;
}

// The scales of the window a menu belongs to, which its look follows.
constexpr int kScales[] = {1, 2};

TEST(MenuView, OpensThreePixelsOfItsScaleRightOfAndBelowThePointer) {
  for (const int scale : kScales) {
    const MenuView view(Items(5), scale);
    const Rect r = view.PlaceAt({100, 200}, {0, 0, 2560, 1600}).frame;
    EXPECT_EQ(r, (Rect{100 + 3 * scale, 200 + 3 * scale, view.size().width, view.size().height}));
  }
}

TEST(MenuView, AtScaleTwoIsTwiceAsLargeWithItsTextAtTwiceTheSize) {
  const MenuView two(Items(37, 3), 2);
#if !defined(_WIN32)
  const MenuView one(Items(37, 3));
  // The text is laid out anew at the larger size, so its pixels may round a little apart.
  // (On Windows the system draws its own menu; Wine's font fallback for these characters
  // picks other faces at other sizes, so their widths say nothing of this view.)
  EXPECT_NEAR(two.item_height(), 2 * one.item_height(), 2);
  EXPECT_NEAR(two.size().width, 2 * one.size().width, 6);
#endif
  EXPECT_EQ(two.size().height, 2 * (1 + 2) * 2 + 37 * two.item_height());
  // The frame and the space above the first item: 2 pixels of frame and 4 of space, then
  // item 0's row.
  EXPECT_EQ(two.ItemAt({two.size().width / 2, 5}), std::nullopt);
  EXPECT_EQ(two.ItemAt({two.size().width / 2, 6}), 0);
  EXPECT_EQ(two.ItemAt({two.size().width / 2, 6 + two.item_height()}), 1);
  // Scrolling, the arrows' bands are 2 + 32 pixels.
  const MenuPlacement place = two.PlaceAt({0, 0}, {0, 0, 2560, 1000});
  ASSERT_TRUE(place.scrolls);
  EXPECT_EQ(two.HitAt(place, 0, {100, 33}).part, MenuHit::Part::kScrollUp);
  EXPECT_EQ(two.HitAt(place, 0, {100, 34}), (MenuHit{MenuHit::Part::kItem, 0}));
  EXPECT_EQ(place.frame.height, 2 * 34 + place.rows * two.item_height());
}

TEST(MenuView, StaysInsideTheUsableArea) {
  const MenuView view(Items(37));
  const Size s = view.size();
  ASSERT_GT(s.height, 600);
  const Rect screen{0, 0, 1280, 1024};
  struct Case {
    Point pointer;
    Rect usable;
    Point expected;
  };
  const Case cases[] = {
      {{1279, 10}, screen, {1280 - s.width, 13}},                 // right edge
      {{10, 1023}, screen, {13, 1024 - s.height}},                // bottom edge
      {{1279, 1023}, screen, {1280 - s.width, 1024 - s.height}},  // corner
      {{-50, -50}, {0, 30, 1280, 994}, {0, 30}},                  // above a top panel
      {{500, 100}, {1280, 0, 1024, 1024}, {1280, 103}},           // second screen
  };
  for (const Case& c : cases) {
    const Rect r = view.PlaceAt(c.pointer, c.usable).frame;
    EXPECT_EQ((Point{r.left, r.top}), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST(MenuView, AMenuThatFitsDoesNotScroll) {
  const MenuView view(Items(37));
  const MenuPlacement place = view.PlaceAt({100, 20}, {0, 0, 1280, 1024});
  EXPECT_FALSE(place.scrolls);
  EXPECT_EQ(place.rows, 37);
  EXPECT_EQ(place.frame, (Rect{103, 23, view.size().width, view.size().height}));
}

// The laptop screens of the song menu: work areas lower than its 37 items, with and
// without a panel along the top.
struct ShortScreen {
  const char* name;
  Point pointer;
  Rect usable;
};
const ShortScreen kShortScreens[] = {
    {"1366 x 768", {700, 40}, {0, 0, 1366, 768}},
    {"1024 x 768", {1020, 700}, {0, 0, 1024, 768}},
    {"1024 x 768 under a 30 px panel", {300, 5}, {0, 30, 1024, 738}},
    {"640 x 480", {10, 10}, {0, 0, 640, 480}},
};

void ExpectScrollsWithinTheShortScreens(const MenuView& view) {
  for (const ShortScreen& screen : kShortScreens) {
    const MenuPlacement place = view.PlaceAt(screen.pointer, screen.usable);
    const Rect& f = place.frame;
    EXPECT_TRUE(place.scrolls) << screen.name;
    EXPECT_GE(place.rows, 1) << screen.name;
    EXPECT_LT(place.rows, 37) << screen.name;
    EXPECT_GE(f.top, screen.usable.top) << screen.name;
    EXPECT_LE(f.top + f.height, screen.usable.top + screen.usable.height) << screen.name;
    EXPECT_LE(f.left + f.width, screen.usable.left + screen.usable.width) << screen.name;
    // As many whole rows as fit: one more would not.
    EXPECT_GT(f.height + view.item_height(), screen.usable.height) << screen.name;
    // The arrows lie at the top and the bottom, the rows between them.
    EXPECT_EQ(view.HitAt(place, 0, {f.width / 2, 2}).part, MenuHit::Part::kScrollUp);
    EXPECT_EQ(view.HitAt(place, 0, {f.width / 2, f.height - 3}).part, MenuHit::Part::kScrollDown);
    EXPECT_EQ(view.HitAt(place, 5, {f.width / 2, f.height / 2}).part, MenuHit::Part::kItem);
  }
}

TEST(MenuView, AMenuTallerThanTheWorkAreaScrollsWithinIt) {
  for (const int scale : kScales) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ExpectScrollsWithinTheShortScreens(MenuView(Items(37), scale));
  }
}

// The screen point of the middle of the row where item `item` shows, if it does.
std::optional<Point> WhereItemShows(const MenuView& view, const MenuTracker& menu, int item) {
  const Rect& f = menu.place().frame;
  for (int y = 0; y < f.height; ++y) {
    const MenuHit hit = view.HitAt(menu.place(), menu.first(), {f.width / 2, y});
    if (hit == MenuHit{MenuHit::Part::kItem, item}) {
      return Point{f.left + f.width / 2, f.top + y + view.item_height() / 2};
    }
  }
  return std::nullopt;
}

void ExpectEveryItemChosenByMouse(const MenuView& view) {
  for (const ShortScreen& screen : kShortScreens) {
    for (int item = 0; item < 37; ++item) {
      MenuTracker menu(view, view.PlaceAt(screen.pointer, screen.usable));
      const Rect& f = menu.place().frame;
      const Point down_arrow{f.left + f.width / 2, f.top + f.height - 3};
      menu.PointerMoved(down_arrow);
      std::uint32_t now = 1000;
      for (int ticks = 0; !WhereItemShows(view, menu, item) && ticks < 1000; ++ticks) {
        menu.Advance(now);
        now += 20;
      }
      const std::optional<Point> at = WhereItemShows(view, menu, item);
      ASSERT_TRUE(at) << screen.name << ": item " << item << " never shows";
      menu.PointerMoved(*at);
      EXPECT_EQ(menu.highlighted(), item);
      menu.ButtonPressed(*at, MenuButton::kLeft);
      menu.ButtonReleased(*at, MenuButton::kLeft);
      EXPECT_FALSE(menu.open());
      EXPECT_EQ(menu.chosen(), item) << screen.name;
    }
  }
}

TEST(MenuTracker, EveryItemCanBeChosenByMouseOnAShortScreen) {
  // Resting on the lower arrow scrolls down to each item in turn; then a click chooses it.
  for (const int scale : kScales) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ExpectEveryItemChosenByMouse(MenuView(Items(37), scale));
  }
}

TEST(MenuTracker, ScrollsByArrowWheelAndKeysWithinTheItems) {
  const MenuView view(Items(37));
  MenuTracker menu(view, view.PlaceAt({700, 40}, {0, 0, 1366, 768}));
  const Rect& f = menu.place().frame;
  const int rows = menu.place().rows;
  const Point up_arrow{f.left + f.width / 2, f.top + 2};
  const Point down_arrow{f.left + f.width / 2, f.top + f.height - 3};
  const Point middle{f.left + f.width / 2, f.top + f.height / 2};

  EXPECT_FALSE(menu.ButtonPressed(up_arrow, MenuButton::kLeft)) << "nothing above the first";
  menu.PointerMoved(up_arrow);
  EXPECT_FALSE(menu.AutoScrolling());
  EXPECT_TRUE(menu.ButtonPressed(down_arrow, MenuButton::kLeft));
  EXPECT_EQ(menu.first(), 1);
  EXPECT_TRUE(menu.ButtonPressed(middle, MenuButton::kWheelDown));
  EXPECT_EQ(menu.first(), 1 + kMenuWheelRows);
  for (int i = 0; i < 20; ++i) menu.ButtonPressed(middle, MenuButton::kWheelDown);
  EXPECT_EQ(menu.first(), 37 - rows) << "the last item stops at the bottom row";
  menu.PointerMoved(down_arrow);
  EXPECT_FALSE(menu.AutoScrolling());
  menu.ButtonPressed(middle, MenuButton::kWheelUp);
  EXPECT_EQ(menu.first(), 37 - rows - kMenuWheelRows);
  EXPECT_TRUE(menu.open()) << "scrolling chooses nothing";

  // The keys bring the highlighted item into view, round the ends.
  menu.PointerMoved({0, 0});
  menu.KeyPressed(vk::kDown);  // none highlighted: the first
  EXPECT_EQ(menu.highlighted(), 0);
  EXPECT_EQ(menu.first(), 0);
  menu.KeyPressed(vk::kUp);  // round to the last
  EXPECT_EQ(menu.highlighted(), 36);
  EXPECT_EQ(menu.first(), 37 - rows);
  for (const int other : {int{'A'}, vk::kSpace, vk::kLeft, 0}) {
    EXPECT_FALSE(menu.KeyPressed(other)) << other;
    EXPECT_EQ(menu.highlighted(), 36) << other;
    EXPECT_TRUE(menu.open()) << other;
  }
  menu.KeyPressed(vk::kReturn);
  EXPECT_EQ(menu.chosen(), 36);
}

TEST(MenuTracker, APointerRestingOnAnArrowScrollsOneRowEachStep) {
  const MenuView view(Items(37));
  MenuTracker menu(view, view.PlaceAt({700, 40}, {0, 0, 1366, 768}));
  const Rect& f = menu.place().frame;
  const Point down_arrow{f.left + f.width / 2, f.top + f.height - 3};
  const Point middle{f.left + f.width / 2, f.top + f.height / 2};
  constexpr int kStep = kMenuScrollStepMs;
  const std::uint32_t t0 = 0xFFFFFFF0u;  // the tick count wraps during the rest

  EXPECT_EQ(menu.MillisecondsToNextStep(t0), -1) << "nothing is timed before a rest";
  menu.PointerMoved(down_arrow);
  EXPECT_FALSE(menu.Advance(t0)) << "the rest begins: no row yet";
  EXPECT_EQ(menu.MillisecondsToNextStep(t0), kStep);
  EXPECT_FALSE(menu.Advance(t0 + kStep - 1));
  EXPECT_EQ(menu.MillisecondsToNextStep(t0 + kStep - 1), 1);
  EXPECT_EQ(menu.first(), 0);
  EXPECT_TRUE(menu.Advance(t0 + kStep));
  EXPECT_EQ(menu.first(), 1);
  EXPECT_TRUE(menu.Advance(t0 + 2 * kStep + 5)) << "a late tick still scrolls one row";
  EXPECT_EQ(menu.first(), 2);

  // Off the arrow and back again between two ticks: the rest begins anew.
  menu.PointerMoved(middle);
  menu.PointerMoved(down_arrow);
  EXPECT_FALSE(menu.Advance(t0 + 4 * kStep));
  EXPECT_EQ(menu.first(), 2);
  EXPECT_TRUE(menu.Advance(t0 + 5 * kStep));
  EXPECT_EQ(menu.first(), 3);

  menu.PointerMoved(middle);
  EXPECT_EQ(menu.MillisecondsToNextStep(t0 + 6 * kStep), -1);
  EXPECT_FALSE(menu.Advance(t0 + 9 * kStep));
  EXPECT_EQ(menu.first(), 3) << "off the arrows nothing scrolls";
}

// Opened with the window low on the screen's right, the menu is put back inside the screen
// under the pointer, which rests on its lower arrow: resting alone scrolls.
TEST(MenuTracker, APointerRestingOnAnArrowAsTheMenuOpensScrollsWithoutAMove) {
  const MenuView view(Items(37));
  const Point pointer{1360, 760};
  MenuTracker menu(view, view.PlaceAt(pointer, {0, 0, 1366, 768}), pointer);
  ASSERT_EQ(view.HitAt(menu.place(), 0,
                       {pointer.x - menu.place().frame.left, pointer.y - menu.place().frame.top})
                .part,
            MenuHit::Part::kScrollDown);
  EXPECT_FALSE(menu.Advance(1000)) << "the rest begins";
  EXPECT_TRUE(menu.Advance(1000 + kMenuScrollStepMs));
  EXPECT_EQ(menu.first(), 1);

  // On an item instead, the item is highlighted from the start.
  const Point on_item{1360, 400};
  MenuTracker other(view, view.PlaceAt(on_item, {0, 0, 1366, 768}), on_item);
  EXPECT_TRUE(other.highlighted().has_value());
}

TEST(MenuTracker, ClosesWithoutAChoiceOnEscOrAPressAnywhereElse) {
  const MenuView view(Items(5));
  const MenuPlacement place = view.PlaceAt({100, 100}, {0, 0, 1280, 1024});
  const Rect& f = place.frame;
  const Point on_item{f.left + f.width / 2, f.top + 3 + view.item_height() / 2};
  struct Case {
    const char* name;
    Point at;
    MenuButton button;
  };
  const Case presses[] = {
      {"our own caption, above the menu", {f.left + 5, f.top - 30}, MenuButton::kLeft},
      {"left of the menu", {f.left - 1, f.top + 10}, MenuButton::kRight},
      {"just below it", {f.left + 5, f.top + f.height}, MenuButton::kMiddle},
      {"a wheel turn elsewhere", {5, 5}, MenuButton::kWheelDown},
  };
  for (const Case& c : presses) {
    MenuTracker menu(view, place);
    menu.PointerMoved(on_item);
    menu.ButtonPressed(c.at, c.button);
    EXPECT_FALSE(menu.open()) << c.name;
    EXPECT_EQ(menu.chosen(), std::nullopt) << c.name;
  }
  MenuTracker escaped(view, place);
  escaped.PointerMoved(on_item);
  escaped.KeyPressed(vk::kEscape);
  EXPECT_FALSE(escaped.open());
  EXPECT_EQ(escaped.chosen(), std::nullopt);

  // Either button chooses on its release; the middle one and a release off the items do not.
  MenuTracker menu(view, place);
  EXPECT_FALSE(menu.ButtonReleased({f.left + f.width / 2, f.top + 1}, MenuButton::kLeft));
  menu.ButtonReleased(on_item, MenuButton::kMiddle);
  EXPECT_TRUE(menu.open());
  menu.ButtonReleased(on_item, MenuButton::kRight);
  EXPECT_EQ(menu.chosen(), 0);
}

TEST(MenuView, EveryItemHasItsOwnRowInOrder) {
  const MenuView view(Items(37));
  const Size s = view.size();
  ASSERT_GT(s.height, 37 * 10);
  std::optional<int> previous;
  int rows_seen = 0;
  for (int y = 0; y < s.height; ++y) {
    const auto item = view.ItemAt({s.width / 2, y});
    if (item && item != previous) {
      EXPECT_EQ(*item, previous ? *previous + 1 : 0) << "at y " << y;
      ++rows_seen;
    }
    if (item) previous = item;
  }
  EXPECT_EQ(rows_seen, 37);
  EXPECT_EQ(view.ItemAt({-1, s.height / 2}), std::nullopt);
  EXPECT_EQ(view.ItemAt({s.width / 2, s.height + 5}), std::nullopt);
  EXPECT_EQ(view.ItemAt({s.width / 2, 0}), std::nullopt) << "the frame is no item";
}

TEST(MenuView, IsWideEnoughForTheLongestText) {
  const MenuView narrow({{"短", false}});
  const MenuView wide({{"短", false}, {"一个很长很长很长的菜单项目", false}});
  EXPECT_GT(wide.size().width, narrow.size().width + 100);
}

// Renders the menu and counts dark pixels in the check-mark column of each row.
std::vector<int> DarkPixelsInCheckColumn(const MenuView& view, int rows,
                                         std::optional<int> lit = std::nullopt) {
  const Size s = view.size();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
  cairo_t* cr = cairo_create(surface);
  view.Draw(cr, lit);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<int> dark(static_cast<std::size_t>(rows), 0);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 3 * view.scale(); x < 22 * view.scale(); ++x) {
      const auto* px = data + y * stride + x * 4;
      const auto item = view.ItemAt({x, y});
      if (item && px[0] < 80 && px[1] < 80 && px[2] < 80) ++dark[static_cast<std::size_t>(*item)];
    }
  }
  cairo_surface_destroy(surface);
  return dark;
}

TEST(MenuView, DrawsACheckMarkOnlyOnTheCheckedItem) {
  for (const int scale : kScales) {
    const std::vector<int> dark = DarkPixelsInCheckColumn(MenuView(Items(6, 3), scale), 6);
    for (int i = 0; i < 6; ++i) {
      if (i == 3) {
        // The tick's strokes are as thick as they are long: four times the ink at scale 2.
        EXPECT_GT(dark[3], 5 * scale * scale) << "scale " << scale;
      } else {
        EXPECT_EQ(dark[static_cast<std::size_t>(i)], 0) << "item " << i << " at scale " << scale;
      }
    }
  }
}

}  // namespace
}  // namespace velmora::toolkit
