#pragma once
// The format's basic value types. Units: coordinates and lengths are twips (1/20 pixel);
// matrix scale and rotate/skew entries are 16.16 fixed point (65536 = 1.0); colour
// transform multipliers are 8.8 fixed point (256 = 1.0).

#include <cstdint>

namespace velmora::swf {

inline constexpr int32_t kTwipsPerPixel = 20;
inline constexpr int32_t kFixed16One = 65536;  // 1.0 in 16.16
inline constexpr int16_t kFixed8One = 256;     // 1.0 in 8.8

struct Point {
  int32_t x = 0;  // twips
  int32_t y = 0;  // twips
  bool operator==(const Point&) const = default;
};

// RECT: all four values in twips.
struct Rect {
  int32_t x_min = 0;
  int32_t x_max = 0;
  int32_t y_min = 0;
  int32_t y_max = 0;
  bool operator==(const Rect&) const = default;
};

// RGB is stored as Rgba with a = 255; which form is written depends on the tag.
struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  bool operator==(const Rgba&) const = default;
};

// MATRIX. Maps (x, y) to (scale_x*x + rotate_skew1*y + translate_x,
// rotate_skew0*x + scale_y*y + translate_y). The writer omits the scale part when both
// scales are 1.0 and the rotate part when both skews are 0.
struct Matrix {
  int32_t scale_x = kFixed16One;  // 16.16
  int32_t scale_y = kFixed16One;  // 16.16
  int32_t rotate_skew0 = 0;       // 16.16
  int32_t rotate_skew1 = 0;       // 16.16
  int32_t translate_x = 0;        // twips
  int32_t translate_y = 0;        // twips
  bool operator==(const Matrix&) const = default;
};

// CXFORM / CXFORMWITHALPHA: channel' = channel * mult / 256 + add. The alpha terms are
// written only where the tag uses the with-alpha form. The writer omits the multiply
// terms when all are 1.0 and the add terms when all are 0.
struct ColorTransform {
  int16_t mult_r = kFixed8One;  // 8.8
  int16_t mult_g = kFixed8One;
  int16_t mult_b = kFixed8One;
  int16_t mult_a = kFixed8One;
  int16_t add_r = 0;
  int16_t add_g = 0;
  int16_t add_b = 0;
  int16_t add_a = 0;
  bool operator==(const ColorTransform&) const = default;
};

}  // namespace velmora::swf
