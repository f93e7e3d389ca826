#include "app/toolkit/control.h"

#include <algorithm>
#include <utility>

namespace velmora::toolkit {

Rect Intersect(const Rect& a, const Rect& b) {
  const int left = std::max(a.left, b.left);
  const int top = std::max(a.top, b.top);
  const int right = std::min(a.left + a.width, b.left + b.width);
  const int bottom = std::min(a.top + a.height, b.top + b.height);
  if (right <= left || bottom <= top) return {left, top, 0, 0};
  return {left, top, right - left, bottom - top};
}

Control::Control(std::string name, Rect place) : name_(std::move(name)), place_(place) {}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Repaint whether it appears or goes: either way the area changes.
  if (host_ != nullptr && (parent_ == nullptr || parent_->Showing())) {
    host_->Invalidate(VisibleArea());
  }
}

bool Control::Showing() const {
  if (host_ == nullptr) return false;
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

Rect Control::ClientArea() const {
  Rect r = place_;
  for (const Control* p = parent_; p != nullptr; p = p->parent_) {
    r.left += p->place_.left;
    r.top += p->place_.top;
  }
  return r;
}

Rect Control::VisibleArea() const {
  Rect r = ClientArea();
  for (const Control* p = parent_; p != nullptr; p = p->parent_) r = Intersect(r, p->ClientArea());
  return r;
}

Point Control::ToLocal(Point client) const {
  const Rect r = ClientArea();
  return {client.x - r.left, client.y - r.top};
}

void Control::Invalidate() {
  if (host_ != nullptr && Showing()) host_->Invalidate(VisibleArea());
}

}  // namespace velmora::toolkit
