// Picture box: the button-face colour with a picture drawn unscaled at its top-left corner.
// Pressing it moves the window (drag-anywhere) rather than reaching the box.
#pragma once

#include "app/toolkit/control.h"
#include "app/toolkit/image.h"

namespace velmora::toolkit {

class PictureBox final : public Control {
 public:
  PictureBox(std::string name, Rect place, Image picture);
  bool MovesWindowWhenPressed() const override { return true; }
  void Paint(cairo_t* cr) override;

 private:
  Image picture_;
};

}  // namespace velmora::toolkit
