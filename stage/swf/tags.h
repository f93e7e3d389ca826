#pragma once
// Typed tag structures. Fields hold values as the file stores them (twips, 8.8 and 16.16
// fixed point); the writer derives counts, bit widths, lengths and presence flags from
// the data, so a structure cannot disagree with its own encoding.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "stage/swf/actions.h"
#include "stage/swf/geometry.h"
#include "stage/swf/shape.h"

namespace velmora::swf {

enum class TagCode : uint16_t {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kRemoveObject = 5,
  kDefineButton = 7,
  kSetBackgroundColor = 9,
  kDefineText = 11,
  kDoAction = 12,
  kDefineSound = 14,
  kStartSound = 15,
  kSoundStreamHead = 18,
  kDefineBitsLossless = 20,
  kDefineShape2 = 22,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineText2 = 33,
  kDefineButton2 = 34,
  kDefineBitsLossless2 = 36,
  kDefineEditText = 37,
  kDefineSprite = 39,
  kFrameLabel = 43,
  kSoundStreamHead2 = 45,
  kDefineMorphShape = 46,
  kDefineFont2 = 48,
  kFileAttributes = 69,
  kCsmTextSettings = 74,
  kDefineFont3 = 75,
};

struct Tag;

struct EndTag {
  bool operator==(const EndTag&) const = default;
};
struct ShowFrame {
  bool operator==(const ShowFrame&) const = default;
};

struct SetBackgroundColor {
  Rgba color;  // stored as RGB; alpha is always 255
  bool operator==(const SetBackgroundColor&) const = default;
};

struct FileAttributes {
  bool use_direct_blit = false;
  bool use_gpu = false;
  bool has_metadata = false;
  bool actionscript3 = false;
  bool use_network = false;
  bool operator==(const FileAttributes&) const = default;
};

// Sound format fields shared by the sound tags. rate: 0 = 5.5 kHz, 1 = 11 kHz,
// 2 = 22 kHz, 3 = 44 kHz.
enum class SoundFormat : uint8_t {
  kUncompressedNative = 0,
  kAdpcm = 1,
  kMp3 = 2,
  kUncompressedLittleEndian = 3,
  kNellymoser16k = 4,
  kNellymoser8k = 5,
  kNellymoser = 6,
  kSpeex = 11,
};

// SoundStreamHead (version 1) and SoundStreamHead2 (version 2).
struct SoundStreamHead {
  uint8_t version = 1;
  uint8_t playback_rate = 0;
  bool playback_16bit = false;
  bool playback_stereo = false;
  SoundFormat stream_format = SoundFormat::kUncompressedNative;
  uint8_t stream_rate = 0;
  bool stream_16bit = false;
  bool stream_stereo = false;
  uint16_t samples_per_frame = 0;
  int16_t latency_seek = 0;  // stored only for MP3 streams
  bool operator==(const SoundStreamHead&) const = default;
};

// DefineShape (version 1), DefineShape2 (2: more than 255 styles), DefineShape3 (3: RGBA).
struct DefineShape {
  uint8_t version = 1;
  uint16_t id = 0;
  Rect bounds;
  Shape shape;
  bool operator==(const DefineShape&) const = default;
};

// DefineBitsLossless (version 1, RGB) and DefineBitsLossless2 (2, with alpha). `data` is
// the zlib stream as stored: colour table and pixels (see decode_lossless in bitmap.h).
struct DefineBitsLossless {
  uint8_t version = 1;
  uint16_t id = 0;
  uint8_t format = 5;  // 3: 8-bit colour-mapped, 4: 15-bit RGB, 5: 32-bit (A)RGB
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t color_table_size = 0;  // stored only for format 3: entries - 1
  std::vector<uint8_t> data;
  bool operator==(const DefineBitsLossless&) const = default;
};

struct DefineMorphShape {
  uint16_t id = 0;
  Rect start_bounds;
  Rect end_bounds;
  std::vector<MorphFillStyle> fills;
  std::vector<MorphLineStyle> lines;
  std::vector<ShapeRecord> start_edges;
  std::vector<ShapeRecord> end_edges;  // same edges, same order; no style indices
  bool operator==(const DefineMorphShape&) const = default;
};

// A sprite's own timeline: control tags only (ShowFrame, PlaceObject2, DoAction, ...).
struct DefineSprite {
  uint16_t id = 0;
  uint16_t frame_count = 0;
  std::vector<Tag> tags;  // ends with EndTag as stored
  bool operator==(const DefineSprite&) const;
};

struct PlaceObject2 {
  bool move = false;  // modify (or, with a character, replace) what stands at depth
  uint16_t depth = 0;
  std::optional<uint16_t> character_id;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> color_transform;  // with alpha
  std::optional<uint16_t> ratio;                  // morph blend 0..65535
  std::optional<std::string> name;
  std::optional<uint16_t> clip_depth;                // masks the depths above up to this one
  std::optional<std::vector<uint8_t>> clip_actions;  // kept as stored, not run
  bool operator==(const PlaceObject2&) const = default;
};

struct RemoveObject {
  uint16_t character_id = 0;
  uint16_t depth = 0;
  bool operator==(const RemoveObject&) const = default;
};

struct RemoveObject2 {
  uint16_t depth = 0;
  bool operator==(const RemoveObject2&) const = default;
};

// Event sound data. For MP3 the stored data begins with a signed 16-bit seek count,
// kept in `seek_samples`; `data` then holds the MP3 frames.
struct DefineSound {
  uint16_t id = 0;
  SoundFormat format = SoundFormat::kMp3;
  uint8_t rate = 0;
  bool is_16bit = true;
  bool stereo = false;
  uint32_t sample_count = 0;
  int16_t seek_samples = 0;  // MP3 only: decoded samples to skip before playing
  std::vector<uint8_t> data;
  bool operator==(const DefineSound&) const = default;
};

struct SoundEnvelopePoint {
  uint32_t position = 0;  // in 44 kHz samples
  uint16_t left_level = 0;
  uint16_t right_level = 0;
  bool operator==(const SoundEnvelopePoint&) const = default;
};

struct SoundInfo {
  bool sync_stop = false;
  bool sync_no_multiple = false;
  std::optional<uint32_t> in_point;
  std::optional<uint32_t> out_point;
  std::optional<uint16_t> loop_count;
  std::optional<std::vector<SoundEnvelopePoint>> envelope;
  bool operator==(const SoundInfo&) const = default;
};

struct StartSound {
  uint16_t sound_id = 0;
  SoundInfo info;
  bool operator==(const StartSound&) const = default;
};

struct ButtonRecord {
  bool state_hit_test = false;
  bool state_down = false;
  bool state_over = false;
  bool state_up = false;
  uint16_t character_id = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColorTransform color_transform;  // with alpha
  std::optional<uint8_t> blend_mode;
  bool operator==(const ButtonRecord&) const = default;
};

// Condition bits of BUTTONCONDACTION, as stored in its 16-bit field (low byte first on
// disk: the first byte holds IdleToOverDown in its high bit).
struct ButtonConditions {
  static constexpr uint16_t kIdleToOverDown = 0x80;
  static constexpr uint16_t kOutDownToIdle = 0x40;
  static constexpr uint16_t kOutDownToOverDown = 0x20;
  static constexpr uint16_t kOverDownToOutDown = 0x10;
  static constexpr uint16_t kOverDownToOverUp = 0x08;  // release inside
  static constexpr uint16_t kOverUpToOverDown = 0x04;  // press
  static constexpr uint16_t kOverUpToIdle = 0x02;      // roll out
  static constexpr uint16_t kIdleToOverUp = 0x01;      // roll over
  static constexpr uint16_t kOverDownToIdle = 0x100;
  // Bits 9..15: key code for key-press conditions.
};

struct ButtonCondAction {
  uint16_t conditions = 0;
  std::vector<Action> actions;  // without the End record
  bool operator==(const ButtonCondAction&) const = default;
};

struct DefineButton2 {
  uint16_t id = 0;
  bool track_as_menu = false;
  std::vector<ButtonRecord> records;
  std::vector<ButtonCondAction> actions;
  bool operator==(const DefineButton2&) const = default;
};

struct DoAction {
  std::vector<Action> actions;  // without the End record
  bool operator==(const DoAction&) const = default;
};

struct KerningRecord {
  uint16_t left_code = 0;
  uint16_t right_code = 0;
  int16_t adjustment = 0;
  bool operator==(const KerningRecord&) const = default;
};

struct Glyph {
  Shape shape;          // no styles of its own; fill style 1 is the glyph colour
  uint16_t code = 0;    // character code (UCS-2 in version 6 and later files)
  int16_t advance = 0;  // with layout only
  Rect bounds;          // with layout only
  bool operator==(const Glyph&) const = default;
};

struct FontLayout {
  int16_t ascent = 0;
  int16_t descent = 0;
  int16_t leading = 0;
  std::vector<KerningRecord> kerning;
  bool operator==(const FontLayout&) const = default;
};

// DefineFont2 (version 2) and DefineFont3 (version 3). Glyph shapes are on a 1024-unit
// em square; DefineFont3 stores them 20 times finer (20480 units to the em). A font
// without glyphs (a system font) is written without a layout.
struct DefineFont2 {
  uint8_t version = 2;
  uint16_t id = 0;
  bool shift_jis = false;
  bool small_text = false;
  bool ansi = false;
  bool wide_offsets = false;  // 32-bit glyph offsets; the writer sets it when needed
  bool wide_codes = true;     // always set in version 6 and later files
  bool italic = false;
  bool bold = false;
  uint8_t language_code = 0;
  std::string name;  // stored without a terminator
  std::vector<Glyph> glyphs;
  std::optional<FontLayout> layout;
  bool operator==(const DefineFont2&) const = default;
};

struct GlyphEntry {
  uint32_t index = 0;   // into the font's glyphs
  int32_t advance = 0;  // twips
  bool operator==(const GlyphEntry&) const = default;
};

struct TextRecord {
  std::optional<uint16_t> font_id;
  std::optional<Rgba> color;
  std::optional<int16_t> x_offset;
  std::optional<int16_t> y_offset;
  std::optional<uint16_t> height;  // twips; stored together with font_id
  std::vector<GlyphEntry> glyphs;
  bool operator==(const TextRecord&) const = default;
};

// DefineText (version 1, RGB colours) and DefineText2 (version 2, RGBA).
struct DefineText {
  uint8_t version = 1;
  uint16_t id = 0;
  Rect bounds;
  Matrix matrix;
  std::vector<TextRecord> records;
  bool operator==(const DefineText&) const = default;
};

struct EditTextLayout {
  uint8_t align = 0;         // 0 left, 1 right, 2 centre, 3 justify
  uint16_t left_margin = 0;  // twips
  uint16_t right_margin = 0;
  uint16_t indent = 0;
  int16_t leading = 0;
  bool operator==(const EditTextLayout&) const = default;
};

struct DefineEditText {
  uint16_t id = 0;
  Rect bounds;
  bool word_wrap = false;
  bool multiline = false;
  bool password = false;
  bool read_only = false;
  bool auto_size = false;
  bool no_select = false;
  bool border = false;
  bool was_static = false;
  bool html = false;
  bool use_outlines = false;
  std::optional<uint16_t> font_id;
  uint16_t font_height = 0;  // twips; stored with font_id
  std::optional<Rgba> color;
  std::optional<uint16_t> max_length;
  std::optional<EditTextLayout> layout;
  std::string variable_name;
  std::optional<std::string> initial_text;
  bool operator==(const DefineEditText&) const = default;
};

// CSMTextSettings: how the glyphs of a text (DefineText or DefineEditText) are rasterised.
struct CsmTextSettings {
  enum class Renderer : uint8_t { kNormal = 0, kAdvanced = 1 };  // advanced anti-aliasing
  enum class GridFit : uint8_t { kNone = 0, kPixel = 1, kSubpixel = 2 };
  uint16_t text_id = 0;
  Renderer renderer = Renderer::kNormal;
  GridFit grid_fit = GridFit::kNone;
  float thickness = 0;  // -200 .. 200; 0 is the renderer's own
  float sharpness = 0;  // -400 .. 400
  bool operator==(const CsmTextSettings&) const = default;
};

struct FrameLabel {
  std::string name;
  bool named_anchor = false;
  bool operator==(const FrameLabel&) const = default;
};

// A tag this library does not decode: kept as stored so that it can be written back.
struct UnknownTag {
  uint16_t code = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const UnknownTag&) const = default;
};

