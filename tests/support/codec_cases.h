#pragma once
// One table of (structure, exact bytes): the reader tests decode the bytes and expect the
// structure, the writer tests encode the structure and expect the bytes.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "stage/swf/movie.h"

namespace velmora::swf::test {

struct CxformCase {
  ColorTransform value;
  bool with_alpha = true;
  bool operator==(const CxformCase&) const = default;
};

using CodecValue = std::variant<Tag, Movie, Rect, Matrix, CxformCase>;

struct CodecCase {
  std::string name;
  CodecValue value;
  std::vector<uint8_t> bytes;  // a tag with its header; a whole file for a movie
};

inline Matrix Translate(int32_t x, int32_t y) {
  Matrix m;
  m.translate_x = x;
  m.translate_y = y;
  return m;
}

inline const Rect kStage{0, 11000, 0, 8000};
inline const Rect kPixel{0, 20, 0, 20};

inline std::vector<CodecCase> CodecCases() {
  std::vector<CodecCase> cases;
  auto add = [&](std::string name, CodecValue value, std::vector<uint8_t> bytes) {
    cases.push_back({std::move(name), std::move(value), std::move(bytes)});
  };

  // Primitives.
  add("stage_rect_15_bits", kStage, {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00});
  add("matrix_identity", Matrix{}, {0x00});
  add("matrix_translate", Translate(20, -40), {0x0E, 0x52, 0xC0});
  {
    Matrix m;
    m.scale_x = 2 * kFixed16One;
    m.scale_y = kFixed16One / 2;
    add("matrix_scale", m, {0xCD, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00});
  }
  {
    Matrix m;
    m.scale_x = 0;  // a quarter turn keeps only the rotate terms
    m.scale_y = 0;
    m.rotate_skew0 = kFixed16One;
    m.rotate_skew1 = -kFixed16One;
    add("matrix_rotate", m, {0x83, 0x24, 0x00, 0x03, 0x00, 0x00, 0x00});
  }
  {
    ColorTransform c;
    c.mult_a = 128;
    add("cxform_with_alpha_half", CxformCase{c, true}, {0x69, 0x00, 0x40, 0x10, 0x02, 0x00});
    ColorTransform d;
    d.add_r = -255;
    d.add_b = 100;
    add("cxform_add_only", CxformCase{d, false}, {0xA6, 0x02, 0x00, 0x32, 0x00});
  }

  // Control tags.
  add("end", Tag{EndTag{}}, {0x00, 0x00});
  add("show_frame", Tag{ShowFrame{}}, {0x40, 0x00});
  add("background_white", Tag{SetBackgroundColor{{255, 255, 255, 255}}},
      {0x43, 0x02, 0xFF, 0xFF, 0xFF});
  add("file_attributes_clear", Tag{FileAttributes{}}, {0x44, 0x11, 0x00, 0x00, 0x00, 0x00});
  {
    FileAttributes a;
    a.use_network = true;
    a.has_metadata = true;
    add("file_attributes_network_metadata", Tag{a}, {0x44, 0x11, 0x11, 0x00, 0x00, 0x00});
  }
  {
    SoundStreamHead h;
    h.playback_rate = 1;
    h.playback_16bit = true;
    h.stream_format = SoundFormat::kMp3;
    h.stream_rate = 1;
    h.stream_16bit = true;
    add("stream_head_mp3_no_samples", Tag{h}, {0x86, 0x04, 0x06, 0x26, 0x00, 0x00, 0x00, 0x00});
    SoundStreamHead h2;
    h2.version = 2;
    h2.playback_rate = 2;
    h2.playback_16bit = true;
    h2.playback_stereo = true;
    h2.stream_format = SoundFormat::kUncompressedLittleEndian;
    h2.stream_rate = 2;
    h2.stream_16bit = true;
    h2.stream_stereo = true;
    h2.samples_per_frame = 256;
    add("stream_head2_pcm", Tag{h2}, {0x44, 0x0B, 0x0B, 0x3B, 0x00, 0x01});
  }
  add("remove_object2", Tag{RemoveObject2{6}}, {0x02, 0x07, 0x06, 0x00});
  add("remove_object", Tag{RemoveObject{5, 1}}, {0x44, 0x01, 0x05, 0x00, 0x01, 0x00});
  add("frame_label", Tag{FrameLabel{"go", false}}, {0xC3, 0x0A, 0x67, 0x6F, 0x00});
  add("frame_label_anchor", Tag{FrameLabel{"go", true}}, {0xC4, 0x0A, 0x67, 0x6F, 0x00, 0x01});
  {
    PlaceObject2 p;
    p.depth = 1;
    p.character_id = 5;
    p.matrix = Translate(20, -40);
    p.name = "a";
    add("place_new_named", Tag{p},
        {0x8A, 0x06, 0x26, 0x01, 0x00, 0x05, 0x00, 0x0E, 0x52, 0xC0, 0x61, 0x00});
    PlaceObject2 q;
    q.move = true;
    q.depth = 9;
    ColorTransform c;
    c.mult_a = 128;
    q.color_transform = c;
    q.ratio = 669;
    q.clip_depth = 20;
    add("place_move_ratio_clip", Tag{q},
        {0x8D, 0x06, 0x59, 0x09, 0x00, 0x69, 0x00, 0x40, 0x10, 0x02, 0x00, 0x9D, 0x02, 0x14, 0x00});
  }

  // Sounds.
  {
    DefineSound s;
    s.id = 40;
    s.format = SoundFormat::kMp3;
    s.rate = 1;
    s.is_16bit = true;
    s.sample_count = 30528;
    s.seek_samples = 1633;
    s.data = {0xFF, 0xE3, 0x20, 0xC0};
    add("define_sound_mp3", Tag{s},
        {0x8D, 0x03, 0x28, 0x00, 0x26, 0x40, 0x77, 0x00, 0x00, 0x61, 0x06, 0xFF, 0xE3, 0x20, 0xC0});
  }
  add("start_sound_plain", Tag{StartSound{40, {}}}, {0xC3, 0x03, 0x28, 0x00, 0x00});
  {
    StartSound s;
    s.sound_id = 40;
    s.info.sync_no_multiple = true;
    s.info.in_point = 10;
    s.info.loop_count = 2;
    s.info.envelope = std::vector<SoundEnvelopePoint>{{0, 32768, 16384}};
    add("start_sound_info", Tag{s}, {0xD2, 0x03, 0x28, 0x00, 0x1D, 0x0A, 0x00, 0x00, 0x00, 0x02,
                                     0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x40});
  }

  // Scripts.
  {
    DoAction d;
    d.actions = {Action{ActionCode::kPush, PushOp{{std::string("x"), int32_t{3}}}},
                 Action{ActionCode::kSetVariable, {}}, Action{ActionCode::kStop, {}}};
    add("do_action", Tag{d},
        {0x0E, 0x03, 0x96, 0x08, 0x00, 0x00, 0x78, 0x00, 0x07, 0x03, 0x00, 0x00, 0x00, 0x1D, 0x07,
         0x00});
  }
  {
    DefineButton2 b;
    b.id = 7;
    ButtonRecord r;
    r.state_hit_test = true;
    r.character_id = 6;
    r.depth = 1;
    b.records = {r};
    b.actions = {ButtonCondAction{ButtonConditions::kOverDownToOverUp,
                                  {Action{ActionCode::kGetUrl, GetUrlOp{"http://x", "_blank"}}}}};
    add("button2_hit_area_get_url", Tag{b},
        {0xA5, 0x08, 0x07, 0x00, 0x00, 0x0A, 0x00, 0x08, 0x06, 0x00, 0x01, 0x00, 0x00,
         0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x83, 0x10, 0x00, 0x68, 0x74, 0x74, 0x70,
         0x3A, 0x2F, 0x2F, 0x78, 0x00, 0x5F, 0x62, 0x6C, 0x61, 0x6E, 0x6B, 0x00, 0x00});
  }

  // Shapes.
  {
    DefineShape s;
    s.id = 1;
    s.bounds = kPixel;
    s.shape.styles.fills = {SolidFill{{255, 0, 0, 255}}};
    StyleChange start;
    start.move_to = Point{0, 0};
    start.fill_style1 = 1;
    s.shape.records = {start, StraightEdge{20, 0}, StraightEdge{0, 20}, StraightEdge{-20, 0},
                       StraightEdge{0, -20}};
    add("define_shape_solid_square", Tag{s},
        {0x97, 0x00, 0x01, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x01, 0x00, 0xFF, 0x00, 0x00,
         0x00, 0x10, 0x14, 0x1D, 0x05, 0x34, 0x54, 0xD0, 0xB3, 0x46, 0xC0, 0x00});
  }
  {
    DefineShape s;
    s.version = 3;
    s.id = 2;
    s.bounds = kPixel;
    GradientFill linear;
    linear.gradient.stops = {{0, {0, 0, 0, 255}}, {255, {255, 255, 255, 128}}};
    GradientFill radial;
    radial.kind = GradientFill::Kind::kRadial;
    radial.matrix.scale_x = kFixed16One / 2;
    radial.matrix.scale_y = kFixed16One / 2;
    radial.gradient.stops = {{0, {255, 0, 0, 255}}};
    BitmapFill clipped;
    clipped.bitmap_id = 9;
    clipped.clipped = true;
    BitmapFill tiled;
    tiled.bitmap_id = 12;
    tiled.smoothed = false;
    tiled.matrix = Translate(-200, 100);
    s.shape.styles.fills = {linear, radial, clipped, tiled};
    s.shape.styles.lines = {LineStyle{20, {0x33, 0x33, 0x00, 0xFF}}};
    StyleChange first;
    first.move_to = Point{20, -20};
    first.fill_style0 = 1;
    first.line_style = 1;
    StyleChange layer;
    layer.fill_style1 = 1;
    layer.new_styles = ShapeStyles{{SolidFill{{0, 0, 255, 255}}}, {}};
    s.shape.records = {first, CurvedEdge{10, 0, 0, 10}, StraightEdge{-20, 10}, layer,
                       StraightEdge{5, 5}};
    add("define_shape3_gradients_bitmaps_new_styles", Tag{s},
        {0x3F, 0x08, 0x4A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x04, 0x10,
         0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x12, 0xC5,
         0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x41, 0x09, 0x00,
         0x00, 0x42, 0x0C, 0x00, 0x13, 0x38, 0x32, 0x00, 0x01, 0x14, 0x00, 0x33, 0x33, 0x00,
         0xFF, 0x31, 0x2C, 0xCA, 0x58, 0x71, 0xA8, 0x00, 0x56, 0x9B, 0x0A, 0x50, 0x80, 0x01,
         0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x10, 0xCA, 0xAA, 0x00});
  }
  {
    DefineMorphShape m;
    m.id = 11;
    m.start_bounds = kPixel;
    m.end_bounds = kPixel;
    m.fills = {MorphSolidFill{{255, 0, 0, 255}, {0, 0, 255, 128}}};
    m.lines = {MorphLineStyle{20, 40, {0, 0, 0, 255}, {255, 255, 255, 255}}};
    StyleChange start;
    start.move_to = Point{0, 0};
    start.fill_style1 = 1;
    start.line_style = 1;
    StyleChange end;
    end.move_to = Point{-20, 0};
    m.start_edges = {start, StraightEdge{10, 0}};
    m.end_edges = {end, StraightEdge{30, 0}};
    add("define_morph_shape", Tag{m},
        {0xB1, 0x0B, 0x0B, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x30, 0x0A, 0x00, 0xA0, 0x1C,
         0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80,
         0x01, 0x14, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
         0x11, 0x34, 0x1E, 0x62, 0x80, 0x00, 0x04, 0xD6, 0x01, 0xA0, 0xF0, 0x00});
  }
  {
    DefineBitsLossless b;
    b.version = 2;
    b.id = 9;
    b.format = 5;
    b.width = 1;
    b.height = 1;
    b.data = {'z', 'z'};
    add("lossless2_long_header", Tag{b},
        {0x3F, 0x09, 0x09, 0x00, 0x00, 0x00, 0x09, 0x00, 0x05, 0x01, 0x00, 0x01, 0x00, 0x7A, 0x7A});
    DefineBitsLossless c;
    c.id = 12;
    c.format = 3;
    c.width = 2;
    c.height = 1;
    c.color_table_size = 1;
    c.data = {'q'};
    add("lossless_colour_mapped", Tag{c},
        {0x3F, 0x05, 0x09, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x03, 0x02, 0x00, 0x01, 0x00, 0x01, 0x71});
  }
  {
    DefineSprite s;
    s.id = 16;
    s.frame_count = 2;
    PlaceObject2 p;
    p.move = true;
    p.depth = 1;
    p.ratio = 5;
    s.tags = {Tag{DoAction{{Action{ActionCode::kStop, {}}}}}, Tag{ShowFrame{}}, Tag{p},
              Tag{ShowFrame{}}, Tag{EndTag{}}};
    add("sprite_with_control_tags", Tag{s},
        {0xD5, 0x09, 0x10, 0x00, 0x02, 0x00, 0x02, 0x03, 0x07, 0x00, 0x40, 0x00,
         0x85, 0x06, 0x11, 0x01, 0x00, 0x05, 0x00, 0x40, 0x00, 0x00, 0x00});
  }

  // Fonts and text.
  {
    DefineFont2 f;
    f.version = 3;
    f.id = 3;
    f.language_code = 1;
    f.name = "Ab";
    Glyph g;
    StyleChange start;
    start.move_to = Point{0, 0};
    start.fill_style1 = 1;
    g.shape.records = {start, StraightEdge{400, 0}, StraightEdge{0, -400}};
    g.code = 'A';
    g.advance = 512;
    g.bounds = {0, 400, -400, 0};
    f.glyphs = {g};
    f.layout = FontLayout{1024, -16, 0, {{'A', 'B', -20}}};
    add("define_font3_glyph_layout", Tag{f},
        {0xED, 0x12, 0x03, 0x00, 0x84, 0x01, 0x02, 0x41, 0x62, 0x01, 0x00, 0x04,
         0x00, 0x0C, 0x00, 0x10, 0x14, 0x1E, 0x06, 0x43, 0x86, 0x70, 0x00, 0x41,
         0x00, 0x00, 0x04, 0xF0, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x50, 0x00, 0xC8,
         0x4E, 0x00, 0x00, 0x01, 0x00, 0x41, 0x00, 0x42, 0x00, 0xEC, 0xFF});
    DefineFont2 device;
    device.id = 22;
    device.name = "SimSun";
    add("define_font2_device", Tag{device},
        {0x0F, 0x0C, 0x16, 0x00, 0x04, 0x00, 0x06, 0x53, 0x69, 0x6D, 0x53, 0x75, 0x6E, 0x00, 0x00,
         0x02, 0x00});
  }
  {
    DefineText t;
    t.version = 2;
    t.id = 4;
    t.bounds = kPixel;
    TextRecord r;
    r.font_id = 3;
    r.color = Rgba{0, 0, 0, 255};
    r.x_offset = 20;
    r.y_offset = 100;
    r.height = 640;
    r.glyphs = {{0, 200}, {1, -100}};
    t.records = {r};
    add("define_text2", Tag{t},
        {0x5B, 0x08, 0x04, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x00, 0x01, 0x09, 0x8F, 0x03, 0x00, 0x00,
         0x00, 0x00, 0xFF, 0x14, 0x00, 0x64, 0x00, 0x80, 0x02, 0x02, 0x32, 0x39, 0xC0, 0x00});
  }
  {
    // Advanced anti-aliasing with sub-pixel fitting: renderer in the top two bits, grid fit
    // in the next three; thickness and sharpness as little-endian floats.
    CsmTextSettings c;
    c.text_id = 4;
    c.renderer = CsmTextSettings::Renderer::kAdvanced;
    c.grid_fit = CsmTextSettings::GridFit::kSubpixel;
    add("csm_text_settings", Tag{c},
        {0x8C, 0x12, 0x04, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    CsmTextSettings d;
    d.text_id = 0x0102;
    d.grid_fit = CsmTextSettings::GridFit::kPixel;
    d.thickness = 1.5f;
    d.sharpness = -100.0f;
    add("csm_text_settings_tuned", Tag{d},
        {0x8C, 0x12, 0x02, 0x01, 0x08, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0xC8, 0xC2, 0x00});
  }
  {
    DefineEditText e;
    e.id = 23;
    e.bounds = kPixel;
    e.read_only = true;
    e.no_select = true;
    e.font_id = 22;
    e.font_height = 240;
    e.color = Rgba{0, 0, 0, 255};
    e.layout = EditTextLayout{0, 0, 0, 0, 40};
    e.variable_name = "text1";
    e.initial_text = "\r";
    add("define_edit_text", Tag{e},
        {0x61, 0x09, 0x17, 0x00, 0x30, 0x0A, 0x00, 0xA0, 0x8D, 0x30, 0x16, 0x00,
         0xF0, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
         0x00, 0x28, 0x00, 0x74, 0x65, 0x78, 0x74, 0x31, 0x00, 0x0D, 0x00});
  }
  add("unknown_tag_kept", Tag{UnknownTag{777, {1, 2, 3}}}, {0x43, 0xC2, 0x01, 0x02, 0x03});

  // A whole file: 550 x 400 stage, 12 frames per second, one frame.
  {
    Movie m;
    m.frame_rect = kStage;
    m.frame_count = 1;
    m.tags = {Tag{SetBackgroundColor{{255, 255, 255, 255}}}, Tag{ShowFrame{}}, Tag{EndTag{}}};
    add("movie_fws", m,
        {'F',  'W',  'S',  8,    30,   0,    0,    0,    0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F,
         0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00});
  }
  return cases;
}

}  // namespace velmora::swf::test
