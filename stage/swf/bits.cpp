#include "stage/swf/bits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

namespace velmora::swf {

bool BitReader::Need(std::size_t count) {
  Align();
  if (!ok()) return false;
  if (bytes_.size() - pos_ < count) {
    Fail("unexpected end of data (needed " + std::to_string(count) + " bytes, " +
         std::to_string(bytes_.size() - pos_) + " left)");
    return false;
  }
  return true;
}

void BitReader::Fail(std::string what) {
  if (!ok()) return;
  error_ = Error{std::move(what), offset()};
}

Status BitReader::status() const {
  if (ok()) return Ok{};
  return error_;
}

uint8_t BitReader::u8() {
  if (!Need(1)) return 0;
  return bytes_[pos_++];
}

uint16_t BitReader::u16() {
  if (!Need(2)) return 0;
  auto v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

uint32_t BitReader::u32() {
  if (!Need(4)) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

float BitReader::f32() { return std::bit_cast<float>(u32()); }

double BitReader::f64_swapped() {
  uint64_t high = u32();
  uint64_t low = u32();
  return std::bit_cast<double>(high << 32 | low);
}

uint32_t BitReader::encoded_u32() {
  uint32_t v = 0;
  for (unsigned i = 0; i < 5; ++i) {
    uint8_t b = u8();
    v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  return v;
}

std::string BitReader::String() {
  Align();
  if (!ok()) return {};
  const uint8_t* begin = bytes_.data() + pos_;
  const void* nul = std::memchr(begin, 0, bytes_.size() - pos_);
  if (nul == nullptr) {
    Fail("string without terminator");
    return {};
  }
  auto length = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - begin);
  std::string s(reinterpret_cast<const char*>(begin), length);
  pos_ += length + 1;
  return s;
}

std::span<const uint8_t> BitReader::Bytes(std::size_t count) {
  if (!Need(count)) return {};
  auto s = bytes_.subspan(pos_, count);
  pos_ += count;
  return s;
}

std::span<const uint8_t> BitReader::Rest() {
  Align();
  if (!ok()) return {};
  auto s = bytes_.subspan(pos_);
  pos_ = bytes_.size();
  return s;
}

uint32_t BitReader::ubits(unsigned count) {
  uint32_t v = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (!ok()) return 0;
    if (pos_ >= bytes_.size()) {
      Fail("unexpected end of data in a bit field");
      return 0;
    }
    unsigned bit = (static_cast<unsigned>(bytes_[pos_]) >> (7u - bit_)) & 1u;
    v = v << 1 | bit;
    if (++bit_ == 8) {
      bit_ = 0;
      ++pos_;
    }
  }
  return v;
}

int32_t BitReader::sbits(unsigned count) {
  if (count == 0) return 0;
  uint32_t v = ubits(count);
  if (count < 32 && (v & (1u << (count - 1))) != 0) v |= ~0u << count;
  return static_cast<int32_t>(v);
}

Rgba BitReader::rgb() {
  Rgba c;
  c.r = u8();
  c.g = u8();
  c.b = u8();
  return c;
}

Rgba BitReader::rgba() {
  Rgba c = rgb();
  c.a = u8();
  return c;
}

Rect BitReader::rect() {
  Align();
  auto bits = ubits(5);
  Rect r;
  r.x_min = sbits(bits);
  r.x_max = sbits(bits);
  r.y_min = sbits(bits);
  r.y_max = sbits(bits);
  Align();
  return r;
}

Matrix BitReader::matrix() {
  Align();
  Matrix m;
  if (Flag()) {
    auto bits = ubits(5);
    m.scale_x = sbits(bits);
    m.scale_y = sbits(bits);
  }
  if (Flag()) {
    auto bits = ubits(5);
    m.rotate_skew0 = sbits(bits);
    m.rotate_skew1 = sbits(bits);
  }
  auto bits = ubits(5);
  m.translate_x = sbits(bits);
  m.translate_y = sbits(bits);
  Align();
  return m;
}

ColorTransform BitReader::color_transform(bool with_alpha) {
  Align();
  ColorTransform c;
  bool has_add = Flag();
  bool has_mult = Flag();
  auto bits = ubits(4);
  auto term = [&] { return static_cast<int16_t>(sbits(bits)); };
  if (has_mult) {
    c.mult_r = term();
    c.mult_g = term();
    c.mult_b = term();
    if (with_alpha) c.mult_a = term();
  }
  if (has_add) {
    c.add_r = term();
    c.add_g = term();
    c.add_b = term();
    if (with_alpha) c.add_a = term();
  }
  Align();
  return c;
}

// ---------------------------------------------------------------------------------------

void BitWriter::Align() { bit_ = 0; }

void BitWriter::u8(uint8_t v) {
  Align();
  out_.push_back(v);
}

void BitWriter::u16(uint16_t v) {
  u8(static_cast<uint8_t>(v));
  u8(static_cast<uint8_t>(v >> 8));
}

void BitWriter::u32(uint32_t v) {
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void BitWriter::f32(float v) { u32(std::bit_cast<uint32_t>(v)); }

void BitWriter::f64_swapped(double v) {
  auto bits = std::bit_cast<uint64_t>(v);
  u32(static_cast<uint32_t>(bits >> 32));
  u32(static_cast<uint32_t>(bits));
}

void BitWriter::encoded_u32(uint32_t v) {
  do {
    auto b = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
    u8(v != 0 ? static_cast<uint8_t>(b | 0x80) : b);
  } while (v != 0);
}

void BitWriter::String(const std::string& s) {
  if (s.find('\0') != std::string::npos && failure_.empty())
    failure_ = "a string holds a NUL character, which would end it early";
  for (char c : s) u8(static_cast<uint8_t>(c));
  u8(0);
}

void BitWriter::Bytes(std::span<const uint8_t> b) {
  Align();
  out_.insert(out_.end(), b.begin(), b.end());
}

void BitWriter::ubits(unsigned count, uint32_t v) {
  for (unsigned i = count; i-- > 0;) {
    if (bit_ == 0) out_.push_back(0);
    if ((v >> i) & 1u) out_.back() = static_cast<uint8_t>(out_.back() | (0x80u >> bit_));
    bit_ = (bit_ + 1) % 8;
  }
}

void BitWriter::sbits(unsigned count, int32_t v) { ubits(count, static_cast<uint32_t>(v)); }

void BitWriter::rgb(Rgba c) {
  u8(c.r);
  u8(c.g);
  u8(c.b);
}

void BitWriter::rgba(Rgba c) {
  rgb(c);
  u8(c.a);
}

static unsigned MaxSbits(std::initializer_list<int32_t> values) {
  unsigned bits = 0;
  for (int32_t v : values) bits = std::max(bits, SbitsNeeded(v));
  return bits;
}

void BitWriter::rect(const Rect& r) {
  Align();
  unsigned bits = MaxSbits({r.x_min, r.x_max, r.y_min, r.y_max});
  ubits(5, bits);
  sbits(bits, r.x_min);
  sbits(bits, r.x_max);
  sbits(bits, r.y_min);
  sbits(bits, r.y_max);
  Align();
}

void BitWriter::matrix(const Matrix& m) {
  Align();
  bool has_scale = m.scale_x != kFixed16One || m.scale_y != kFixed16One;
  Flag(has_scale);
  if (has_scale) {
    unsigned bits = MaxSbits({m.scale_x, m.scale_y});
    ubits(5, bits);
    sbits(bits, m.scale_x);
    sbits(bits, m.scale_y);
  }
  bool has_rotate = m.rotate_skew0 != 0 || m.rotate_skew1 != 0;
  Flag(has_rotate);
  if (has_rotate) {
    unsigned bits = MaxSbits({m.rotate_skew0, m.rotate_skew1});
    ubits(5, bits);
    sbits(bits, m.rotate_skew0);
    sbits(bits, m.rotate_skew1);
  }
  unsigned bits = MaxSbits({m.translate_x, m.translate_y});
  ubits(5, bits);
  sbits(bits, m.translate_x);
  sbits(bits, m.translate_y);
  Align();
}

void BitWriter::color_transform(const ColorTransform& c, bool with_alpha) {
  Align();
  bool has_mult = c.mult_r != kFixed8One || c.mult_g != kFixed8One || c.mult_b != kFixed8One ||
                  (with_alpha && c.mult_a != kFixed8One);
  bool has_add = c.add_r != 0 || c.add_g != 0 || c.add_b != 0 || (with_alpha && c.add_a != 0);
  unsigned bits = 0;
  if (has_mult) {
    bits = std::max(bits, MaxSbits({c.mult_r, c.mult_g, c.mult_b}));
    if (with_alpha) bits = std::max(bits, SbitsNeeded(c.mult_a));
  }
  if (has_add) {
    bits = std::max(bits, MaxSbits({c.add_r, c.add_g, c.add_b}));
    if (with_alpha) bits = std::max(bits, SbitsNeeded(c.add_a));
  }
  Flag(has_add);
  Flag(has_mult);
  ubits(4, bits);
  if (has_mult) {
    sbits(bits, c.mult_r);
    sbits(bits, c.mult_g);
    sbits(bits, c.mult_b);
    if (with_alpha) sbits(bits, c.mult_a);
  }
  if (has_add) {
    sbits(bits, c.add_r);
    sbits(bits, c.add_g);
    sbits(bits, c.add_b);
    if (with_alpha) sbits(bits, c.add_a);
  }
  Align();
}

unsigned UbitsNeeded(uint32_t v) { return static_cast<unsigned>(std::bit_width(v)); }

unsigned SbitsNeeded(int32_t v) {
  // One sign bit plus the magnitude bits; 0 needs none.
  if (v == 0) return 0;
  auto magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return static_cast<unsigned>(std::bit_width(magnitude)) + 1;
}

}  // namespace velmora::swf
