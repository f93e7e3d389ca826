#include "app/toolkit/browser_box.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::toolkit {
namespace {

constexpr int kPageMargin = 24;

// The box's text sizes 0 to 4 scale its page's text as a browser's text size does: the
// middle one, 2, is the page's own size.
double TextScale(int text_size) {
  constexpr double kScales[] = {0.7, 0.85, 1.0, 1.15, 1.3};
  return kScales[std::clamp(text_size, 0, 4)];
}

void ShowText(cairo_t* cr, const char* family, int pixels, const std::string& text, int x, int y,
              int width) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(family);
  pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout, width * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

}  // namespace

BrowserBox::BrowserBox(std::string name, Rect place, BrowserSettings settings)
    : Control(std::move(name), place), settings_(settings) {
  SetTakesFocus(true);
}

void BrowserBox::Plug(HostedView* view) {
  view_ = view;
  if (view_ != nullptr) view_->Attach(*this);
  if (!address_.empty()) Open();
  Invalidate();
}

void BrowserBox::SetAddress(std::string address) {
  address_ = std::move(address);
  Open();
  Invalidate();
}

void BrowserBox::Open() {
  redraw_requested_ = false;
  opened_ = view_ != nullptr && !address_.empty() && view_->Open(address_);
  if (opened_ && host() != nullptr) host()->WantTick();
}

Rect BrowserBox::ViewArea() const {
  const Rect shows = VisibleArea();
  const Rect at = ClientArea();
  return {shows.left - at.left, shows.top - at.top, shows.width, shows.height};
}

int BrowserBox::ViewScale() const { return host() != nullptr ? host()->scale() : 1; }

ViewPoint BrowserBox::ToView(Point local) const {
  const Rect area = ViewArea();
  // The view draws in device pixels; a pixel of the box covers scale x scale of them, and
  // the pointer is taken to be at their middle.
  const double scale = ViewScale();
  const double middle = (scale - 1) / 2;
  return {(local.x - area.left) * scale + middle, (local.y - area.top) * scale + middle};
}

void BrowserBox::Paint(cairo_t* cr) {
  const Rect area = ViewArea();
  cairo_set_source_rgb(cr, 1, 1, 1);  // a browser's page is white until drawn on
  cairo_paint(cr);
  if (address_.empty()) return;
  if (!opened_) {
    PaintCantShow(cr, area);
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, area.left, area.top);
  cairo_rectangle(cr, 0, 0, area.width, area.height);
  cairo_clip(cr);
  // The view gets the whole of the window's resolution: it draws in device pixels (the
  // stage from its vectors, at the larger size), never into a smaller picture scaled up.
  const int scale = ViewScale();
  if (scale != 1) cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  view_->Draw(cr, {area.width * scale, area.height * scale});
  cairo_restore(cr);
}

void BrowserBox::PaintCantShow(cairo_t* cr, const Rect& area) const {
  const double scale = TextScale(settings_.text_size);
  const auto px = [scale](double pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  const int x = area.left + kPageMargin;
  const int width = area.width - 2 * kPageMargin;
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  ShowText(cr, "Sans Bold", px(16), kCantShowHeading, x, area.top + kPageMargin, width);
  cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
  ShowText(cr, "Sans", px(12), kCantShowDetail, x, area.top + kPageMargin + px(36), width);
  ShowText(cr, "Monospace", px(12), address_, x, area.top + kPageMargin + px(56), width);
}

Cursor BrowserBox::CursorAt(Point /*local*/) const {
  return opened_ ? view_->CurrentCursor() : Cursor::kArrow;
}

void BrowserBox::OnMouseDown(const MouseEvent& local) {
  if (!opened_) return;
  // Hold the mouse until the release, so the view hears of it even outside the box.
  if (host() != nullptr) host()->Capture(*this);
  mouse_down_ = true;
  view_->MouseDown(ToView(local.position), local.button);
  FlushRedraw();
}

void BrowserBox::OnMouseUp(const MouseEvent& local) {
  if (host() != nullptr && !host()->LeftButtonDown()) host()->ReleaseCapture(*this);
  if (!opened_ || !mouse_down_) return;
  mouse_down_ = host() != nullptr && host()->LeftButtonDown();
  view_->MouseUp(ToView(local.position), local.button);
  FlushRedraw();
}

void BrowserBox::OnMouseMove(Point local, bool left_down) {
  if (!opened_) return;
  view_->MouseMove(ToView(local), left_down);
  FlushRedraw();
}

void BrowserBox::OnMouseLeave() {
  if (!opened_) return;
  view_->MouseLeave();
  FlushRedraw();
}

void BrowserBox::OnKeyDown(const KeyEvent& key) {
  if (!opened_) return;
  view_->KeyDown(key);
  FlushRedraw();
}

void BrowserBox::OnKeyUp(const KeyEvent& key) {
  if (!opened_) return;
  view_->KeyUp(key);
  FlushRedraw();
}

void BrowserBox::OnFocusChanged(bool focused) {
  if (!opened_) return;
  view_->FocusChanged(focused);
  FlushRedraw();
}

int BrowserBox::Tick(std::uint32_t now_ms) {
  if (!opened_) return -1;
  const int next = view_->Tick(now_ms);
  FlushRedraw();
  return next;
}

void BrowserBox::RequestRedraw() { redraw_requested_ = true; }

void BrowserBox::FlushRedraw() {
  // Repaint after the view's call has returned, never inside it.
  if (!std::exchange(redraw_requested_, false)) return;
  Invalidate();
}

void BrowserBox::OpenWebAddress(const std::string& address) {
  // Offline, the box goes to no address beyond the document it shows.
  if (settings_.offline) return;
  if (host() != nullptr) host()->platform().OpenLink(address);
}

bool BrowserBox::InputWaiting() { return host() != nullptr && host()->platform().InputWaiting(); }

bool BrowserBox::ReadOwnFile(const std::string& path, std::size_t max_bytes,
                             std::vector<std::uint8_t>& bytes, std::string& why) {
  if (host() == nullptr) {
    why = "no window to read it through";
    return false;
  }
  return host()->platform().ReadOwnFile(path, max_bytes, bytes, why);
}

}  // namespace velmora::toolkit
