#include "app/platform/popup_menu.h"

#include <algorithm>
#include <memory>

#include <pango/pangocairo.h>

namespace velmora::platform {
namespace {

constexpr int kBorder = 1;       // frame line around the menu
constexpr int kPadY = 2;         // space above the first and below the last item
constexpr int kCheckColumn = 24;  // room for the check mark left of the text
constexpr int kTextRight = 24;   // room right of the longest text
constexpr int kItemPadY = 4;     // space above and below an item's text
constexpr const char* kMenuFont = "Sans 9";

struct LayoutDeleter {
  void operator()(PangoLayout* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// A layout for measuring and drawing one item's text in the menu font.
LayoutPtr MakeLayout(cairo_t* cr, const std::string& text) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  PangoFontDescription* font = pango_font_description_from_string(kMenuFont);
  pango_layout_set_font_description(layout.get(), font);
  pango_font_description_free(font);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

PopupMenuView::PopupMenuView(const std::vector<MenuEntry>& items) : items_(items) {
  // Measure on a scratch surface: text extents do not depend on the target.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  int widest = 0;
  int tallest = 0;
  for (const MenuEntry& item : items_) {
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(MakeLayout(cr, item.text.empty() ? " " : item.text).get(), &w, &h);
    widest = std::max(widest, w);
    tallest = std::max(tallest, h);
  }
  if (tallest == 0) tallest = 15;
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);

  item_height_ = tallest + 2 * kItemPadY;
  const int count = static_cast<int>(items_.size());
  size_ = {2 * kBorder + kCheckColumn + widest + kTextRight,
           2 * (kBorder + kPadY) + count * item_height_};
}

Rect PopupMenuView::PlaceAt(Point pointer, Rect usable) const {
  int left = pointer.x + 3;
  int top = pointer.y + 3;
  const int right_limit = usable.left + usable.width;
  const int bottom_limit = usable.top + usable.height;
  if (left + size_.width > right_limit) left = right_limit - size_.width;
  if (top + size_.height > bottom_limit) top = bottom_limit - size_.height;
  left = std::max(left, usable.left);
  top = std::max(top, usable.top);
  return {left, top, size_.width, size_.height};
}

std::optional<int> PopupMenuView::ItemAt(Point p) const {
  if (p.x < kBorder || p.x >= size_.width - kBorder) return std::nullopt;
  const int y = p.y - kBorder - kPadY;
  if (y < 0) return std::nullopt;
  const int index = y / item_height_;
  if (index >= static_cast<int>(items_.size())) return std::nullopt;
  return index;
}

void PopupMenuView::Draw(cairo_t* cr, std::optional<int> highlighted) const {
  const double w = size_.width;
  const double h = size_.height;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.59, 0.59, 0.59);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, 0.5, 0.5, w - 1.0, h - 1.0);
  cairo_stroke(cr);

  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const double top = kBorder + kPadY + i * item_height_;
    const bool lit = highlighted == i;
    if (lit) {
      cairo_set_source_rgb(cr, 0.57, 0.79, 0.97);
      cairo_rectangle(cr, kBorder + 1, top, w - 2 * kBorder - 2, item_height_);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    if (items_[static_cast<std::size_t>(i)].checked) {
      // A tick drawn as two strokes, centred in the check column.
      const double cx = kBorder + kCheckColumn / 2.0;
      const double cy = top + item_height_ / 2.0;
      cairo_set_line_width(cr, 1.6);
      cairo_move_to(cr, cx - 4.0, cy);
      cairo_line_to(cr, cx - 1.0, cy + 3.0);
      cairo_line_to(cr, cx + 4.0, cy - 3.5);
      cairo_stroke(cr);
    }
    LayoutPtr layout = MakeLayout(cr, items_[static_cast<std::size_t>(i)].text);
    cairo_move_to(cr, kBorder + kCheckColumn, top + kItemPadY);
    pango_cairo_show_layout(cr, layout.get());
  }
  cairo_restore(cr);
}

}  // namespace velmora::platform
