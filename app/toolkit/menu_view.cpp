#include "app/toolkit/menu_view.h"

#include <algorithm>
#include <memory>

#include <pango/pangocairo.h>

namespace velmora::toolkit {
namespace {

// The look at scale 1; at scale N every length is N times as long, the font N times as large.
constexpr int kBorder = 1;        // frame line around the menu
constexpr int kPadY = 2;          // space above the first and below the last item
constexpr int kCheckColumn = 24;  // room for the check mark left of the text
constexpr int kTextRight = 24;    // room right of the longest text
constexpr int kItemPadY = 4;      // space above and below an item's text
constexpr int kArrowHeight = 16;  // the band of each scroll arrow of a menu that scrolls
constexpr int kPointerGap = 3;    // between the pointer and the menu's corner
constexpr const char* kMenuFont = "Sans 9";

struct LayoutDeleter {
  void operator()(PangoLayout* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout for measuring and drawing one item's text in the menu font at the menu's scale.
LayoutPtr MakeLayout(cairo_t* cr, const std::string& text, int scale) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  PangoFontDescription* font = pango_font_description_from_string(kMenuFont);
  if (scale != 1) {
    pango_font_description_set_size(font, pango_font_description_get_size(font) * scale);
  }
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

MenuView::MenuView(const std::vector<MenuEntry>& items, int scale)
    : items_(items), scale_(std::max(1, scale)) {
  // Measure on a scratch surface: text extents do not depend on the target.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  int widest = 0;
  int tallest = 0;
  for (const MenuEntry& item : items_) {
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(MakeLayout(cr, item.text.empty() ? " " : item.text, scale_).get(),
                                &w, &h);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  if (tallest == 0) tallest = Px(15);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  item_height_ = tallest + 2 * Px(kItemPadY);
  const int count = static_cast<int>(items_.size());
  size_ = {Px(2 * kBorder + kCheckColumn + kTextRight) + widest,
           Px(2 * (kBorder + kPadY)) + count * item_height_};
}

MenuPlacement MenuView::Unscrolled() const {
  return {{0, 0, size_.width, size_.height}, item_count(), false};
}

int MenuView::ItemsTop(const MenuPlacement& place) const {
  return Px(place.scrolls ? kBorder + kArrowHeight : kBorder + kPadY);
}

MenuPlacement MenuView::PlaceAt(Point pointer, Rect usable) const {
  MenuPlacement place = Unscrolled();
  if (size_.height > usable.height) {
    place.scrolls = true;
    const int bands = Px(2 * (kBorder + kArrowHeight));
    place.rows = std::max(1, (usable.height - bands) / item_height_);
    place.frame.height = bands + place.rows * item_height_;
  }
  Rect& f = place.frame;
  f.left = pointer.x + Px(kPointerGap);
  f.top = pointer.y + Px(kPointerGap);
  const int right_limit = usable.left + usable.width;
  const int bottom_limit = usable.top + usable.height;
  if (f.left + f.width > right_limit) f.left = right_limit - f.width;
  if (f.top + f.height > bottom_limit) f.top = bottom_limit - f.height;
  f.left = std::max(f.left, usable.left);
  f.top = std::max(f.top, usable.top);
  return place;
}

MenuHit MenuView::HitAt(const MenuPlacement& place, int first, Point p) const {
  const int w = place.frame.width;
  const int h = place.frame.height;
  const int border = Px(kBorder);
  const int band = Px(kBorder + kArrowHeight);
  if (p.x < border || p.x >= w - border || p.y < border || p.y >= h - border) return {};
  if (place.scrolls && p.y < band) return {MenuHit::Part::kScrollUp};
  if (place.scrolls && p.y >= h - band) return {MenuHit::Part::kScrollDown};
  const int y = p.y - ItemsTop(place);
  if (y < 0) return {};
  const int row = y / item_height_;
  const int item = first + row;
  if (row >= place.rows || item >= item_count()) return {};
  return {MenuHit::Part::kItem, item};
}

std::optional<int> MenuView::ItemAt(Point p) const {
  const MenuHit hit = HitAt(Unscrolled(), 0, p);
  if (hit.part != MenuHit::Part::kItem) return std::nullopt;
  return hit.item;
}

// A scroll arrow: a small triangle pointing up or down in the middle of its band, grey when
// there is nothing more to scroll to.
void MenuView::DrawArrow(cairo_t* cr, double width, double band_top, bool up, bool live) const {
  const double cx = width / 2.0;
  const double cy = band_top + Px(kArrowHeight) / 2.0;
  const double half = Px(4);
  const double dy = Px(up ? -2 : 2);
  if (live) {
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  } else {
    cairo_set_source_rgb(cr, 0.66, 0.66, 0.66);
  }
  cairo_move_to(cr, cx - half, cy - dy);
  cairo_line_to(cr, cx + half, cy - dy);
  cairo_line_to(cr, cx, cy + dy);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void MenuView::Draw(cairo_t* cr, std::optional<int> highlighted) const {
  Draw(cr, Unscrolled(), 0, highlighted);
}

void MenuView::Draw(cairo_t* cr, const MenuPlacement& place, int first,
                    std::optional<int> highlighted) const {
  const double w = place.frame.width;
  const double h = place.frame.height;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.59, 0.59, 0.59);
  const double line = Px(kBorder);
  cairo_set_line_width(cr, line);
  cairo_rectangle(cr, line / 2, line / 2, w - line, h - line);
  cairo_stroke(cr);

  const int items_top = ItemsTop(place);
  const int last = std::min(item_count(), first + place.rows);
  if (place.scrolls) {
    DrawArrow(cr, w, Px(kBorder), true, first > 0);
    DrawArrow(cr, w, h - Px(kBorder + kArrowHeight), false, last < item_count());
  }
  for (int i = first; i < last; ++i) {
    const double top = items_top + (i - first) * item_height_;
    const bool lit = highlighted == i;
    if (lit) {
      cairo_set_source_rgb(cr, 0.57, 0.79, 0.97);
      cairo_rectangle(cr, Px(kBorder + 1), top, w - Px(2 * kBorder + 2), item_height_);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    if (items_[static_cast<std::size_t>(i)].checked) {
      // A tick drawn as two strokes, centred in the check column.
      const double s = scale_;
      const double cx = Px(kBorder) + Px(kCheckColumn) / 2.0;
      const double cy = top + item_height_ / 2.0;
      cairo_set_line_width(cr, 1.6 * s);
      cairo_move_to(cr, cx - 4.0 * s, cy);
      cairo_line_to(cr, cx - 1.0 * s, cy + 3.0 * s);
      cairo_line_to(cr, cx + 4.0 * s, cy - 3.5 * s);
      cairo_stroke(cr);
    }
    LayoutPtr layout = MakeLayout(cr, items_[static_cast<std::size_t>(i)].text, scale_);
    cairo_move_to(cr, Px(kBorder + kCheckColumn), top + Px(kItemPadY));
    pango_cairo_show_layout(cr, layout.get());
  }
  cairo_restore(cr);
}

// --- What the user does with an open menu ---

MenuHit MenuTracker::HitAtScreen(Point screen) const {
  return view_.HitAt(place_, first_, {screen.x - place_.frame.left, screen.y - place_.frame.top});
}

bool MenuTracker::ScrollBy(int rows) {
  const int last_first = std::max(0, view_.item_count() - place_.rows);
  const int next = std::clamp(first_ + rows, 0, last_first);
  if (next == first_) return false;
  first_ = next;
  FollowPointer();
  return true;
}

void MenuTracker::Reveal(int item) {
  if (item < first_) {
    first_ = item;
  } else if (item >= first_ + place_.rows) {
    first_ = item - place_.rows + 1;
  }
}

void MenuTracker::FollowPointer() {
  if (!pointer_) return;
  const MenuHit hit = HitAtScreen(*pointer_);
  if (hit.part == MenuHit::Part::kItem) highlighted_ = hit.item;
}

bool MenuTracker::PointerMoved(Point screen) {
  const RestWatch watch(*this);
  pointer_ = screen;
  const MenuHit hit = HitAtScreen(screen);
  const std::optional<int> under = hit.part == MenuHit::Part::kItem ? std::optional<int>(hit.item)
                                                                    : std::nullopt;
  if (under == highlighted_) return false;
  highlighted_ = under;
  return true;
}

bool MenuTracker::ButtonPressed(Point screen, MenuButton button) {
  const RestWatch watch(*this);
  pointer_ = screen;
  const MenuHit hit = HitAtScreen(screen);
  if (!place_.frame.Contains(screen)) {
    open_ = false;  // anywhere else, the caption and frame of our own window included
    return false;
  }
  switch (button) {
    case MenuButton::kWheelUp: return ScrollBy(-kMenuWheelRows);
    case MenuButton::kWheelDown: return ScrollBy(kMenuWheelRows);
    default: break;
  }
  if (hit.part == MenuHit::Part::kScrollUp) return ScrollBy(-1);
  if (hit.part == MenuHit::Part::kScrollDown) return ScrollBy(1);
  return false;
}

bool MenuTracker::ButtonReleased(Point screen, MenuButton button) {
  if (button != MenuButton::kLeft && button != MenuButton::kRight) return false;
  const MenuHit hit = HitAtScreen(screen);
  if (hit.part != MenuHit::Part::kItem) return false;
  chosen_ = hit.item;
  open_ = false;
  return false;
}

bool MenuTracker::KeyPressed(int virtual_key) {
  const RestWatch watch(*this);
  const int count = view_.item_count();
  if (count == 0) return false;
  switch (virtual_key) {
    case platform::vk::kEscape: open_ = false; return false;
    case platform::vk::kReturn:
      if (highlighted_) {
        chosen_ = highlighted_;
        open_ = false;
      }
      return false;
    case platform::vk::kDown: highlighted_ = highlighted_ ? (*highlighted_ + 1) % count : 0; break;
    case platform::vk::kUp:
      highlighted_ = highlighted_ ? (*highlighted_ + count - 1) % count : count - 1;
      break;
    default: return false;
  }
  Reveal(*highlighted_);
  return true;
}

bool MenuTracker::AutoScrolling() const {
  if (!pointer_ || !place_.scrolls) return false;
  const MenuHit hit = HitAtScreen(*pointer_);
  if (hit.part == MenuHit::Part::kScrollUp) return first_ > 0;
  if (hit.part == MenuHit::Part::kScrollDown) return first_ + place_.rows < view_.item_count();
  return false;
}

bool MenuTracker::ScrollStep() {
  if (!AutoScrolling()) return false;
  return ScrollBy(HitAtScreen(*pointer_).part == MenuHit::Part::kScrollUp ? -1 : 1);
}

namespace {

// True once `now` has reached `due`, on a tick count that wraps at 2^32.
bool Reached(std::uint32_t now, std::uint32_t due) {
  return static_cast<std::int32_t>(now - due) >= 0;
}

}  // namespace

bool MenuTracker::Advance(std::uint32_t now_ms) {
  if (!open_ || !AutoScrolling()) {
    next_step_ms_.reset();
    rest_began_ = false;
    return false;
  }
  if (rest_began_ || !next_step_ms_) {
    rest_began_ = false;
    next_step_ms_ = now_ms + kMenuScrollStepMs;
    return false;
  }
  if (!Reached(now_ms, *next_step_ms_)) return false;
  const bool moved = ScrollStep();
  next_step_ms_ = now_ms + kMenuScrollStepMs;
  return moved;
}

int MenuTracker::MillisecondsToNextStep(std::uint32_t now_ms) const {
  if (!open_ || !AutoScrolling()) return -1;
  if (rest_began_ || !next_step_ms_) return kMenuScrollStepMs;
  if (Reached(now_ms, *next_step_ms_)) return 0;
  return static_cast<int>(*next_step_ms_ - now_ms);
}

}  // namespace velmora::toolkit
