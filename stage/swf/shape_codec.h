#pragma once
// Reading and writing of styles and shape records, shared by the shape, morph shape and
// font tags. Internal to the library.

#include <vector>

#include "stage/swf/bits.h"
#include "stage/swf/shape.h"

namespace velmora::swf::detail {

// Which DefineShape a shape belongs to: 1 and 2 store RGB colours, 3 RGBA; 2 and 3 allow
// more than 255 styles and new-style records. Glyph shapes use 1.
struct ShapeFormat {
  int version = 1;
  bool rgba() const { return version >= 3; }
  bool extended_counts() const { return version >= 2; }
};

ShapeStyles ReadStyles(BitReader& in, ShapeFormat format);
// Reads records up to the end record, starting at the current bit position.
std::vector<ShapeRecord> ReadRecords(BitReader& in, ShapeFormat format, unsigned fill_bits,
                                     unsigned line_bits);
Shape ReadShapeWithStyle(BitReader& in, ShapeFormat format);
// SHAPE: 4-bit fill and line bit counts, then records.
std::vector<ShapeRecord> ReadShape(BitReader& in, ShapeFormat format);

Status WriteStyles(BitWriter& out, const ShapeStyles& styles, ShapeFormat format);
Status WriteRecords(BitWriter& out, const std::vector<ShapeRecord>& records, ShapeFormat format,
                    unsigned fill_bits, unsigned line_bits);
Status WriteShapeWithStyle(BitWriter& out, const Shape& shape, ShapeFormat format);
// SHAPE with the fewest bits that hold the style indices used.
Status WriteShape(BitWriter& out, const std::vector<ShapeRecord>& records, ShapeFormat format);

std::vector<MorphFillStyle> ReadMorphFills(BitReader& in);
std::vector<MorphLineStyle> ReadMorphLines(BitReader& in);
Status WriteMorphFills(BitWriter& out, const std::vector<MorphFillStyle>& fills);
Status WriteMorphLines(BitWriter& out, const std::vector<MorphLineStyle>& lines);

// Bits for a style index field given the number of styles in the array.
inline unsigned IndexBits(std::size_t count) { return UbitsNeeded(static_cast<uint32_t>(count)); }

}  // namespace velmora::swf::detail
