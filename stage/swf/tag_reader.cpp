// Tag bodies from bytes. Each reader parses one body through a BitReader that refuses to
// read past the body, so a wrong length inside a tag can never reach the next tag.

#include <string>

#include "stage/swf/bits.h"
#include "stage/swf/movie.h"
#include "stage/swf/shape_codec.h"

namespace velmora::swf {

// Written out: a defaulted comparison of this recursive type crashes clang 14.
bool DefineSprite::operator==(const DefineSprite& other) const {
  return id == other.id && frame_count == other.frame_count && tags == other.tags;
}

namespace {

using detail::ShapeFormat;

SetBackgroundColor ReadBackground(BitReader& in) { return {in.rgb()}; }

FileAttributes ReadFileAttributes(BitReader& in) {
  uint32_t flags = in.u32();
  FileAttributes a;
  a.use_direct_blit = flags & 0x40;
  a.use_gpu = flags & 0x20;
  a.has_metadata = flags & 0x10;
  a.actionscript3 = flags & 0x08;
  a.use_network = flags & 0x01;
  return a;
}

SoundStreamHead ReadStreamHead(BitReader& in, uint8_t version) {
  SoundStreamHead h;
  h.version = version;
  uint8_t playback = in.u8();
  h.playback_rate = static_cast<uint8_t>((playback >> 2) & 3);
  h.playback_16bit = playback & 2;
  h.playback_stereo = playback & 1;
  uint8_t stream = in.u8();
  h.stream_format = static_cast<SoundFormat>(stream >> 4);
  h.stream_rate = static_cast<uint8_t>((stream >> 2) & 3);
  h.stream_16bit = stream & 2;
  h.stream_stereo = stream & 1;
  h.samples_per_frame = in.u16();
  if (h.stream_format == SoundFormat::kMp3 && !in.at_end()) h.latency_seek = in.s16();
  return h;
}

DefineShape ReadDefineShape(BitReader& in, uint8_t version) {
  DefineShape s;
  s.version = version;
  s.id = in.u16();
  s.bounds = in.rect();
  s.shape = detail::ReadShapeWithStyle(in, ShapeFormat{version});
  return s;
}

DefineBitsLossless ReadLossless(BitReader& in, uint8_t version) {
  DefineBitsLossless b;
  b.version = version;
  b.id = in.u16();
  b.format = in.u8();
  b.width = in.u16();
  b.height = in.u16();
  if (b.format == 3) {
    b.color_table_size = in.u8();
  } else if (b.format != 4 && b.format != 5) {
    in.Fail("unknown lossless bitmap format " + std::to_string(b.format));
  }
  auto data = in.Rest();
  b.data.assign(data.begin(), data.end());
  return b;
}

DefineMorphShape ReadMorphShape(BitReader& in) {
  DefineMorphShape m;
  m.id = in.u16();
  m.start_bounds = in.rect();
  m.end_bounds = in.rect();
  uint32_t offset = in.u32();
  std::size_t edges_start = in.position();
  m.fills = detail::ReadMorphFills(in);
  m.lines = detail::ReadMorphLines(in);
  m.start_edges = detail::ReadShape(in, ShapeFormat{1});
  if (!in.ok()) return m;
  if (in.position() - edges_start != offset) {
    in.Fail("morph shape end-edges offset " + std::to_string(offset) + " does not match");
    return m;
  }
  m.end_edges = detail::ReadShape(in, ShapeFormat{1});
  return m;
}

PlaceObject2 ReadPlaceObject2(BitReader& in) {
  PlaceObject2 p;
  uint8_t flags = in.u8();
  p.move = flags & 0x01;
  p.depth = in.u16();
  if (flags & 0x02) p.character_id = in.u16();
  if (flags & 0x04) p.matrix = in.matrix();
  if (flags & 0x08) p.color_transform = in.color_transform(true);
  if (flags & 0x10) p.ratio = in.u16();
  if (flags & 0x20) p.name = in.String();
  if (flags & 0x40) p.clip_depth = in.u16();
  if (flags & 0x80) {
    auto rest = in.Rest();
    p.clip_actions.emplace(rest.begin(), rest.end());
  }
  return p;
}

DefineSound ReadDefineSound(BitReader& in) {
  DefineSound s;
  s.id = in.u16();
  uint8_t flags = in.u8();
  s.format = static_cast<SoundFormat>(flags >> 4);
  s.rate = static_cast<uint8_t>((flags >> 2) & 3);
  s.is_16bit = flags & 2;
  s.stereo = flags & 1;
  s.sample_count = in.u32();
  if (s.format == SoundFormat::kMp3) s.seek_samples = in.s16();
  auto data = in.Rest();
  s.data.assign(data.begin(), data.end());
  return s;
}

SoundInfo ReadSoundInfo(BitReader& in) {
  SoundInfo info;
  uint8_t flags = in.u8();
  if (flags & 0xC0) in.Fail("reserved sound info bits set");
  info.sync_stop = flags & 0x20;
  info.sync_no_multiple = flags & 0x10;
  if (flags & 0x01) info.in_point = in.u32();
  if (flags & 0x02) info.out_point = in.u32();
  if (flags & 0x04) info.loop_count = in.u16();
  if (flags & 0x08) {
    info.envelope.emplace();
    std::size_t count = in.u8();
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
      SoundEnvelopePoint point;
      point.position = in.u32();
      point.left_level = in.u16();
      point.right_level = in.u16();
      info.envelope->push_back(point);
    }
  }
  return info;
}

StartSound ReadStartSound(BitReader& in) {
  StartSound s;
  s.sound_id = in.u16();
  s.info = ReadSoundInfo(in);
  return s;
}

std::vector<Action> ReadActionBlock(BitReader& in, std::span<const uint8_t> bytes,
                                    std::size_t base) {
  auto actions = ReadActions(bytes, true, base);
  if (!actions) {
    BitReader failed({}, actions.error().offset);
    failed.Fail(actions.error().what);
    in = failed;
    return {};
  }
  return std::move(actions.value());
}

DefineButton2 ReadButton2(BitReader& in) {
  DefineButton2 b;
  b.id = in.u16();
  b.track_as_menu = in.u8() & 1;
  std::size_t action_offset_at = in.position();
  std::size_t action_offset = in.u16();
  while (in.ok()) {
    uint8_t flags = in.u8();
    if (flags == 0) break;
    ButtonRecord r;
    if (flags & 0x10) {
      in.Fail("button filter lists are not supported");
      break;
    }
    r.state_hit_test = flags & 0x08;
    r.state_down = flags & 0x04;
    r.state_over = flags & 0x02;
    r.state_up = flags & 0x01;
    r.character_id = in.u16();
    r.depth = in.u16();
    r.matrix = in.matrix();
    r.color_transform = in.color_transform(true);
    if (flags & 0x20) r.blend_mode = in.u8();
    b.records.push_back(r);
  }
  if (!in.ok() || action_offset == 0) return b;
  if (action_offset_at + action_offset != in.position()) {
    in.Fail("button action offset " + std::to_string(action_offset) + " does not match");
    return b;
  }
  while (in.ok()) {
    std::size_t size = in.u16();
    ButtonCondAction cond;
    cond.conditions = in.u16();
    std::size_t body = size == 0 ? in.remaining() : size;
    if (size != 0 && size < 4) {
      in.Fail("button condition action size " + std::to_string(size) + " too small");
      break;
    }
    if (size != 0) body = size - 4;
    std::size_t base = in.offset();
    auto bytes = in.Bytes(body);
    if (!in.ok()) break;
    cond.actions = ReadActionBlock(in, bytes, base);
    b.actions.push_back(std::move(cond));
    if (size == 0) break;
  }
  return b;
}

DoAction ReadDoAction(BitReader& in) {
  std::size_t base = in.offset();
  return DoAction{ReadActionBlock(in, in.Rest(), base)};
}

DefineFont2 ReadFont2(BitReader& in, uint8_t version) {
  DefineFont2 f;
  f.version = version;
  f.id = in.u16();
  uint8_t flags = in.u8();
  bool has_layout = flags & 0x80;
  f.shift_jis = flags & 0x40;
  f.small_text = flags & 0x20;
  f.ansi = flags & 0x10;
  f.wide_offsets = flags & 0x08;
  f.wide_codes = flags & 0x04;
  f.italic = flags & 0x02;
  f.bold = flags & 0x01;
  f.language_code = in.u8();
  std::size_t name_length = in.u8();
  auto name = in.Bytes(name_length);
  f.name.assign(name.begin(), name.end());
  std::size_t glyph_count = in.u16();
  if (!in.ok()) return f;
  std::size_t offset_size = f.wide_offsets ? 4 : 2;
  std::size_t table_start = in.position();
  std::vector<std::size_t> offsets;
  if (glyph_count > in.remaining() / offset_size) {
    in.Fail("font glyph count " + std::to_string(glyph_count) + " exceeds the tag");
    return f;
  }
  if (glyph_count == 0) {
    // An empty font may or may not store the code table offset (it would point at an
    // empty table). Take it unless the bytes left are exactly a layout without it.
    bool offset_present = in.remaining() >= offset_size;
    if (has_layout && in.remaining() >= 8) {
      auto rest = in.Rest();
      std::size_t kerning = rest[6] | std::size_t{rest[7]} << 8;
      std::size_t key_size = f.wide_codes ? 2 : 1;
      offset_present = 8 + kerning * (2 * key_size + 2) != rest.size();
      in = BitReader(rest, in.offset() - rest.size());
    }
    if (offset_present) offsets.push_back(f.wide_offsets ? in.u32() : in.u16());
  } else {
    for (std::size_t i = 0; i <= glyph_count; ++i)
      offsets.push_back(f.wide_offsets ? in.u32() : in.u16());
  }
  if (!in.ok()) return f;
  for (std::size_t i = 0; i < glyph_count; ++i) {
    std::size_t start = offsets[i];
    std::size_t end = offsets[i + 1];
    if (table_start + start != in.position() || end < start) {
      in.Fail("font glyph offset " + std::to_string(i) + " does not match the shapes");
      return f;
    }
    Glyph g;
    g.shape.records = detail::ReadShape(in, ShapeFormat{1});
    if (!in.ok()) return f;
    if (table_start + end != in.position()) {
      in.Fail("font glyph " + std::to_string(i) + " shape length does not match");
      return f;
    }
    f.glyphs.push_back(std::move(g));
  }
  for (auto& g : f.glyphs) g.code = f.wide_codes ? in.u16() : in.u8();
  if (has_layout && in.ok()) {
    FontLayout layout;
    layout.ascent = in.s16();
    layout.descent = in.s16();
    layout.leading = in.s16();
    for (auto& g : f.glyphs) g.advance = in.s16();
    for (auto& g : f.glyphs) g.bounds = in.rect();
    std::size_t kerning = in.u16();
    for (std::size_t i = 0; i < kerning && in.ok(); ++i) {
      KerningRecord k;
      k.left_code = f.wide_codes ? in.u16() : in.u8();
      k.right_code = f.wide_codes ? in.u16() : in.u8();
      k.adjustment = in.s16();
      layout.kerning.push_back(k);
    }
    f.layout = std::move(layout);
  }
  return f;
}

DefineText ReadText(BitReader& in, uint8_t version) {
  DefineText t;
  t.version = version;
  t.id = in.u16();
  t.bounds = in.rect();
  t.matrix = in.matrix();
  unsigned glyph_bits = in.u8();
  unsigned advance_bits = in.u8();
  if (glyph_bits > 32 || advance_bits > 32) {
    in.Fail("text glyph or advance bits above 32");
    return t;
  }
  while (in.ok()) {
    uint8_t flags = in.u8();
    if (flags == 0) break;
    if ((flags & 0x80) == 0) {
      in.Fail("text record without its type bit");
      break;
    }
    TextRecord r;
    if (flags & 0x08) r.font_id = in.u16();
    if (flags & 0x04) r.color = version >= 2 ? in.rgba() : in.rgb();
    if (flags & 0x01) r.x_offset = in.s16();
    if (flags & 0x02) r.y_offset = in.s16();
    if (flags & 0x08) r.height = in.u16();
    std::size_t count = in.u8();
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
      GlyphEntry e;
      e.index = in.ubits(glyph_bits);
      e.advance = in.sbits(advance_bits);
      r.glyphs.push_back(e);
    }
    in.Align();
    t.records.push_back(std::move(r));
  }
  return t;
}

