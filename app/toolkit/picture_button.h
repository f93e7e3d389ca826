// Picture button: a push button drawn as one of up to four pictures, by its state.
//
// While enabled it follows the pointer: over it, it captures the mouse and shows "pressed"
// while the left button is down and "hover" while it is up; away from it, it shows
// "normal" and lets the capture go unless the left button is still down. The left button
// going up releases the capture and, if it went down over the button and the pointer is
// over it still, raises `on_clicked`.
#pragma once

#include <functional>

#include "app/toolkit/control.h"
#include "app/toolkit/image.h"

namespace velmora::toolkit {

struct ButtonPictures {
  Image normal;
  Image hover;  // each of these three may be empty: the normal picture shows instead
  Image pressed;
  Image disabled;
};

class PictureButton final : public Control {
 public:
  enum class State { kNormal, kHover, kPressed };

  PictureButton(std::string name, Rect place, ButtonPictures pictures);

  State state() const { return state_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // The picture the button shows now.
  const Image& CurrentPicture() const;

  void Paint(cairo_t* cr) override;
  void OnMouseDown(const MouseEvent& local) override;
  void OnMouseUp(const MouseEvent& local) override;
  void OnMouseMove(Point local, bool left_down) override;
  void OnMouseLeave() override;

  std::function<void()> on_clicked;

 private:
  bool Over(Point local) const;
  void Become(State state);

  ButtonPictures pictures_;
  State state_ = State::kNormal;
  bool enabled_ = true;
  bool armed_ = false;  // the left button went down over the button
};

}  // namespace velmora::toolkit