using TagValue =
    std::variant<EndTag, ShowFrame, SetBackgroundColor, FileAttributes, SoundStreamHead,
                 DefineShape, DefineBitsLossless, DefineMorphShape, DefineSprite, PlaceObject2,
                 RemoveObject, RemoveObject2, DefineSound, StartSound, DefineButton2, DoAction,
                 DefineFont2, DefineText, DefineEditText, CsmTextSettings, FrameLabel, UnknownTag>;

// One tag; a struct around the variant so that DefineSprite can hold a list of tags.
struct Tag {
  TagValue value;

  Tag() = default;
  template <typename T>
  requires(!std::is_same_v<std::decay_t<T>, Tag>) Tag(T tag)
      : value(std::move(tag)) {}  // NOLINT: implicit, so lists read naturally

  template <typename T>
  const T* Get() const {
    return std::get_if<T>(&value);
  }
  template <typename T>
  T* Get() {
    return std::get_if<T>(&value);
  }

  bool operator==(const Tag& other) const { return value == other.value; }
};

// The code a tag is written with.
TagCode CodeOf(const Tag& tag);

// The kinds of character a definition tag makes: the one list the engine's library and
// display list and the renderer all use.
enum class CharacterKind : uint8_t {
  kShape,
  kMorphShape,
  kSprite,
  kButton,
  kText,
  kEditText,
  kBitmap,
  kFont,
  kSound,
};

struct CharacterDefinition {
  CharacterKind kind;
  uint16_t id;
};

// The character a tag defines; nullopt for every other tag.
std::optional<CharacterDefinition> DefinedCharacter(const Tag& tag);

}  // namespace velmora::swf
