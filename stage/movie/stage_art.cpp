#include "stage/movie/stage_art.h"

#include "stage/movie/svg/svg_shape.h"

namespace velmora::movie {

swf::Result<swf::DefineShape> StageDrawing(uint16_t id, const std::string& svg_path) {
  SvgShapeOptions options;
  options.id = id;
  return SvgFileToShape(svg_path, options);
}

}  // namespace velmora::movie