DefineEditText ReadEditText(BitReader& in) {
  DefineEditText e;
  e.id = in.u16();
  e.bounds = in.rect();
  uint8_t f1 = in.u8();
  uint8_t f2 = in.u8();
  bool has_text = f1 & 0x80;
  e.word_wrap = f1 & 0x40;
  e.multiline = f1 & 0x20;
  e.password = f1 & 0x10;
  e.read_only = f1 & 0x08;
  bool has_color = f1 & 0x04;
  bool has_max_length = f1 & 0x02;
  bool has_font = f1 & 0x01;
  if (f2 & 0x80) in.Fail("edit text font classes are not supported");
  e.auto_size = f2 & 0x40;
  bool has_layout = f2 & 0x20;
  e.no_select = f2 & 0x10;
  e.border = f2 & 0x08;
  e.was_static = f2 & 0x04;
  e.html = f2 & 0x02;
  e.use_outlines = f2 & 0x01;
  if (has_font) {
    e.font_id = in.u16();
    e.font_height = in.u16();
  }
  if (has_color) e.color = in.rgba();
  if (has_max_length) e.max_length = in.u16();
  if (has_layout) {
    EditTextLayout l;
    l.align = in.u8();
    l.left_margin = in.u16();
    l.right_margin = in.u16();
    l.indent = in.u16();
    l.leading = in.s16();
    e.layout = l;
  }
  e.variable_name = in.String();
  if (has_text) e.initial_text = in.String();
  return e;
}

