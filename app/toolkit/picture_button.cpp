#include "app/toolkit/picture_button.h"

#include <utility>

namespace velmora::toolkit {

PictureButton::PictureButton(std::string name, Rect place, ButtonPictures pictures)
    : Control(std::move(name), place), pictures_(std::move(pictures)) {}

bool PictureButton::Over(Point local) const {
  return Rect{0, 0, place().width, place().height}.Contains(local);
}

void PictureButton::Become(State state) {
  if (state_ == state) return;
  state_ = state;
  Invalidate();
}

void PictureButton::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    state_ = State::kNormal;
    if (host() != nullptr) host()->ReleaseCapture(*this);
  }
  Invalidate();
}

const Image& PictureButton::CurrentPicture() const {
  const Image* wanted = &pictures_.normal;
  if (!enabled_) {
    wanted = &pictures_.disabled;
  } else if (state_ == State::kHover) {
    wanted = &pictures_.hover;
  } else if (state_ == State::kPressed) {
    wanted = &pictures_.pressed;
  }
  return wanted->empty() ? pictures_.normal : *wanted;
}

void PictureButton::Paint(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  CurrentPicture().Draw(cr, 0, 0);
}

void PictureButton::OnMouseMove(Point local, bool left_down) {
  if (!enabled_ || host() == nullptr) return;
  if (Over(local)) {
    host()->Capture(*this);
    Become(left_down ? State::kPressed : State::kHover);
  } else {
    Become(State::kNormal);
    if (!left_down) host()->ReleaseCapture(*this);
  }
}

void PictureButton::OnMouseLeave() {
  if (!enabled_ || host() == nullptr) return;
  Become(State::kNormal);
  if (!host()->LeftButtonDown()) host()->ReleaseCapture(*this);
}

void PictureButton::OnMouseDown(const MouseEvent& local) {
  if (local.button != platform::MouseButton::kLeft || !enabled_ || host() == nullptr) return;
  if (!Over(local.position)) return;
  host()->Capture(*this);
  armed_ = true;
  Become(State::kPressed);
}

void PictureButton::OnMouseUp(const MouseEvent& local) {
  if (local.button != platform::MouseButton::kLeft || host() == nullptr) return;
  host()->ReleaseCapture(*this);
  // A click needs the press and the release both over the button.
  const bool armed = std::exchange(armed_, false);
  if (!enabled_ || !Over(local.position)) return;
  Become(State::kNormal);
  if (armed && on_clicked) on_clicked();
}

}  // namespace velmora::toolkit
