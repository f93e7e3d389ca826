// Tag bodies to bytes, with their headers. Counts, bit widths, offsets and presence flags
// are derived from the structures here, never taken from them.

#include <algorithm>
#include <limits>
#include <string>

#include "stage/swf/bits.h"
#include "stage/swf/movie.h"
#include "stage/swf/shape_codec.h"

namespace velmora::swf {
namespace {

using detail::ShapeFormat;

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

uint8_t SoundByte(SoundFormat format, uint8_t rate, bool is_16bit, bool stereo) {
  return static_cast<uint8_t>(static_cast<unsigned>(format) << 4 | (rate & 3u) << 2 |
                              (is_16bit ? 2u : 0u) | (stereo ? 1u : 0u));
}

Status CheckVersion(uint8_t version, uint8_t low, uint8_t high, const char* what) {
  if (version < low || version > high)
    return Error{std::string(what) + " version " + std::to_string(version) + " is not one of " +
                     std::to_string(low) + ".." + std::to_string(high),
                 0};
  return Ok{};
}

Status WriteActionBlock(BitWriter& out, const std::vector<Action>& actions) {
  auto bytes = WriteActions(actions, true);
  if (!bytes) return bytes.error();
  out.Bytes(*bytes);
  return Ok{};
}

Status WriteSoundInfo(BitWriter& out, const SoundInfo& info) {
  out.u8(static_cast<uint8_t>((info.sync_stop ? 0x20 : 0) | (info.sync_no_multiple ? 0x10 : 0) |
                              (info.envelope ? 0x08 : 0) | (info.loop_count ? 0x04 : 0) |
                              (info.out_point ? 0x02 : 0) | (info.in_point ? 0x01 : 0)));
  if (info.in_point) out.u32(*info.in_point);
  if (info.out_point) out.u32(*info.out_point);
  if (info.loop_count) out.u16(*info.loop_count);
  if (info.envelope) {
    if (info.envelope->size() > 255) return Error{"sound envelope with more than 255 points", 0};
    out.u8(static_cast<uint8_t>(info.envelope->size()));
    for (const auto& p : *info.envelope) {
      out.u32(p.position);
      out.u16(p.left_level);
      out.u16(p.right_level);
    }
  }
  return Ok{};
}

Status WriteButton2(BitWriter& out, const DefineButton2& b) {
  out.u16(b.id);
  out.u8(b.track_as_menu ? 1 : 0);
  BitWriter records;
  for (const auto& r : b.records) {
    // Its flags byte would read as the end of the records.
    if (!r.state_up && !r.state_over && !r.state_down && !r.state_hit_test && !r.blend_mode)
      return Error{"a button record must show in at least one state", 0};
    records.u8(static_cast<uint8_t>((r.blend_mode ? 0x20 : 0) | (r.state_hit_test ? 0x08 : 0) |
                                    (r.state_down ? 0x04 : 0) | (r.state_over ? 0x02 : 0) |
                                    (r.state_up ? 0x01 : 0)));
    records.u16(r.character_id);
    records.u16(r.depth);
    records.matrix(r.matrix);
    records.color_transform(r.color_transform, true);
    if (r.blend_mode) records.u8(*r.blend_mode);
  }
  records.u8(0);
  auto record_bytes = records.Take();
  if (b.actions.empty()) {
    out.u16(0);
  } else {
    if (record_bytes.size() + 2 > 65535) return Error{"button records too long", 0};
    out.u16(static_cast<uint16_t>(record_bytes.size() + 2));
  }
  out.Bytes(record_bytes);
  for (std::size_t i = 0; i < b.actions.size(); ++i) {
    auto bytes = WriteActions(b.actions[i].actions, true);
    if (!bytes) return bytes.error();
    bool last = i + 1 == b.actions.size();
    if (!last && bytes->size() + 4 > 65535) return Error{"button action too long", 0};
    out.u16(last ? 0 : static_cast<uint16_t>(bytes->size() + 4));
    out.u16(b.actions[i].conditions);
    out.Bytes(*bytes);
  }
  return Ok{};
}

Status WriteFont2(BitWriter& out, const DefineFont2& f) {
  if (auto st = CheckVersion(f.version, 2, 3, "DefineFont"); !st) return st;
  if (f.name.size() > 255) return Error{"font name longer than 255 bytes", 0};
  if (f.glyphs.size() > 65535) return Error{"too many glyphs", 0};
  // Some readers stop at the glyph count of a font without glyphs.
  if (f.glyphs.empty() && f.layout) return Error{"a font without glyphs carries no layout", 0};
  std::vector<std::vector<uint8_t>> shapes;
  std::size_t shape_bytes = 0;
  for (const auto& g : f.glyphs) {
    BitWriter s;
    if (auto st = detail::WriteShape(s, g.shape.records, ShapeFormat{1}); !st) return st;
    shapes.push_back(s.Take());
    shape_bytes += shapes.back().size();
  }
  std::size_t count = f.glyphs.size();
  bool wide = f.wide_offsets || (count + 1) * 2 + shape_bytes > 65535;
  std::size_t offset_size = wide ? 4 : 2;
  bool codes_fit = f.wide_codes || std::all_of(f.glyphs.begin(), f.glyphs.end(),
                                               [](const Glyph& g) { return g.code < 256; });
  if (!codes_fit) return Error{"glyph codes above 255 need wide codes", 0};
  out.u16(f.id);
  out.u8(static_cast<uint8_t>((f.layout ? 0x80 : 0) | (f.shift_jis ? 0x40 : 0) |
                              (f.small_text ? 0x20 : 0) | (f.ansi ? 0x10 : 0) | (wide ? 0x08 : 0) |
                              (f.wide_codes ? 0x04 : 0) | (f.italic ? 0x02 : 0) |
                              (f.bold ? 0x01 : 0)));
  out.u8(f.language_code);
  out.u8(static_cast<uint8_t>(f.name.size()));
  for (char c : f.name) out.u8(static_cast<uint8_t>(c));
  out.u16(static_cast<uint16_t>(count));
  std::size_t offset = (count + 1) * offset_size;
  auto write_offset = [&](std::size_t v) {
    if (wide) {
      out.u32(static_cast<uint32_t>(v));
    } else {
      out.u16(static_cast<uint16_t>(v));
    }
  };
  for (const auto& s : shapes) {
    write_offset(offset);
    offset += s.size();
  }
  write_offset(offset);  // the code table
  for (const auto& s : shapes) out.Bytes(s);
  for (const auto& g : f.glyphs) {
    if (f.wide_codes) {
      out.u16(g.code);
    } else {
      out.u8(static_cast<uint8_t>(g.code));
    }
  }
  if (f.layout) {
    out.s16(f.layout->ascent);
    out.s16(f.layout->descent);
    out.s16(f.layout->leading);
    for (const auto& g : f.glyphs) out.s16(g.advance);
    for (const auto& g : f.glyphs) out.rect(g.bounds);
    if (f.layout->kerning.size() > 65535) return Error{"too many kerning records", 0};
    out.u16(static_cast<uint16_t>(f.layout->kerning.size()));
    for (const auto& k : f.layout->kerning) {
      if (f.wide_codes) {
        out.u16(k.left_code);
        out.u16(k.right_code);
      } else {
        if (k.left_code > 255 || k.right_code > 255)
          return Error{"kerning codes above 255 need wide codes", 0};
        out.u8(static_cast<uint8_t>(k.left_code));
        out.u8(static_cast<uint8_t>(k.right_code));
      }
      out.s16(k.adjustment);
    }
  }
  return Ok{};
}

Status WriteText(BitWriter& out, const DefineText& t) {
  if (auto st = CheckVersion(t.version, 1, 2, "DefineText"); !st) return st;
  uint32_t max_index = 0;
  unsigned advance_bits = 0;
  for (const auto& r : t.records) {
    if (r.glyphs.size() > 255) return Error{"text record with more than 255 glyphs", 0};
    for (const auto& g : r.glyphs) {
      max_index = std::max(max_index, g.index);
      advance_bits = std::max(advance_bits, SbitsNeeded(g.advance));
    }
  }
  unsigned glyph_bits = UbitsNeeded(max_index);
  out.u16(t.id);
  out.rect(t.bounds);
  out.matrix(t.matrix);
  out.u8(static_cast<uint8_t>(glyph_bits));
  out.u8(static_cast<uint8_t>(advance_bits));
  for (const auto& r : t.records) {
    out.u8(static_cast<uint8_t>(0x80 | (r.font_id ? 0x08 : 0) | (r.color ? 0x04 : 0) |
                                (r.y_offset ? 0x02 : 0) | (r.x_offset ? 0x01 : 0)));
    if (r.font_id) out.u16(*r.font_id);
    if (r.color) {
      if (t.version >= 2) {
        out.rgba(*r.color);
      } else {
        out.rgb(*r.color);
      }
    }
    if (r.x_offset) out.s16(*r.x_offset);
    if (r.y_offset) out.s16(*r.y_offset);
    if (r.font_id) out.u16(r.height.value_or(0));
    out.u8(static_cast<uint8_t>(r.glyphs.size()));
    for (const auto& g : r.glyphs) {
      out.ubits(glyph_bits, g.index);
      out.sbits(advance_bits, g.advance);
    }
    out.Align();
  }
  out.u8(0);
  return Ok{};
}

void WriteEditText(BitWriter& out, const DefineEditText& e) {
  out.u16(e.id);
  out.rect(e.bounds);
  out.u8(static_cast<uint8_t>((e.initial_text ? 0x80 : 0) | (e.word_wrap ? 0x40 : 0) |
                              (e.multiline ? 0x20 : 0) | (e.password ? 0x10 : 0) |
                              (e.read_only ? 0x08 : 0) | (e.color ? 0x04 : 0) |
                              (e.max_length ? 0x02 : 0) | (e.font_id ? 0x01 : 0)));
  out.u8(static_cast<uint8_t>((e.auto_size ? 0x40 : 0) | (e.layout ? 0x20 : 0) |
                              (e.no_select ? 0x10 : 0) | (e.border ? 0x08 : 0) |
                              (e.was_static ? 0x04 : 0) | (e.html ? 0x02 : 0) |
                              (e.use_outlines ? 0x01 : 0)));
  if (e.font_id) {
    out.u16(*e.font_id);
    out.u16(e.font_height);
  }
  if (e.color) out.rgba(*e.color);
  if (e.max_length) out.u16(*e.max_length);
  if (e.layout) {
    out.u8(e.layout->align);
    out.u16(e.layout->left_margin);
    out.u16(e.layout->right_margin);
    out.u16(e.layout->indent);
    out.s16(e.layout->leading);
  }
  out.String(e.variable_name);
  if (e.initial_text) out.String(*e.initial_text);
}

Status WriteBody(const Tag& tag, uint8_t file_version, BitWriter& out) {
  return std::visit(
      Overloaded{
          [](const EndTag&) -> Status { return Ok{}; },
          [](const ShowFrame&) -> Status { return Ok{}; },
          [&](const SetBackgroundColor& t) -> Status {
            out.rgb(t.color);
            return Ok{};
          },
          [&](const FileAttributes& a) -> Status {
            out.u32((a.use_direct_blit ? 0x40u : 0u) | (a.use_gpu ? 0x20u : 0u) |
                    (a.has_metadata ? 0x10u : 0u) | (a.actionscript3 ? 0x08u : 0u) |
                    (a.use_network ? 0x01u : 0u));
            return Ok{};
          },
          [&](const SoundStreamHead& h) -> Status {
            if (auto st = CheckVersion(h.version, 1, 2, "SoundStreamHead"); !st) return st;
            out.u8(SoundByte(SoundFormat{0}, h.playback_rate, h.playback_16bit, h.playback_stereo));
            out.u8(SoundByte(h.stream_format, h.stream_rate, h.stream_16bit, h.stream_stereo));
            out.u16(h.samples_per_frame);
            if (h.stream_format == SoundFormat::kMp3) out.s16(h.latency_seek);
            return Ok{};
          },
          [&](const DefineShape& s) -> Status {
            if (auto st = CheckVersion(s.version, 1, 3, "DefineShape"); !st) return st;
            out.u16(s.id);
            out.rect(s.bounds);
            return detail::WriteShapeWithStyle(out, s.shape, ShapeFormat{s.version});
          },
          [&](const DefineBitsLossless& b) -> Status {
            if (auto st = CheckVersion(b.version, 1, 2, "DefineBitsLossless"); !st) return st;
            out.u16(b.id);
            out.u8(b.format);
            out.u16(b.width);
            out.u16(b.height);
            if (b.format == 3) out.u8(b.color_table_size);
            out.Bytes(b.data);
            return Ok{};
          },
          [&](const DefineMorphShape& m) -> Status {
            out.u16(m.id);
            out.rect(m.start_bounds);
            out.rect(m.end_bounds);
            BitWriter rest;
            if (auto st = detail::WriteMorphFills(rest, m.fills); !st) return st;
            if (auto st = detail::WriteMorphLines(rest, m.lines); !st) return st;
            unsigned fill_bits = detail::IndexBits(m.fills.size());
            unsigned line_bits = detail::IndexBits(m.lines.size());
            if (fill_bits > 15 || line_bits > 15) return Error{"too many morph styles", 0};
            rest.ubits(4, fill_bits);
            rest.ubits(4, line_bits);
            if (auto st =
                    detail::WriteRecords(rest, m.start_edges, ShapeFormat{1}, fill_bits, line_bits);
                !st)
              return st;
            out.u32(static_cast<uint32_t>(rest.data().size()));
            out.Bytes(rest.data());
            return detail::WriteShape(out, m.end_edges, ShapeFormat{1});
          },
          [&](const DefineSprite& s) -> Status {
            out.u16(s.id);
            out.u16(s.frame_count);
            std::vector<uint8_t> inner;
            for (const auto& t : s.tags)
              if (auto st = WriteTag(t, file_version, inner); !st) return st;
            out.Bytes(inner);
            return Ok{};
          },
          [&](const PlaceObject2& p) -> Status {
            out.u8(static_cast<uint8_t>((p.clip_actions ? 0x80 : 0) | (p.clip_depth ? 0x40 : 0) |
                                        (p.name ? 0x20 : 0) | (p.ratio ? 0x10 : 0) |
                                        (p.color_transform ? 0x08 : 0) | (p.matrix ? 0x04 : 0) |
                                        (p.character_id ? 0x02 : 0) | (p.move ? 0x01 : 0)));
            out.u16(p.depth);
            if (p.character_id) out.u16(*p.character_id);
            if (p.matrix) out.matrix(*p.matrix);
            if (p.color_transform) out.color_transform(*p.color_transform, true);
            if (p.ratio) out.u16(*p.ratio);
            if (p.name) out.String(*p.name);
            if (p.clip_depth) out.u16(*p.clip_depth);
            if (p.clip_actions) out.Bytes(*p.clip_actions);
            return Ok{};
          },
          [&](const RemoveObject& r) -> Status {
            out.u16(r.character_id);
            out.u16(r.depth);
            return Ok{};
          },
          [&](const RemoveObject2& r) -> Status {
            out.u16(r.depth);
            return Ok{};
          },
          [&](const DefineSound& s) -> Status {
            out.u16(s.id);
            out.u8(SoundByte(s.format, s.rate, s.is_16bit, s.stereo));
            out.u32(s.sample_count);
            if (s.format == SoundFormat::kMp3) out.s16(s.seek_samples);
            out.Bytes(s.data);
            return Ok{};
          },
          [&](const StartSound& s) -> Status {
            out.u16(s.sound_id);
            return WriteSoundInfo(out, s.info);
          },
          [&](const DefineButton2& b) -> Status { return WriteButton2(out, b); },
          [&](const DoAction& d) -> Status { return WriteActionBlock(out, d.actions); },
          [&](const DefineFont2& f) -> Status { return WriteFont2(out, f); },
          [&](const DefineText& t) -> Status { return WriteText(out, t); },
          [&](const DefineEditText& e) -> Status {
            WriteEditText(out, e);
            return Ok{};
          },
          [&](const CsmTextSettings& c) -> Status {
            if (static_cast<uint8_t>(c.renderer) > 3 || static_cast<uint8_t>(c.grid_fit) > 7) {
              return Error{"CSMTextSettings renderer or grid fit out of range", 0};
            }
            out.u16(c.text_id);
            out.u8(static_cast<uint8_t>(static_cast<uint8_t>(c.renderer) << 6 |
                                        static_cast<uint8_t>(c.grid_fit) << 3));
            out.f32(c.thickness);
            out.f32(c.sharpness);
            out.u8(0);
            return Ok{};
          },
          [&](const FrameLabel& l) -> Status {
            out.String(l.name);
            if (l.named_anchor) out.u8(1);
            return Ok{};
          },
          [&](const UnknownTag& u) -> Status {
            out.Bytes(u.bytes);
            return Ok{};
          },
      },
      tag.value);
}

bool AlwaysLong(TagCode code) {
  return code == TagCode::kDefineBitsLossless || code == TagCode::kDefineBitsLossless2;
}

}  // namespace

std::optional<CharacterDefinition> DefinedCharacter(const Tag& tag) {
  if (const auto* t = tag.Get<DefineShape>())
    return CharacterDefinition{CharacterKind::kShape, t->id};
  if (const auto* t = tag.Get<DefineMorphShape>())
    return CharacterDefinition{CharacterKind::kMorphShape, t->id};
  if (const auto* t = tag.Get<DefineSprite>())
    return CharacterDefinition{CharacterKind::kSprite, t->id};
  if (const auto* t = tag.Get<DefineButton2>())
    return CharacterDefinition{CharacterKind::kButton, t->id};
  if (const auto* t = tag.Get<DefineText>())
    return CharacterDefinition{CharacterKind::kText, t->id};
  if (const auto* t = tag.Get<DefineEditText>())
    return CharacterDefinition{CharacterKind::kEditText, t->id};
  if (const auto* t = tag.Get<DefineBitsLossless>())
    return CharacterDefinition{CharacterKind::kBitmap, t->id};
  if (const auto* t = tag.Get<DefineFont2>())
    return CharacterDefinition{CharacterKind::kFont, t->id};
  if (const auto* t = tag.Get<DefineSound>())
    return CharacterDefinition{CharacterKind::kSound, t->id};
  return std::nullopt;
}

TagCode CodeOf(const Tag& tag) {
  return std::visit(
      Overloaded{
          [](const EndTag&) { return TagCode::kEnd; },
          [](const ShowFrame&) { return TagCode::kShowFrame; },
          [](const SetBackgroundColor&) { return TagCode::kSetBackgroundColor; },
          [](const FileAttributes&) { return TagCode::kFileAttributes; },
          [](const SoundStreamHead& h) {
            return h.version == 2 ? TagCode::kSoundStreamHead2 : TagCode::kSoundStreamHead;
          },
          [](const DefineShape& s) {
            return s.version == 3   ? TagCode::kDefineShape3
                   : s.version == 2 ? TagCode::kDefineShape2
                                    : TagCode::kDefineShape;
          },
          [](const DefineBitsLossless& b) {
            return b.version == 2 ? TagCode::kDefineBitsLossless2 : TagCode::kDefineBitsLossless;
          },
          [](const DefineMorphShape&) { return TagCode::kDefineMorphShape; },
          [](const DefineSprite&) { return TagCode::kDefineSprite; },
          [](const PlaceObject2&) { return TagCode::kPlaceObject2; },
          [](const RemoveObject&) { return TagCode::kRemoveObject; },
          [](const RemoveObject2&) { return TagCode::kRemoveObject2; },
          [](const DefineSound&) { return TagCode::kDefineSound; },
          [](const StartSound&) { return TagCode::kStartSound; },
          [](const DefineButton2&) { return TagCode::kDefineButton2; },
          [](const DoAction&) { return TagCode::kDoAction; },
          [](const DefineFont2& f) {
            return f.version == 3 ? TagCode::kDefineFont3 : TagCode::kDefineFont2;
          },
          [](const DefineText& t) {
            return t.version == 2 ? TagCode::kDefineText2 : TagCode::kDefineText;
          },
          [](const DefineEditText&) { return TagCode::kDefineEditText; },
          [](const CsmTextSettings&) { return TagCode::kCsmTextSettings; },
          [](const FrameLabel&) { return TagCode::kFrameLabel; },
          [](const UnknownTag& u) { return static_cast<TagCode>(u.code); },
      },
      tag.value);
}

Status WriteTag(const Tag& tag, uint8_t version, std::vector<uint8_t>& out) {
  BitWriter body;
  if (auto st = WriteBody(tag, version, body); !st) return st;
  if (!body.failure().empty()) return Error{body.failure(), 0};
  const auto& bytes = body.data();
  auto code = static_cast<unsigned>(CodeOf(tag));
  if (code > 1023) return Error{"tag code " + std::to_string(code) + " above 1023", 0};
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return Error{"tag too long", 0};
  BitWriter head;
  if (bytes.size() < 0x3F && !AlwaysLong(CodeOf(tag))) {
    head.u16(static_cast<uint16_t>(code << 6 | bytes.size()));
  } else {
    head.u16(static_cast<uint16_t>(code << 6 | 0x3F));
    head.u32(static_cast<uint32_t>(bytes.size()));
  }
  out.insert(out.end(), head.data().begin(), head.data().end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return Ok{};
}

}  // namespace velmora::swf