CsmTextSettings ReadCsmTextSettings(BitReader& in) {
  CsmTextSettings c;
  c.text_id = in.u16();
  const uint8_t flags = in.u8();  // renderer 2 bits, grid fit 3 bits, 3 reserved
  c.renderer = static_cast<CsmTextSettings::Renderer>(flags >> 6);
  c.grid_fit = static_cast<CsmTextSettings::GridFit>((flags >> 3) & 0x07);
  c.thickness = in.f32();
  c.sharpness = in.f32();
  in.u8();  // reserved
  return c;
}

FrameLabel ReadFrameLabel(BitReader& in) {
  FrameLabel l;
  l.name = in.String();
  if (!in.at_end()) l.named_anchor = in.u8() == 1;
  return l;
}

Tag ReadBody(TagCode code, BitReader& in, uint8_t file_version, int depth) {
  switch (code) {
    case TagCode::kEnd: return EndTag{};
    case TagCode::kShowFrame: return ShowFrame{};
    case TagCode::kSetBackgroundColor: return ReadBackground(in);
    case TagCode::kFileAttributes: return ReadFileAttributes(in);
    case TagCode::kSoundStreamHead: return ReadStreamHead(in, 1);
    case TagCode::kSoundStreamHead2: return ReadStreamHead(in, 2);
    case TagCode::kDefineShape: return ReadDefineShape(in, 1);
    case TagCode::kDefineShape2: return ReadDefineShape(in, 2);
    case TagCode::kDefineShape3: return ReadDefineShape(in, 3);
    case TagCode::kDefineBitsLossless: return ReadLossless(in, 1);
    case TagCode::kDefineBitsLossless2: return ReadLossless(in, 2);
    case TagCode::kDefineMorphShape: return ReadMorphShape(in);
    case TagCode::kDefineSprite: {
      if (depth >= kMaxSpriteNesting) {
        in.Fail("sprites nested too deeply");
        return EndTag{};
      }
      DefineSprite s;
      s.id = in.u16();
      s.frame_count = in.u16();
      if (!in.ok()) return s;
      std::size_t base = in.offset();
      auto tags = ReadTags(in.Rest(), base, file_version, depth + 1);
      if (!tags) {
        in = BitReader({}, tags.error().offset);
        in.Fail(tags.error().what);
        return s;
      }
      s.tags = std::move(tags.value());
      return s;
    }
    case TagCode::kPlaceObject2: return ReadPlaceObject2(in);
    case TagCode::kRemoveObject: {
      RemoveObject r;
      r.character_id = in.u16();
      r.depth = in.u16();
      return r;
    }
    case TagCode::kRemoveObject2: return RemoveObject2{in.u16()};
    case TagCode::kDefineSound: return ReadDefineSound(in);
    case TagCode::kStartSound: return ReadStartSound(in);
    case TagCode::kDefineButton2: return ReadButton2(in);
    case TagCode::kDoAction: return ReadDoAction(in);
    case TagCode::kDefineFont2: return ReadFont2(in, 2);
    case TagCode::kDefineFont3: return ReadFont2(in, 3);
    case TagCode::kDefineText: return ReadText(in, 1);
    case TagCode::kDefineText2: return ReadText(in, 2);
    case TagCode::kDefineEditText: return ReadEditText(in);
    case TagCode::kCsmTextSettings: return ReadCsmTextSettings(in);
    case TagCode::kFrameLabel: return ReadFrameLabel(in);
    default: {
      auto rest = in.Rest();
      return UnknownTag{static_cast<uint16_t>(code), {rest.begin(), rest.end()}};
    }
  }
}

}  // namespace

