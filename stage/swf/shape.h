#pragma once
// Fill styles, line styles and shape records, as DefineShape, DefineMorphShape and font
// glyphs store them. Coordinates are twips; edge records are deltas from the pen position.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "stage/swf/geometry.h"

namespace velmora::swf {

struct GradientStop {
  uint8_t ratio = 0;  // 0..255 along the gradient square
  Rgba color;
  bool operator==(const GradientStop&) const = default;
};

// Spread and interpolation modes are kept as stored (0 = pad / normal RGB).
struct Gradient {
  uint8_t spread_mode = 0;
  uint8_t interpolation_mode = 0;
  std::vector<GradientStop> stops;
  bool operator==(const Gradient&) const = default;
};

struct SolidFill {
  Rgba color;
  bool operator==(const SolidFill&) const = default;
};

// The matrix maps the gradient square (-16384..16384 twips on each axis) to shape space.
struct GradientFill {
  enum class Kind : uint8_t { kLinear = 0x10, kRadial = 0x12 };
  Kind kind = Kind::kLinear;
  Matrix matrix;
  Gradient gradient;
  bool operator==(const GradientFill&) const = default;
};

// The matrix maps bitmap pixels to shape space (a bitmap pixel is usually 20 twips).
struct BitmapFill {
  uint16_t bitmap_id = 0;
  Matrix matrix;
  bool clipped = false;  // clipped (edge pixels extend) rather than repeating
  bool smoothed = true;  // filtered when scaled
  bool operator==(const BitmapFill&) const = default;
};

using FillStyle = std::variant<SolidFill, GradientFill, BitmapFill>;

struct LineStyle {
  uint16_t width = 0;  // twips
  Rgba color;
  bool operator==(const LineStyle&) const = default;
};

struct ShapeStyles {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  bool operator==(const ShapeStyles&) const = default;
};

// Style indices are 1-based into the current style arrays; 0 means none.
struct StyleChange {
  std::optional<Point> move_to;  // absolute, in the shape's coordinates
  std::optional<uint32_t> fill_style0;
  std::optional<uint32_t> fill_style1;
  std::optional<uint32_t> line_style;
  std::optional<ShapeStyles> new_styles;  // replaces the arrays; starts a new layer
  bool operator==(const StyleChange&) const = default;
};

struct StraightEdge {
  int32_t dx = 0;
  int32_t dy = 0;
  bool operator==(const StraightEdge&) const = default;
};

// A quadratic Bezier: control point relative to the pen, anchor relative to the control.
struct CurvedEdge {
  int32_t control_dx = 0;
  int32_t control_dy = 0;
  int32_t anchor_dx = 0;
  int32_t anchor_dy = 0;
  bool operator==(const CurvedEdge&) const = default;
};

using ShapeRecord = std::variant<StyleChange, StraightEdge, CurvedEdge>;

// SHAPEWITHSTYLE: the initial style arrays and the records (without the end record).
struct Shape {
  ShapeStyles styles;
  std::vector<ShapeRecord> records;
  bool operator==(const Shape&) const = default;
};

// Morph shapes: every style has a start and an end value; the player blends them by the
// placement's ratio (0..65535).
struct MorphGradientStop {
  GradientStop start;
  GradientStop end;
  bool operator==(const MorphGradientStop&) const = default;
};

struct MorphSolidFill {
  Rgba start_color;
  Rgba end_color;
  bool operator==(const MorphSolidFill&) const = default;
};

struct MorphGradientFill {
  GradientFill::Kind kind = GradientFill::Kind::kLinear;
  Matrix start_matrix;
  Matrix end_matrix;
  std::vector<MorphGradientStop> stops;
  bool operator==(const MorphGradientFill&) const = default;
};

struct MorphBitmapFill {
  uint16_t bitmap_id = 0;
  Matrix start_matrix;
  Matrix end_matrix;
  bool clipped = false;
  bool smoothed = true;
  bool operator==(const MorphBitmapFill&) const = default;
};

using MorphFillStyle = std::variant<MorphSolidFill, MorphGradientFill, MorphBitmapFill>;

struct MorphLineStyle {
  uint16_t start_width = 0;  // twips
  uint16_t end_width = 0;    // twips
  Rgba start_color;
  Rgba end_color;
  bool operator==(const MorphLineStyle&) const = default;
};

}  // namespace velmora::swf
