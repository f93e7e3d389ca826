// Drawing board: a plain surface in the button-face colour that other controls lie on.
#pragma once

#include "app/toolkit/control.h"

namespace velmora::toolkit {

class DrawingBoard final : public Control {
 public:
  using Control::Control;
  void Paint(cairo_t* cr) override;
};

}  // namespace velmora::toolkit
