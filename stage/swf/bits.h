#pragma once
// Byte- and bit-level reading and writing of the format's primitive types. All multi-byte
// integers are little-endian; bit fields are packed from the high bit of each byte and
// padded to a byte boundary before the next byte-aligned value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "stage/swf/geometry.h"
#include "stage/swf/result.h"

namespace velmora::swf {

// Reads from a span, never past its end. The first failure is remembered, later reads
// return zeros, and `status()` reports the failure with the offset where it happened, so
// parsers can read a whole structure and check once.
class BitReader {
 public:
  BitReader(std::span<const uint8_t> bytes, std::size_t base_offset = 0)
      : bytes_(bytes), base_(base_offset) {}

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int16_t s16() { return static_cast<int16_t>(u16()); }
  int32_t s32() { return static_cast<int32_t>(u32()); }
  float f32();
  double f64_swapped();  // AVM1 doubles: the two 32-bit halves, high half first
  uint32_t encoded_u32();
  std::string String();  // null-terminated
  std::span<const uint8_t> Bytes(std::size_t count);
  std::span<const uint8_t> Rest();

  uint32_t ubits(unsigned count);  // count <= 32
  int32_t sbits(unsigned count);   // count <= 32
  bool Flag() { return ubits(1) != 0; }
  // Skips the unused bits of a partly read byte.
  void Align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }

  Rgba rgb();
  Rgba rgba();
  Rect rect();
  Matrix matrix();
  ColorTransform color_transform(bool with_alpha);

  // Records a failure (if none yet) at the current position.
  void Fail(std::string what);
  bool ok() const { return error_.what.empty(); }
  Status status() const;
  const Error& error() const { return error_; }

  std::size_t position() const { return pos_; }
  std::size_t offset() const { return base_ + pos_; }  // position in the whole input
  std::size_t remaining() const { return ok() ? bytes_.size() - pos_ : 0; }
  bool at_end() const { return remaining() == 0; }

 private:
  bool Need(std::size_t count);

  std::span<const uint8_t> bytes_;
  std::size_t base_ = 0;
  std::size_t pos_ = 0;
  unsigned bit_ = 0;  // bits of bytes_[pos_] already used
  Error error_;
};

class BitWriter {
 public:
  void u8(uint8_t v);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v);
  void f64_swapped(double v);
  void encoded_u32(uint32_t v);
  void String(const std::string& s);  // writes the terminator; a NUL inside is a failure
  void Bytes(std::span<const uint8_t> b);

  void ubits(unsigned count, uint32_t v);
  void sbits(unsigned count, int32_t v);
  void Flag(bool v) { ubits(1, v ? 1 : 0); }
  void Align();

  void rgb(Rgba c);
  void rgba(Rgba c);
  void rect(const Rect& r);
  void matrix(const Matrix& m);
  void color_transform(const ColorTransform& c, bool with_alpha);

  // Empty unless something could not be written (a string holding a NUL character).
  const std::string& failure() const { return failure_; }

  std::vector<uint8_t>& data() {
    Align();
    return out_;
  }
  std::vector<uint8_t> Take() {
    Align();
    return std::move(out_);
  }

 private:
  std::vector<uint8_t> out_;
  unsigned bit_ = 0;  // bits of out_.back() already used
  std::string failure_;
};

// The fewest bits that hold the value as an unsigned / signed bit field.
unsigned UbitsNeeded(uint32_t v);
unsigned SbitsNeeded(int32_t v);

}  // namespace velmora::swf
