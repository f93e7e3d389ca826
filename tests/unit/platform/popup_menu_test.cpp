#include "app/platform/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::platform {
namespace {

std::vector<MenuEntry> Items(int count, int checked = -1) {
  std::vector<MenuEntry> items;
  for (int i = 0; i < count; ++i) items.push_back({"歌曲 " + std::to_string(i + 1), i == checked});
  return items;
}

TEST(PopupMenuView, OpensThreePixelsRightOfAndBelowThePointer) {
  const PopupMenuView view(Items(5));
  const Rect r = view.PlaceAt({100, 200}, {0, 0, 1280, 1024});
  EXPECT_EQ(r, (Rect{103, 203, view.size().width, view.size().height}));
}

TEST(PopupMenuView, StaysInsideTheUsableArea) {
  const PopupMenuView view(Items(37));
  const Size s = view.size();
  ASSERT_GT(s.height, 600);
  const Rect screen{0, 0, 1280, 1024};
  struct Case {
    Point pointer;
    Rect usable;
    Point expected;
  };
  const Case cases[] = {
      {{1279, 10}, screen, {1280 - s.width, 13}},                        // right edge
      {{10, 1023}, screen, {13, 1024 - s.height}},                       // bottom edge
      {{1279, 1023}, screen, {1280 - s.width, 1024 - s.height}},         // corner
      {{-50, -50}, {0, 30, 1280, 994}, {0, 30}},                         // above a top panel
      {{500, 100}, {1280, 0, 1024, 1024}, {1280, 103}},                  // second screen
      {{500, 500}, {0, 0, 1280, 600}, {503, 0}},  // taller than the screen: from its top
  };
  for (const Case& c : cases) {
    const Rect r = view.PlaceAt(c.pointer, c.usable);
    EXPECT_EQ((Point{r.left, r.top}), c.expected) << c.pointer.x << "," << c.pointer.y;
  }
}

TEST(PopupMenuView, EveryItemHasItsOwnRowInOrder) {
  const PopupMenuView view(Items(37));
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

TEST(PopupMenuView, IsWideEnoughForTheLongestText) {
  const PopupMenuView narrow({{"短", false}});
  const PopupMenuView wide({{"短", false}, {"一个很长很长很长的菜单项目", false}});
  EXPECT_GT(wide.size().width, narrow.size().width + 100);
}

// Renders the menu and counts dark pixels in the check-mark column of each row.
std::vector<int> DarkPixelsInCheckColumn(const PopupMenuView& view, int rows,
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
    for (int x = 3; x < 22; ++x) {
      const auto* px = data + y * stride + x * 4;
      const auto item = view.ItemAt({x, y});
      if (item && px[0] < 80 && px[1] < 80 && px[2] < 80) ++dark[static_cast<std::size_t>(*item)];
    }
  }
  cairo_surface_destroy(surface);
  return dark;
}

TEST(PopupMenuView, DrawsACheckMarkOnlyOnTheCheckedItem) {
  const std::vector<int> dark = DarkPixelsInCheckColumn(PopupMenuView(Items(6, 3)), 6);
  for (int i = 0; i < 6; ++i) {
    if (i == 3) {
      EXPECT_GT(dark[3], 5);
    } else {
      EXPECT_EQ(dark[static_cast<std::size_t>(i)], 0) << "item " << i;
    }
  }
}

}  // namespace
}  // namespace velmora::platform
