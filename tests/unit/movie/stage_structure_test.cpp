// The stored stage movie read back with the SWF library: container, header, the frames of
// the main timeline, the characters by role, the key objects and the notes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "stage/movie/layout.h"
#include "stage/movie/stage_movie.h"
#include "tests/unit/movie/stage_fixture.h"

namespace velmora::movie {
namespace {

using testing::StoredBytes;
using testing::StoredMovie;

// What one frame of a timeline does.
struct FrameContent {
  std::map<int, const swf::PlaceObject2*> places;  // by depth
  std::vector<int> removed;
  std::vector<const swf::DoAction*> scripts;
  std::vector<const swf::StartSound*> sounds;
};

std::vector<FrameContent> Frames(const std::vector<swf::Tag>& tags) {
  std::vector<FrameContent> frames(1);
  for (const auto& tag : tags) {
    if (tag.Get<swf::ShowFrame>()) frames.emplace_back();
    if (auto* p = tag.Get<swf::PlaceObject2>()) frames.back().places[p->depth] = p;
    if (auto* r = tag.Get<swf::RemoveObject2>()) frames.back().removed.push_back(r->depth);
    if (auto* d = tag.Get<swf::DoAction>()) frames.back().scripts.push_back(d);
    if (auto* s = tag.Get<swf::StartSound>()) frames.back().sounds.push_back(s);
  }
  frames.pop_back();  // what follows the last ShowFrame is the end tag
  return frames;
}

uint16_t DefinedId(const swf::Tag& tag) {
  return std::visit(
      [](const auto& t) -> uint16_t {
        if constexpr (requires { t.id; }) {
          return t.id;
        } else {
          return 0;
        }
      },
      tag.value);
}

std::map<uint16_t, const swf::Tag*> Characters(const swf::Movie& movie) {
  std::map<uint16_t, const swf::Tag*> ids;
  for (const auto& tag : movie.tags) {
    const uint16_t id = DefinedId(tag);
    if (id == 0) continue;
    EXPECT_EQ(ids.count(id), 0u) << "id " << id << " defined twice";
    ids[id] = &tag;
  }
  return ids;
}

int32_t Fixed(double v) { return static_cast<int32_t>(std::lround(v * 65536)); }
int32_t Twips(double px) { return static_cast<int32_t>(std::lround(px * 20)); }

TEST(StageContainer, HeaderAndFirstTags) {
  const auto bytes = StoredBytes();
  ASSERT_GT(bytes.size(), 21u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "CWS");
  EXPECT_EQ(bytes[3], 8);
  EXPECT_EQ(bytes[8], 0x78);
  EXPECT_EQ(bytes[9], 0x9C);
  auto inflated = swf::InflateMovie(bytes);
  ASSERT_TRUE(inflated.ok());
  const uint32_t length = uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 | uint32_t{bytes[6]} << 16 |
                          uint32_t{bytes[7]} << 24;
  EXPECT_EQ(length, inflated->size()) << "the length counts the whole inflated file";
  EXPECT_EQ(std::string(inflated->begin(), inflated->begin() + 3), "FWS");
  EXPECT_EQ((*inflated)[17], 0x00);
  EXPECT_EQ((*inflated)[18], 0x0C);
  EXPECT_EQ((*inflated)[19] | (*inflated)[20] << 8, 4);

  const auto movie = StoredMovie();
  EXPECT_EQ(movie.version, 8);
  EXPECT_EQ(movie.frame_rect, (swf::Rect{0, 11000, 0, 8000}));
  EXPECT_EQ(movie.frame_rate, 12 << 8);
  EXPECT_EQ(movie.frame_count, 4);
  ASSERT_GE(movie.tags.size(), 3u);
  ASSERT_NE(movie.tags[0].Get<swf::FileAttributes>(), nullptr);
  EXPECT_EQ(*movie.tags[0].Get<swf::FileAttributes>(), swf::FileAttributes{});
  ASSERT_NE(movie.tags[1].Get<swf::SetBackgroundColor>(), nullptr);
  EXPECT_EQ(movie.tags[1].Get<swf::SetBackgroundColor>()->color, (swf::Rgba{255, 255, 255, 255}));
  ASSERT_NE(movie.tags[2].Get<swf::SoundStreamHead>(), nullptr);
  EXPECT_EQ(movie.tags[2].Get<swf::SoundStreamHead>()->samples_per_frame, 0);
  EXPECT_EQ(Frames(movie.tags).size(), 4u);
}

TEST(StageContainer, SameSourcesGiveTheSameBytes) {
  const MovieSources sources{VELMORA_SOURCE_DIR "/stage/movie/scripts",
                             VELMORA_SOURCE_DIR "/assets/notes", VELMORA_STAGE_LINK,
                             VELMORA_SOURCE_DIR "/assets/stage"};
  auto first = BuildStageMovieFile(sources);
  auto second = BuildStageMovieFile(sources);
  ASSERT_TRUE(first.ok()) << first.error().what;
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(*first, StoredBytes()) << "the stored movie is the one its sources make";
}

TEST(StageTimelineFrames, EachFramePlacesRemovesAndRunsWhatItShould) {
  const auto movie = StoredMovie();
  const auto frames = Frames(movie.tags);
  ASSERT_EQ(frames.size(), 4u);

  struct Expect {
    int depth;
    uint16_t id;
    const char* name;
  };
  auto check = [](const FrameContent& frame, const std::vector<Expect>& want, int number) {
    std::set<int> depths;
    for (const auto& [depth, place] : frame.places) depths.insert(depth);
    std::set<int> wanted;
    for (const auto& w : want) wanted.insert(w.depth);
    EXPECT_EQ(depths, wanted) << "frame " << number;
    for (const auto& w : want) {
      auto it = frame.places.find(w.depth);
      if (it == frame.places.end()) continue;
      EXPECT_EQ(it->second->character_id, w.id) << "frame " << number << " depth " << w.depth;
      EXPECT_EQ(it->second->name.value_or(""), w.name) << "depth " << w.depth;
    }
  };
  check(frames[0],
        {{1, 5, ""},
         {6, 7, ""},
         {8, 8, ""},
         {9, 16, "load1"},
         {14, 21, ""},
         {16, 23, ""},
         {19, 24, ""}},
        1);
  EXPECT_EQ(frames[0].scripts.size(), 1u);
  check(frames[1], {}, 2);
  EXPECT_EQ(frames[1].scripts.size(), 1u);
  check(frames[2], {}, 3);
  EXPECT_TRUE(frames[2].scripts.empty());
  EXPECT_TRUE(frames[2].removed.empty());

  const StageRoles& roles = kStageRoles;
  check(frames[3],
        {{1, 25, ""},
         {5, 26, ""},
         {8, 27, ""},
         {218, 28, ""},
         {221, 29, ""},
         {roles.below_qing_depth, 28, ""},
         {roles.qing_depth, roles.qing_id, "qing"},
         {504, roles.stage_frame_id, ""}},
        4);
  EXPECT_EQ(std::set<int>(frames[3].removed.begin(), frames[3].removed.end()),
            (std::set<int>{1, 6, 9, 14, 16, 19}));
  EXPECT_TRUE(frames[3].places.at(8)->move) << "depth 8 is exchanged, not removed";
  EXPECT_EQ(frames[3].scripts.size(), 1u);
  const auto& qing = *frames[3].places.at(roles.qing_depth)->matrix;
  EXPECT_EQ(qing, (swf::Matrix{Fixed(1.3596), Fixed(1.3596), 0, 0, Twips(274.75), Twips(212.80)}));
}

TEST(StageCharacters, IdsByRole) {
  const auto movie = StoredMovie();
  const auto ids = Characters(movie);
  // The stage frame is the last character defined.
  const uint16_t last = kStageRoles.stage_frame_id;
  for (uint16_t id = 1; id <= last; ++id) EXPECT_EQ(ids.count(id), 1u) << id;
  EXPECT_EQ(ids.size(), last);
  auto is = [&](int id, auto tag_type) {
    const auto key = static_cast<uint16_t>(id);
    return ids.count(key) && ids.at(key)->Get<decltype(tag_type)>() != nullptr;
  };
  for (int id : {1, 6, 8, 10, 13, 14, 15, 17, 18, 19, 20, 24, int{kStageRoles.key_rail_id},
                 int{kStageRoles.stage_frame_id}}) {
    EXPECT_TRUE(is(id, swf::DefineShape{})) << id;
  }
  for (uint16_t id = 25; id <= 37; ++id) EXPECT_TRUE(is(id, swf::DefineShape{})) << id;
  for (int id : {2, 3, 22}) EXPECT_TRUE(is(id, swf::DefineFont2{})) << id;
  EXPECT_TRUE(is(4, swf::DefineText{}));
  EXPECT_TRUE(is(7, swf::DefineButton2{}));
  EXPECT_TRUE(is(9, swf::DefineBitsLossless{}));
  EXPECT_TRUE(is(11, swf::DefineMorphShape{}));
  EXPECT_TRUE(is(12, swf::DefineBitsLossless{}));
  EXPECT_TRUE(is(23, swf::DefineEditText{}));
  struct SpriteRole {
    uint16_t id, frames;
  };
  for (auto [id, frames] : {SpriteRole{5, 1}, {16, 100}, {21, 15}, {kStageRoles.qing_id, 1}}) {
    ASSERT_TRUE(is(id, swf::DefineSprite{})) << id;
    EXPECT_EQ(ids.at(id)->Get<swf::DefineSprite>()->frame_count, frames) << id;
  }
  for (int k = 0; k < 26; ++k) {
    const auto base = static_cast<uint16_t>(38 + 4 * k);
    EXPECT_TRUE(is(base, swf::DefineShape{}));
    EXPECT_TRUE(is(static_cast<uint16_t>(base + 1), swf::DefineShape{}));
    EXPECT_TRUE(is(static_cast<uint16_t>(base + 2), swf::DefineSound{}));
    EXPECT_TRUE(is(static_cast<uint16_t>(base + 3), swf::DefineSprite{}));
  }
  const auto* field = ids.at(23)->Get<swf::DefineEditText>();
  EXPECT_EQ(field->variable_name, "text1");
  EXPECT_EQ(field->initial_text.value_or(""), "\r");
  EXPECT_TRUE(field->read_only && field->no_select && !field->border && !field->multiline);
  EXPECT_EQ(ids.at(22)->Get<swf::DefineFont2>()->name, "宋体");
}

// The credit caption reads its six characters through the font record "宋体" (2), which
// carries exactly their glyphs in ascending code order; the second "宋体" (3) and the
// percentage field's (22) carry none, so that a player draws them with its own font.
TEST(StageCharacters, CreditCaptionFontCarriesExactlyTheCaptionsGlyphs) {
  const auto movie = StoredMovie();
  const auto ids = Characters(movie);
  ASSERT_TRUE(ids.count(2) && ids.count(3) && ids.count(4) && ids.count(22));
  const auto* font = ids.at(2)->Get<swf::DefineFont2>();
  const auto* text = ids.at(4)->Get<swf::DefineText>();
  ASSERT_NE(font, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(font->name, "宋体");
  EXPECT_TRUE(font->wide_codes);
  ASSERT_EQ(font->glyphs.size(), 6u);
  for (std::size_t i = 1; i < font->glyphs.size(); ++i) {
    EXPECT_LT(font->glyphs[i - 1].code, font->glyphs[i].code) << "glyph " << i;
  }
  for (const auto& g : font->glyphs) {
    EXPECT_GT(g.shape.records.size(), 10u) << "glyph U+" << std::hex << g.code << " has an outline";
    // On the 1024-unit em square, above and a little below the baseline.
    EXPECT_GE(g.bounds.x_min, 0);
    EXPECT_LE(g.bounds.x_max, 1024);
    EXPECT_GE(g.bounds.y_min, -1024);
    EXPECT_LE(g.bounds.y_max, 256);
  }
  for (uint16_t device : {uint16_t{3}, uint16_t{22}}) {
    const auto* f = ids.at(device)->Get<swf::DefineFont2>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name, "宋体") << device;
    EXPECT_TRUE(f->glyphs.empty()) << device;
  }

  ASSERT_EQ(text->records.size(), 1u);
  const auto& record = text->records[0];
  EXPECT_EQ(record.font_id, 2);
  EXPECT_EQ(record.height, Twips(32));
  EXPECT_EQ(record.color, (swf::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(text->matrix,
            (swf::Matrix{Fixed(0.4698), Fixed(0.4698), 0, 0, Twips(168.7), Twips(127.4)}));
  EXPECT_EQ(record.x_offset.value_or(0), 0);
  EXPECT_EQ(record.y_offset.value_or(0), 0);
  std::u16string read;
  std::set<uint32_t> used;
  for (const auto& entry : record.glyphs) {
    ASSERT_LT(entry.index, font->glyphs.size());
    read.push_back(static_cast<char16_t>(font->glyphs[entry.index].code));
    used.insert(entry.index);
    EXPECT_EQ(entry.advance, Twips(32)) << "full-width characters advance by the em";
  }
  EXPECT_EQ(read, u"维尔莫拉钢琴");
  EXPECT_EQ(used.size(), font->glyphs.size()) << "every glyph of the font is used";

  // Its rendering settings: advanced anti-aliasing, sub-pixel fitting, thickness and
  // sharpness 0.
  const swf::CsmTextSettings* settings = nullptr;
  for (const auto& tag : movie.tags) {
    if (const auto* c = tag.Get<swf::CsmTextSettings>(); c != nullptr && c->text_id == 4)
      settings = c;
  }
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->renderer, swf::CsmTextSettings::Renderer::kAdvanced);
  EXPECT_EQ(settings->grid_fit, swf::CsmTextSettings::GridFit::kSubpixel);
  EXPECT_EQ(settings->thickness, 0.0f);
  EXPECT_EQ(settings->sharpness, 0.0f);
}

TEST(StageCharacters, BarPicturesAreShownAtTheirOwnSizeWithTheirEdges) {
  struct Case {
    uint16_t picture, shape;
    uint16_t width, height;
    bool opaque_or_clear;  // the track's pixels; the fill's edges are soft
  };
  const auto movie = StoredMovie();
  const auto ids = Characters(movie);
  for (const auto& c : {Case{9, 10, 539, 25, true}, Case{12, 13, 535, 21, false}}) {
    SCOPED_TRACE("picture " + std::to_string(c.picture));
    const auto* bitmap = ids.at(c.picture)->Get<swf::DefineBitsLossless>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->version, 2);
    EXPECT_EQ(bitmap->format, 5);
    EXPECT_EQ(bitmap->width, c.width);
    EXPECT_EQ(bitmap->height, c.height);
    std::vector<uint8_t> argb(std::size_t{c.width} * c.height * 4);
    uLongf size = static_cast<uLongf>(argb.size());
    ASSERT_EQ(uncompress(argb.data(), &size, bitmap->data.data(),
                         static_cast<uLong>(bitmap->data.size())),
              Z_OK);
    ASSERT_EQ(size, argb.size());
    int soft = 0, not_premultiplied = 0;
    for (std::size_t i = 0; i < argb.size(); i += 4) {
      const uint8_t a = argb[i];
      if (a != 0 && a != 255) ++soft;
      if (argb[i + 1] > a || argb[i + 2] > a || argb[i + 3] > a) ++not_premultiplied;
    }
    EXPECT_EQ(not_premultiplied, 0) << "colours are stored premultiplied by their alpha";
    if (c.opaque_or_clear) {
      EXPECT_EQ(soft, 0);
    } else {
      EXPECT_GT(soft, 0);
    }
    auto alpha = [&](std::size_t x, std::size_t y) { return argb[(y * c.width + x) * 4]; };
    EXPECT_EQ(alpha(0, 0), 0) << "rounded ends leave the corners clear";
    EXPECT_EQ(alpha(c.width - 1u, c.height - 1u), 0);
    EXPECT_EQ(alpha(c.width / 2u, c.height / 2u), 255);

    // The shape is the picture's rectangle, centred, one bar unit to a pixel.
    const auto* shape = ids.at(c.shape)->Get<swf::DefineShape>();
    ASSERT_NE(shape, nullptr);
    const int32_t half_w = c.width * 10, half_h = c.height * 10;
    EXPECT_EQ(shape->bounds, (swf::Rect{-half_w, half_w, -half_h, half_h}));
    ASSERT_EQ(shape->shape.styles.fills.size(), 1u);
    const auto* fill = std::get_if<swf::BitmapFill>(&shape->shape.styles.fills[0]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->bitmap_id, c.picture);
    EXPECT_TRUE(fill->clipped);
    EXPECT_EQ(fill->matrix, (swf::Matrix{20 * 65536, 20 * 65536, 0, 0, -half_w, -half_h}));
  }
}

// The key objects as tabled: letter, key sprite, up artwork, depth in `qing`, up offset,
// down offset.
struct KeyCase {
  char letter;
  uint16_t sprite, up_art;
  int depth;
  int32_t ux, uy, dx, dy;
};
constexpr KeyCase kKeyCases[] = {
    {'a', 41, 38, 18, 0, 46, 1, 127},   {'b', 45, 42, 20, -1, -16, 0, 65},
    {'c', 49, 46, 22, 0, -5, 0, 76},    {'d', 53, 50, 24, 0, -13, 0, 68},
    {'e', 57, 54, 27, -1, -4, 0, 77},   {'f', 61, 58, 29, -1, -13, 0, 68},
    {'g', 65, 62, 31, -6, -18, -5, 63}, {'h', 69, 66, 33, 1, -19, 0, 62},
    {'i', 73, 70, 35, 0, -6, 0, 75},    {'j', 77, 74, 37, 0, -13, 0, 68},
    {'k', 81, 78, 39, -1, -35, 0, 46},  {'l', 85, 82, 41, -1, -30, -1, 51},
    {'m', 89, 86, 43, -1, -22, 0, 59},  {'n', 141, 138, 69, -3, -16, 0, 65},
    {'o', 137, 134, 67, 0, -20, 0, 61}, {'p', 133, 130, 65, 0, 7, 0, 88},
    {'q', 129, 126, 63, 0, 5, 0, 86},   {'r', 125, 122, 61, 0, -7, 0, 74},
    {'s', 121, 118, 59, 0, -35, 0, 46}, {'t', 117, 114, 57, 0, -32, 0, 49},
    {'u', 113, 110, 55, 0, -35, 0, 46}, {'v', 109, 106, 53, 0, -25, 0, 56},
    {'w', 105, 102, 51, 0, -13, 0, 68}, {'x', 101, 98, 49, 0, 20, 0, 101},
    {'y', 97, 94, 47, 0, -20, 0, 61},   {'z', 93, 90, 45, 0, 25, 0, 106},
};

TEST(StageKeys, KeyObjectsStandInQingWithTheirFramesAndOffsets) {
  const auto movie = StoredMovie();
  const auto ids = Characters(movie);
  const auto qing = Frames(ids.at(kStageRoles.qing_id)->Get<swf::DefineSprite>()->tags);
  ASSERT_EQ(qing.size(), 1u);
  for (const auto& key : kKeyCases) {
    SCOPED_TRACE(key.letter);
    ASSERT_EQ(qing[0].places.count(key.depth), 1u);
    const auto* place = qing[0].places.at(key.depth);
    EXPECT_EQ(place->character_id, key.sprite);
    EXPECT_EQ(place->name.value_or(""), std::string(1, key.letter));
    EXPECT_EQ(place->matrix->scale_x, Fixed(0.66522));
    EXPECT_EQ(place->matrix->scale_y, Fixed(0.62204));

    const auto* sprite = ids.at(key.sprite)->Get<swf::DefineSprite>();
    EXPECT_EQ(sprite->frame_count, 4);
    const auto frames = Frames(sprite->tags);
    ASSERT_EQ(frames.size(), 4u);
    const uint16_t down_art = static_cast<uint16_t>(key.up_art + 1);
    const uint16_t note = static_cast<uint16_t>(key.up_art + 2);
    auto shows = [&](std::size_t frame, uint16_t art, int32_t x, int32_t y) {
      ASSERT_EQ(frames[frame].places.count(1), 1u) << "frame " << frame + 1;
      const auto* p = frames[frame].places.at(1);
      EXPECT_EQ(p->character_id, art) << "frame " << frame + 1;
      EXPECT_EQ(p->matrix->translate_x, x) << "frame " << frame + 1;
      EXPECT_EQ(p->matrix->translate_y, y) << "frame " << frame + 1;
      EXPECT_EQ(p->matrix->scale_x, 65536);
    };
    shows(0, key.up_art, key.ux, key.uy);
    EXPECT_TRUE(frames[1].places.empty());
    shows(2, down_art, key.dx, key.dy);
    shows(3, key.up_art, key.ux, key.uy);
    ASSERT_EQ(frames[2].sounds.size(), 1u);
    EXPECT_EQ(frames[2].sounds[0]->sound_id, note);
    EXPECT_EQ(frames[2].sounds[0]->info, swf::SoundInfo{});
    for (int f : {0, 1, 3}) EXPECT_TRUE(frames[static_cast<std::size_t>(f)].sounds.empty());
    for (const auto& f : frames)
      EXPECT_TRUE(f.scripts.empty()) << "a key object has no stop of its own";

    // Artwork heights, centred on the offsets.
    const auto& up = ids.at(key.up_art)->Get<swf::DefineShape>()->bounds;
    const auto& down = ids.at(down_art)->Get<swf::DefineShape>()->bounds;
    EXPECT_EQ(up.y_max - up.y_min, 884);
    EXPECT_EQ(down.y_max - down.y_min, 1046);
    EXPECT_EQ(up.y_min + up.y_max, 0);
    EXPECT_EQ(down.y_min + down.y_max, 0);
    EXPECT_LE(std::abs(up.x_min + up.x_max), 2);
    EXPECT_LE(std::abs(down.x_min + down.x_max), 12);
    EXPECT_LE(std::abs((up.x_max - up.x_min) - (down.x_max - down.x_min)), 10);
  }
}

std::vector<uint8_t> CommittedNote(char letter) {
  std::ifstream file(VELMORA_SOURCE_DIR "/assets/notes/" + std::string(1, letter) + ".mp3",
                     std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(StageNotes, TwentySixSoundRecordsEachBeforeItsKeySprite) {
  const auto movie = StoredMovie();
  std::vector<uint16_t> order;
  std::set<std::vector<uint8_t>> streams;
  for (std::size_t i = 0; i < movie.tags.size(); ++i) {
    const auto* sound = movie.tags[i].Get<swf::DefineSound>();
    if (!sound) continue;
    order.push_back(sound->id);
    ASSERT_LT(i + 1, movie.tags.size());
    const auto* sprite = movie.tags[i + 1].Get<swf::DefineSprite>();
    ASSERT_NE(sprite, nullptr) << "sound " << sound->id;
    EXPECT_EQ(sprite->id, sound->id + 1);
    EXPECT_EQ(sound->format, swf::SoundFormat::kMp3);
    EXPECT_EQ(sound->rate, 1);
    EXPECT_TRUE(sound->is_16bit);
    EXPECT_FALSE(sound->stereo);
    EXPECT_EQ(sound->sample_count, 30528u);
    EXPECT_EQ(sound->seek_samples, 1633);
    ASSERT_EQ(sound->data.size(), 58u * 104u);
    for (std::size_t f = 0; f < 58; ++f) {
      const uint8_t* h = sound->data.data() + f * 104;
      EXPECT_TRUE(h[0] == 0xFF && h[1] == 0xE3 && h[2] == 0x20 && h[3] == 0xC0)
          << "sound " << sound->id << " frame " << f;
    }
    streams.insert(sound->data);
    // Which letter starts it, by the id rule: A..M, then Z..N.
    const int k = (sound->id - 40) / 4;
    const char letter = static_cast<char>(k <= 12 ? 'a' + k : 'z' - (k - 13));
    EXPECT_EQ(sound->data, CommittedNote(letter)) << letter;
  }
  std::vector<uint16_t> expected;
  for (uint16_t id = 40; id <= 140; id = static_cast<uint16_t>(id + 4)) expected.push_back(id);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(streams.size(), 26u) << "every key has its own recording";
}

TEST(StageNotes, SoundRecordsAreStoredWithTheLongHeaderAndFormatByte) {
  auto inflated = swf::InflateMovie(StoredBytes());
  ASSERT_TRUE(inflated.ok());
  std::size_t at = 21;  // after the header
  int seen = 0;
  while (at < inflated->size()) {
    const uint16_t code_and_length =
        static_cast<uint16_t>((*inflated)[at] | (*inflated)[at + 1] << 8);
    const uint16_t code = code_and_length >> 6;
    std::size_t length = code_and_length & 0x3F;
    std::size_t header = 2;
    if (length == 0x3F) {
      length = std::size_t{(*inflated)[at + 2]} | std::size_t{(*inflated)[at + 3]} << 8 |
               std::size_t{(*inflated)[at + 4]} << 16 | std::size_t{(*inflated)[at + 5]} << 24;
      header = 6;
    }
    if (code == 14) {
      ++seen;
      EXPECT_EQ(header, 6u);
      EXPECT_EQ(length, 6041u);
      EXPECT_EQ((*inflated)[at + header + 2], 0x26);
    }
    if (code == 0) break;
    at += header + length;
  }
  EXPECT_EQ(seen, 26);
}

// Players differ on whether new style arrays clear the style indices in force (one keeps
// them, and fails on an index past the new arrays). No shape may depend on either reading:
// at every edge, each index in force, whoever's reading, fits the arrays of its layer.
TEST(StageShapes, NoEdgeDependsOnStyleIndicesKeptAcrossNewArrays) {
  const swf::Movie movie = StoredMovie();
  int shapes = 0;
  for (const auto& tag : movie.tags) {
    const auto* shape = std::get_if<swf::DefineShape>(&tag.value);
    if (shape == nullptr) continue;
    ++shapes;
    std::size_t fills = shape->shape.styles.fills.size();
    std::size_t lines = shape->shape.styles.lines.size();
    uint32_t fill0 = 0, fill1 = 0, line = 0;  // kept across new arrays
    for (std::size_t i = 0; i < shape->shape.records.size(); ++i) {
      const auto& record = shape->shape.records[i];
      if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
        fill0 = change->fill_style0.value_or(fill0);
        fill1 = change->fill_style1.value_or(fill1);
        line = change->line_style.value_or(line);
        if (change->new_styles) {
          fills = change->new_styles->fills.size();
          lines = change->new_styles->lines.size();
        }
        continue;
      }
      ASSERT_TRUE(fill0 <= fills && fill1 <= fills && line <= lines)
          << "shape " << shape->id << " record " << i << ": fills " << fill0 << "/" << fill1
          << " of " << fills << ", line " << line << " of " << lines;
    }
  }
  EXPECT_GT(shapes, 0);
}

}  // namespace
}  // namespace velmora::movie
