#include "stage/swf/shape_codec.h"

#include <algorithm>
#include <string>

namespace velmora::swf::detail {
namespace {

// A shape can hold at most this many records; a hostile file cannot make us allocate
// more than its own size in records anyway, but this bounds the work per shape.
constexpr std::size_t kMaxStyles = 65535;

enum FillTypeCode : uint8_t {
  kSolid = 0x00,
  kLinear = 0x10,
  kRadial = 0x12,
  kRepeatingBitmap = 0x40,
  kClippedBitmap = 0x41,
  kRepeatingHardBitmap = 0x42,
  kClippedHardBitmap = 0x43,
};

Rgba ReadColor(BitReader& in, bool rgba) { return rgba ? in.rgba() : in.rgb(); }
void WriteColor(BitWriter& out, Rgba c, bool rgba) {
  if (rgba) {
    out.rgba(c);
  } else {
    out.rgb(c);
  }
}

std::size_t ReadCount(BitReader& in, bool extended) {
  std::size_t count = in.u8();
  if (count == 0xFF && extended) count = in.u16();
  return count;
}

Status WriteCount(BitWriter& out, std::size_t count, bool extended, const char* what) {
  if (count < 0xFF) {
    out.u8(static_cast<uint8_t>(count));
  } else if (extended && count <= kMaxStyles) {
    out.u8(0xFF);
    out.u16(static_cast<uint16_t>(count));
  } else {
    return Error{std::string("too many ") + what + " for this shape version", 0};
  }
  return Ok{};
}

GradientStop ReadStop(BitReader& in, bool rgba) {
  GradientStop s;
  s.ratio = in.u8();
  s.color = ReadColor(in, rgba);
  return s;
}

bool BitmapType(uint8_t type) { return type >= kRepeatingBitmap && type <= kClippedHardBitmap; }

uint8_t BitmapCode(bool clipped, bool smoothed) {
  return static_cast<uint8_t>(kRepeatingBitmap | (clipped ? 1 : 0) | (smoothed ? 0 : 2));
}

FillStyle ReadFill(BitReader& in, ShapeFormat format) {
  uint8_t type = in.u8();
  if (type == kSolid) return SolidFill{ReadColor(in, format.rgba())};
  if (type == kLinear || type == kRadial) {
    GradientFill g;
    g.kind = type == kLinear ? GradientFill::Kind::kLinear : GradientFill::Kind::kRadial;
    g.matrix = in.matrix();
    uint8_t head = in.u8();
    g.gradient.spread_mode = static_cast<uint8_t>(head >> 6);
    g.gradient.interpolation_mode = static_cast<uint8_t>((head >> 4) & 3);
    unsigned count = head & 0x0F;
    for (unsigned i = 0; i < count && in.ok(); ++i)
      g.gradient.stops.push_back(ReadStop(in, format.rgba()));
    return g;
  }
  if (BitmapType(type)) {
    BitmapFill b;
    b.bitmap_id = in.u16();
    b.matrix = in.matrix();
    b.clipped = (type & 1) != 0;
    b.smoothed = (type & 2) == 0;
    return b;
  }
  in.Fail("unsupported fill style type " + std::to_string(type));
  return SolidFill{};
}

Status WriteGradientHead(BitWriter& out, const Gradient& g, std::size_t count) {
  if (count > 15) return Error{"gradient with more than 15 stops", 0};
  if (g.spread_mode > 3 || g.interpolation_mode > 3) return Error{"gradient mode out of range", 0};
  out.u8(static_cast<uint8_t>(
      static_cast<unsigned>(g.spread_mode << 6 | g.interpolation_mode << 4) | count));
  return Ok{};
}

Status WriteFill(BitWriter& out, const FillStyle& fill, ShapeFormat format) {
  if (auto* s = std::get_if<SolidFill>(&fill)) {
    out.u8(kSolid);
    WriteColor(out, s->color, format.rgba());
  } else if (auto* g = std::get_if<GradientFill>(&fill)) {
    out.u8(static_cast<uint8_t>(g->kind));
    out.matrix(g->matrix);
    if (auto st = WriteGradientHead(out, g->gradient, g->gradient.stops.size()); !st) return st;
    for (const auto& stop : g->gradient.stops) {
      out.u8(stop.ratio);
      WriteColor(out, stop.color, format.rgba());
    }
  } else {
    const auto& b = std::get<BitmapFill>(fill);
    out.u8(BitmapCode(b.clipped, b.smoothed));
    out.u16(b.bitmap_id);
    out.matrix(b.matrix);
  }
  return Ok{};
}

}  // namespace

ShapeStyles ReadStyles(BitReader& in, ShapeFormat format) {
  ShapeStyles styles;
  std::size_t fills = ReadCount(in, format.extended_counts());
  for (std::size_t i = 0; i < fills && in.ok(); ++i) styles.fills.push_back(ReadFill(in, format));
  std::size_t lines = ReadCount(in, format.extended_counts());
  for (std::size_t i = 0; i < lines && in.ok(); ++i) {
    LineStyle l;
    l.width = in.u16();
    l.color = ReadColor(in, format.rgba());
    styles.lines.push_back(l);
  }
  if (!in.ok()) return {};
  return styles;
}

Status WriteStyles(BitWriter& out, const ShapeStyles& styles, ShapeFormat format) {
  if (auto st = WriteCount(out, styles.fills.size(), format.extended_counts(), "fill styles"); !st)
    return st;
  for (const auto& f : styles.fills)
    if (auto st = WriteFill(out, f, format); !st) return st;
  if (auto st = WriteCount(out, styles.lines.size(), format.extended_counts(), "line styles"); !st)
    return st;
  for (const auto& l : styles.lines) {
    out.u16(l.width);
    WriteColor(out, l.color, format.rgba());
  }
  return Ok{};
}

std::vector<ShapeRecord> ReadRecords(BitReader& in, ShapeFormat format, unsigned fill_bits,
                                     unsigned line_bits) {
  std::vector<ShapeRecord> records;
  while (in.ok()) {
    bool is_edge = in.Flag();
    if (!is_edge) {
      unsigned flags = in.ubits(5);
      if (flags == 0) break;  // end record
      StyleChange change;
      if (flags & 0x01) {
        unsigned bits = in.ubits(5);
        Point p;
        p.x = in.sbits(bits);
        p.y = in.sbits(bits);
        change.move_to = p;
      }
      if (flags & 0x02) change.fill_style0 = in.ubits(fill_bits);
      if (flags & 0x04) change.fill_style1 = in.ubits(fill_bits);
      if (flags & 0x08) change.line_style = in.ubits(line_bits);
      if (flags & 0x10) {
        if (!format.extended_counts()) {
          in.Fail("new styles in a shape that cannot have them");
          break;
        }
        change.new_styles = ReadStyles(in, format);
        fill_bits = in.ubits(4);
        line_bits = in.ubits(4);
      }
      records.emplace_back(std::move(change));
    } else if (in.Flag()) {  // straight
      unsigned bits = in.ubits(4) + 2;
      StraightEdge e;
      if (in.Flag()) {
        e.dx = in.sbits(bits);
        e.dy = in.sbits(bits);
      } else if (in.Flag()) {
        e.dy = in.sbits(bits);
      } else {
        e.dx = in.sbits(bits);
      }
      records.emplace_back(e);
    } else {
      unsigned bits = in.ubits(4) + 2;
      CurvedEdge e;
      e.control_dx = in.sbits(bits);
      e.control_dy = in.sbits(bits);
      e.anchor_dx = in.sbits(bits);
      e.anchor_dy = in.sbits(bits);
      records.emplace_back(e);
    }
  }
  in.Align();
  if (!in.ok()) return {};
  return records;
}

namespace {

Status WriteIndex(BitWriter& out, uint32_t index, unsigned bits, const char* what) {
  if (UbitsNeeded(index) > bits)
    return Error{
        std::string(what) + " index " + std::to_string(index) + " is beyond the style arrays", 0};
  out.ubits(bits, index);
  return Ok{};
}

Status EdgeBits(std::initializer_list<int32_t> values, unsigned& bits) {
  bits = 2;
  for (int32_t v : values) bits = std::max(bits, SbitsNeeded(v));
  if (bits > 17) return Error{"edge longer than an edge record can hold", 0};
  return Ok{};
}

}  // namespace

Status WriteRecords(BitWriter& out, const std::vector<ShapeRecord>& records, ShapeFormat format,
                    unsigned fill_bits, unsigned line_bits) {
  for (const auto& record : records) {
    if (auto* c = std::get_if<StyleChange>(&record)) {
      out.Flag(false);
      out.Flag(c->new_styles.has_value());
      out.Flag(c->line_style.has_value());
      out.Flag(c->fill_style1.has_value());
      out.Flag(c->fill_style0.has_value());
      out.Flag(c->move_to.has_value());
      if (c->move_to) {
        unsigned bits = std::max(SbitsNeeded(c->move_to->x), SbitsNeeded(c->move_to->y));
        if (bits > 31) return Error{"move-to point out of range", 0};
        out.ubits(5, bits);
        out.sbits(bits, c->move_to->x);
        out.sbits(bits, c->move_to->y);
      }
      if (c->fill_style0)
        if (auto st = WriteIndex(out, *c->fill_style0, fill_bits, "fill style"); !st) return st;
      if (c->fill_style1)
        if (auto st = WriteIndex(out, *c->fill_style1, fill_bits, "fill style"); !st) return st;
      if (c->line_style)
        if (auto st = WriteIndex(out, *c->line_style, line_bits, "line style"); !st) return st;
      if (c->new_styles) {
        if (!format.extended_counts()) return Error{"new styles need DefineShape2 or later", 0};
        if (auto st = WriteStyles(out, *c->new_styles, format); !st) return st;
        fill_bits = IndexBits(c->new_styles->fills.size());
        line_bits = IndexBits(c->new_styles->lines.size());
        if (fill_bits > 15 || line_bits > 15) return Error{"too many styles", 0};
        out.ubits(4, fill_bits);
        out.ubits(4, line_bits);
      }
    } else if (auto* s = std::get_if<StraightEdge>(&record)) {
      unsigned bits = 0;
      if (auto st = EdgeBits({s->dx, s->dy}, bits); !st) return st;
      out.Flag(true);
      out.Flag(true);
      out.ubits(4, bits - 2);
      bool general = s->dx != 0 && s->dy != 0;
      out.Flag(general);
      if (general) {
        out.sbits(bits, s->dx);
        out.sbits(bits, s->dy);
      } else {
        bool vertical = s->dx == 0;
        out.Flag(vertical);
        out.sbits(bits, vertical ? s->dy : s->dx);
      }
    } else {
      const auto& e = std::get<CurvedEdge>(record);
      unsigned bits = 0;
      if (auto st = EdgeBits({e.control_dx, e.control_dy, e.anchor_dx, e.anchor_dy}, bits); !st)
        return st;
      out.Flag(true);
      out.Flag(false);
      out.ubits(4, bits - 2);
      out.sbits(bits, e.control_dx);
      out.sbits(bits, e.control_dy);
      out.sbits(bits, e.anchor_dx);
      out.sbits(bits, e.anchor_dy);
    }
  }
  out.ubits(6, 0);  // end record
  out.Align();
  return Ok{};
}

Shape ReadShapeWithStyle(BitReader& in, ShapeFormat format) {
  Shape shape;
  shape.styles = ReadStyles(in, format);
  unsigned fill_bits = in.ubits(4);
  unsigned line_bits = in.ubits(4);
  shape.records = ReadRecords(in, format, fill_bits, line_bits);
  return shape;
}

Status WriteShapeWithStyle(BitWriter& out, const Shape& shape, ShapeFormat format) {
  if (auto st = WriteStyles(out, shape.styles, format); !st) return st;
  unsigned fill_bits = IndexBits(shape.styles.fills.size());
  unsigned line_bits = IndexBits(shape.styles.lines.size());
  if (fill_bits > 15 || line_bits > 15) return Error{"too many styles", 0};
  out.ubits(4, fill_bits);
  out.ubits(4, line_bits);
  return WriteRecords(out, shape.records, format, fill_bits, line_bits);
}

std::vector<ShapeRecord> ReadShape(BitReader& in, ShapeFormat format) {
  unsigned fill_bits = in.ubits(4);
  unsigned line_bits = in.ubits(4);
  return ReadRecords(in, format, fill_bits, line_bits);
}

Status WriteShape(BitWriter& out, const std::vector<ShapeRecord>& records, ShapeFormat format) {
  // Bits for the largest index used before any new style arrays.
  uint32_t max_fill = 0;
  uint32_t max_line = 0;
  for (const auto& record : records) {
    auto* c = std::get_if<StyleChange>(&record);
    if (c == nullptr) continue;
    max_fill = std::max({max_fill, c->fill_style0.value_or(0), c->fill_style1.value_or(0)});
    max_line = std::max(max_line, c->line_style.value_or(0));
    if (c->new_styles) break;
  }
  unsigned fill_bits = UbitsNeeded(max_fill);
  unsigned line_bits = UbitsNeeded(max_line);
  if (fill_bits > 15 || line_bits > 15) return Error{"style index too large", 0};
  out.ubits(4, fill_bits);
  out.ubits(4, line_bits);
  return WriteRecords(out, records, format, fill_bits, line_bits);
}

// ---------------------------------------------------------------------------------------

std::vector<MorphFillStyle> ReadMorphFills(BitReader& in) {
  std::vector<MorphFillStyle> fills;
  std::size_t count = ReadCount(in, true);
  for (std::size_t i = 0; i < count && in.ok(); ++i) {
    uint8_t type = in.u8();
    if (type == kSolid) {
      MorphSolidFill s;
      s.start_color = in.rgba();
      s.end_color = in.rgba();
      fills.emplace_back(s);
    } else if (type == kLinear || type == kRadial) {
      MorphGradientFill g;
      g.kind = type == kLinear ? GradientFill::Kind::kLinear : GradientFill::Kind::kRadial;
      g.start_matrix = in.matrix();
      g.end_matrix = in.matrix();
      unsigned stops = in.u8() & 0x0F;
      for (unsigned k = 0; k < stops && in.ok(); ++k) {
        MorphGradientStop stop;
        stop.start = ReadStop(in, true);
        stop.end = ReadStop(in, true);
        g.stops.push_back(stop);
      }
      fills.emplace_back(std::move(g));
    } else if (BitmapType(type)) {
      MorphBitmapFill b;
      b.bitmap_id = in.u16();
      b.start_matrix = in.matrix();
      b.end_matrix = in.matrix();
      b.clipped = (type & 1) != 0;
      b.smoothed = (type & 2) == 0;
      fills.emplace_back(b);
    } else {
      in.Fail("unsupported morph fill style type " + std::to_string(type));
    }
  }
  if (!in.ok()) return {};
  return fills;
}

std::vector<MorphLineStyle> ReadMorphLines(BitReader& in) {
  std::vector<MorphLineStyle> lines;
  std::size_t count = ReadCount(in, true);
  for (std::size_t i = 0; i < count && in.ok(); ++i) {
    MorphLineStyle l;
    l.start_width = in.u16();
    l.end_width = in.u16();
    l.start_color = in.rgba();
    l.end_color = in.rgba();
    lines.push_back(l);
  }
  if (!in.ok()) return {};
  return lines;
}

Status WriteMorphFills(BitWriter& out, const std::vector<MorphFillStyle>& fills) {
  if (auto st = WriteCount(out, fills.size(), true, "fill styles"); !st) return st;
  for (const auto& fill : fills) {
    if (auto* s = std::get_if<MorphSolidFill>(&fill)) {
      out.u8(kSolid);
      out.rgba(s->start_color);
      out.rgba(s->end_color);
    } else if (auto* g = std::get_if<MorphGradientFill>(&fill)) {
      out.u8(static_cast<uint8_t>(g->kind));
      out.matrix(g->start_matrix);
      out.matrix(g->end_matrix);
      if (g->stops.size() > 15) return Error{"gradient with more than 15 stops", 0};
      out.u8(static_cast<uint8_t>(g->stops.size()));
      for (const auto& stop : g->stops) {
        out.u8(stop.start.ratio);
        out.rgba(stop.start.color);
        out.u8(stop.end.ratio);
        out.rgba(stop.end.color);
      }
    } else {
      const auto& b = std::get<MorphBitmapFill>(fill);
      out.u8(BitmapCode(b.clipped, b.smoothed));
      out.u16(b.bitmap_id);
      out.matrix(b.start_matrix);
      out.matrix(b.end_matrix);
    }
  }
  return Ok{};
}

Status WriteMorphLines(BitWriter& out, const std::vector<MorphLineStyle>& lines) {
  if (auto st = WriteCount(out, lines.size(), true, "line styles"); !st) return st;
  for (const auto& l : lines) {
    out.u16(l.start_width);
    out.u16(l.end_width);
    out.rgba(l.start_color);
    out.rgba(l.end_color);
  }
  return Ok{};
}

}  // namespace velmora::swf::detail