Result<TagReadResult> ReadTag(std::span<const uint8_t> bytes, std::size_t base_offset,
                              uint8_t version, int depth) {
  BitReader head(bytes, base_offset);
  uint16_t code_and_length = head.u16();
  std::size_t length = code_and_length & 0x3F;
  if (length == 0x3F) length = head.u32();
  if (!head.ok()) return Error{"truncated tag header", base_offset};
  auto code = static_cast<TagCode>(code_and_length >> 6);
  if (length > head.remaining())
    return Error{"tag " + std::to_string(code_and_length >> 6) + " length " +
                     std::to_string(length) + " runs past the end of its data (" +
                     std::to_string(head.remaining()) + " bytes left)",
                 base_offset};
  std::size_t body_offset = head.offset();
  BitReader in(bytes.subspan(head.position(), length), body_offset);
  Tag tag = ReadBody(code, in, version, depth);
  if (!in.ok()) {
    Error e = in.error();
    if (e.what.find(" in tag ") == std::string::npos)
      e.what += " in tag " + std::to_string(static_cast<unsigned>(code));
    return e;
  }
  return TagReadResult{std::move(tag), head.position() + length};
}

Result<std::vector<Tag>> ReadTags(std::span<const uint8_t> bytes, std::size_t base_offset,
                                  uint8_t version, int depth) {
  std::vector<Tag> tags;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    auto one = ReadTag(bytes.subspan(pos), base_offset + pos, version, depth);
    if (!one) return one.error();
    pos += one->size;
    bool end = std::holds_alternative<EndTag>(one->tag.value);
    tags.push_back(std::move(one->tag));
    if (end) break;
  }
  return tags;
}

}  // namespace velmora::swf
