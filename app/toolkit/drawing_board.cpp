#include "app/toolkit/drawing_board.h"

namespace velmora::toolkit {

void DrawingBoard::Paint(cairo_t* cr) {
  cairo_set_source_rgb(cr, kButtonFace[0], kButtonFace[1], kButtonFace[2]);
  cairo_paint(cr);
}

}  // namespace velmora::toolkit
