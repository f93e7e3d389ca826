#include "app/toolkit/picture_box.h"

#include <utility>

namespace velmora::toolkit {

PictureBox::PictureBox(std::string name, Rect place, Image picture)
    : Control(std::move(name), place), picture_(std::move(picture)) {}

void PictureBox::Paint(cairo_t* cr) {
  cairo_set_source_rgb(cr, kButtonFace[0], kButtonFace[1], kButtonFace[2]);
  cairo_paint(cr);
  picture_.Draw(cr, 0, 0);
}

}  // namespace velmora::toolkit
