#include "stage/movie/stage_movie.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "stage/movie/box_shape.h"
#include "stage/movie/credit_art.h"
#include "stage/movie/key_art.h"
#include "stage/movie/key_table.h"
#include "stage/movie/layout.h"
#include "stage/movie/loading_progress.h"
#include "stage/movie/scripts.h"
#include "stage/movie/stage_art.h"

namespace velmora::movie {
namespace {

using swf::Tag;

constexpr uint16_t kBarFrames = 100;
constexpr uint16_t kAnimationFrames = 15;

swf::PlaceObject2 Place(uint16_t depth, uint16_t id, const Placement& p = {}) {
  swf::PlaceObject2 place;
  place.depth = depth;
  place.character_id = id;
  place.matrix = ToMatrix(p);
  return place;
}

swf::PlaceObject2 Named(swf::PlaceObject2 place, std::string name) {
  place.name = std::move(name);
  return place;
}

// The same depth, now showing another character (its matrix given anew).
swf::PlaceObject2 Exchange(uint16_t depth, uint16_t id, const swf::Matrix& matrix) {
  swf::PlaceObject2 place;
  place.move = true;
  place.depth = depth;
  place.character_id = id;
  place.matrix = matrix;
  return place;
}

swf::Matrix At(int32_t x, int32_t y) { return {swf::kFixed16One, swf::kFixed16One, 0, 0, x, y}; }

swf::PlaceObject2 PlaceAt(uint16_t depth, uint16_t id, const swf::Matrix& matrix) {
  swf::PlaceObject2 place;
  place.depth = depth;
  place.character_id = id;
  place.matrix = matrix;
  return place;
}

// The first row of an artwork id: the one its drawing is made for.
constexpr const ArtworkPlace& ArtworkRow(uint16_t id) {
  return *std::find_if(kStageArtwork.begin(), kStageArtwork.end(),
                       [id](const ArtworkPlace& place) { return place.id == id; });
}
static_assert(ArtworkRow(kStageRoles.key_rail_id).id == kStageRoles.key_rail_id);
static_assert(ArtworkRow(kStageRoles.stage_frame_id).id == kStageRoles.stage_frame_id);

swf::Result<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return swf::Error{"cannot read " + path};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// ---- loading screen -------------------------------------------------------------

swf::DefineSprite CreditSprite() {
  return {5, 1, {Place(1, 1), Place(2, 4), swf::ShowFrame{}, swf::EndTag{}}};
}

swf::DefineButton2 LinkButton(std::vector<swf::Action> on_release) {
  swf::DefineButton2 button;
  button.id = 7;
  swf::ButtonRecord hit;
  hit.state_hit_test = true;
  hit.character_id = 6;
  hit.depth = 1;
  button.records.push_back(hit);
  button.actions.push_back({swf::ButtonConditions::kOverDownToOverUp, std::move(on_release)});
  return button;
}

// The mask's morph: one pixel wide at the start, the whole fill at the end.
swf::DefineMorphShape BarMask() {
  auto rect = [](int32_t x0, int32_t x1, int32_t y0, int32_t y1, bool styled) {
    std::vector<swf::ShapeRecord> edges;
    swf::StyleChange change;
    change.move_to = swf::Point{x0, y0};
    if (styled) {
      change.fill_style0 = 0;
      change.fill_style1 = 1;
      change.line_style = 0;
    }
    edges.emplace_back(change);
    edges.emplace_back(swf::StraightEdge{x1 - x0, 0});
    edges.emplace_back(swf::StraightEdge{0, y1 - y0});
    edges.emplace_back(swf::StraightEdge{x0 - x1, 0});
    edges.emplace_back(swf::StraightEdge{0, y0 - y1});
    return edges;
  };
  swf::DefineMorphShape morph;
  morph.id = 11;
  morph.start_bounds = {-5256, -5236, -216, 184};
  morph.end_bounds = {-5235, 5244, -215, 185};
  morph.fills.push_back(swf::MorphSolidFill{{0, 0, 0, 255}, {0, 0, 0, 255}});
  morph.start_edges = rect(-5256, -5236, -216, 184, true);
  morph.end_edges = rect(-5235, 5244, -215, 185, false);
  return morph;
}

swf::DefineSprite BarSprite(std::vector<swf::Action> stop) {
  swf::DefineSprite bar{16, kBarFrames, {}};
  auto& t = bar.tags;
  swf::PlaceObject2 mask = Place(2, 11);
  mask.ratio = 0;
  mask.clip_depth = 3;
  t.insert(t.end(),
           {Place(1, 10), mask, Place(3, 13), swf::DoAction{std::move(stop)}, swf::ShowFrame{}});
  for (int n = 2; n <= 98; ++n) {
    swf::PlaceObject2 step;
    step.move = true;
    step.depth = 2;
    step.ratio = static_cast<uint16_t>(((n - 1) * 65536 + 49) / 98);
    t.insert(t.end(), {step, swf::ShowFrame{}});
  }
  for (uint16_t full : {uint16_t{14}, uint16_t{15}}) {
    swf::PlaceObject2 whole = Place(2, full);
    whole.clip_depth = 3;
    t.insert(t.end(), {swf::RemoveObject2{2}, whole, swf::ShowFrame{}});
  }
  t.emplace_back(swf::EndTag{});
  return bar;
}

swf::DefineSprite AnimationSprite() {
  swf::DefineSprite sprite{21, kAnimationFrames, {}};
  const swf::Matrix identity;
  for (int frame = 1; frame <= kAnimationFrames; ++frame) {
    if (frame == 1) sprite.tags.emplace_back(Place(1, 17));
    if (frame == 4) sprite.tags.emplace_back(Exchange(1, 18, identity));
    if (frame == 7) sprite.tags.emplace_back(Exchange(1, 19, identity));
    if (frame == 10) sprite.tags.emplace_back(Exchange(1, 20, identity));
    sprite.tags.emplace_back(swf::ShowFrame{});
  }
  sprite.tags.emplace_back(swf::EndTag{});
  return sprite;
}

swf::DefineEditText PercentField() {
  swf::DefineEditText field;
  field.id = 23;
  field.bounds = {0, 52 * swf::kTwipsPerPixel, 0, 16 * swf::kTwipsPerPixel};
  field.read_only = true;
  field.no_select = true;
  field.font_id = 22;
  field.font_height = 12 * swf::kTwipsPerPixel;
  field.color = swf::Rgba{0, 0, 0, 255};
  field.layout = swf::EditTextLayout{};
  field.variable_name = "text1";
  field.initial_text = "\r";
  return field;
}

// ---- key objects ----------------------------------------------------------------

swf::DefineSprite KeySprite(const KeyRow& key) {
  const char l = key.letter;
  swf::StartSound note;
  note.sound_id = NoteId(l);
  return {KeySpriteId(l),
          4,
          {
              PlaceAt(1, UpArtworkId(l), At(key.up.x, key.up.y)),
              swf::ShowFrame{},
              swf::ShowFrame{},
              Exchange(1, DownArtworkId(l), At(key.down.x, key.down.y)),
              note,
              swf::ShowFrame{},
              Exchange(1, UpArtworkId(l), At(key.up.x, key.up.y)),
              swf::ShowFrame{},
              swf::EndTag{},
          }};
}

}  // namespace

swf::Result<swf::Movie> BuildStageMovie(const MovieSources& src) {
  for (char c : src.link_url) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      return swf::Error{"the link address may not hold quotes, backslashes or control characters"};
    }
  }
  auto script = [&](const char* name) {
    return LoadScript(src.scripts_dir + "/" + name, src.link_url);
  };
  auto measure = script("measure.avm");
  auto decide = script("decide.avm");
  auto startup = script("startup.avm");
  auto bar_stop = script("bar.avm");
  auto link = script("link.avm");
  for (const auto* s : {&measure, &decide, &startup, &bar_stop, &link}) {
    if (!s->ok()) return s->error();
  }

  swf::Movie movie;
  movie.version = 8;
  movie.compressed = true;
  movie.frame_rect = {0, kStageWidth, 0, kStageHeight};
  movie.frame_rate = 12 << 8;
  movie.frame_count = kFrameCount;
  auto& t = movie.tags;

  swf::SoundStreamHead no_stream;
  no_stream.playback_rate = 1;
  no_stream.playback_16bit = true;
  no_stream.stream_rate = 1;
  no_stream.stream_16bit = true;
  t.insert(t.end(),
           {swf::FileAttributes{}, swf::SetBackgroundColor{{255, 255, 255, 255}}, no_stream});

  // Frame 1: the loading screen.
  auto overlay = StageDrawing(24, src.art_dir + "/loading/overlay.svg");
  if (!overlay.ok()) return overlay.error();
  auto credit = MakeCreditArt(src.art_dir + "/loading");
  if (!credit.ok()) return credit.error();
  swf::DefineSprite bar = BarSprite(std::move(*bar_stop));
  std::vector<swf::DefineShape> looks;
  for (int look = 0; look < 4; ++look) {
    const Placement& at = kAnimationPlacement;
    auto shape = LoadingLook(look, src.art_dir, at.a, at.tx, at.ty);
    if (!shape.ok()) return shape.error();
    looks.push_back(std::move(*shape));
  }
  const Box mask_end{-261.75, 262.2, -10.75, 9.25};
  t.insert(t.end(), {
                        std::move(credit->drawing),
                        std::move(credit->caption_font),
                        std::move(credit->device_font),
                        std::move(credit->caption),
                        credit->caption_settings,
                        CreditSprite(),
                        BoxShape(6, {0, 48, 0, 14}, {0, 0, 0, 255}),
                        LinkButton(std::move(*link)),
                        std::move(credit->foot),
                        BarTrackPicture(),
                        BarTrack(),
                        BarMask(),
                        BarFillPicture(),
                        BarFill(),
                        BoxShape(14, mask_end, {0, 0, 0, 255}),
                        BoxShape(15, mask_end, {0, 0, 0, 255}),
                        bar,
                        looks[0],
                        looks[1],
                        looks[2],
                        looks[3],
                        AnimationSprite(),
                        DeviceFont(22),
                        PercentField(),
                        std::move(*overlay),
                        Place(kCreditDepth, 5),
                        Place(kLinkDepth, 7, kLinkPlacement),
                        Place(kFootDepth, 8),
                        Named(Place(kBarDepth, 16, kBarPlacement), "load1"),
                        Place(kAnimationDepth, 21, kAnimationPlacement),
                        Place(kPercentDepth, 23, kPercentPlacement),
                        Place(kOverlayDepth, 24),
                        swf::DoAction{std::move(*measure)},
                        swf::ShowFrame{},
                    });
  // Frames 2 and 3.
  t.insert(t.end(), {swf::DoAction{std::move(*decide)}, swf::ShowFrame{}, swf::ShowFrame{}});

  // Frame 4: the playable stage. Drawings first (each id once), then the keys.
  auto drawing_of = [&src](const ArtworkPlace& place) {
    return StageDrawing(place.id, src.art_dir + "/" + std::string(place.file));
  };
  const auto is_late = [](const ArtworkPlace& place) {
    return place.id == kStageRoles.key_rail_id || place.id == kStageRoles.stage_frame_id;
  };
  std::vector<uint16_t> drawn;
  for (const auto& place : kStageArtwork) {
    if (is_late(place)) continue;  // the rail after the keys, the frame after the group
    if (std::find(drawn.begin(), drawn.end(), place.id) != drawn.end()) continue;
    drawn.push_back(place.id);
    auto drawing = drawing_of(place);
    if (!drawing.ok()) return drawing.error();
    t.emplace_back(std::move(*drawing));
  }
  std::array<const KeyRow*, 26> in_file{};
  for (const auto& key : kKeys) in_file[static_cast<std::size_t>(FileIndex(key.letter))] = &key;
  for (const KeyRow* key : in_file) {
    const char letter = static_cast<char>(key->letter - 'A' + 'a');
    auto note = ReadFile(src.notes_dir + "/" + std::string(1, letter) + ".mp3");
    if (!note.ok()) return note.error();
    swf::DefineSound sound;
    sound.id = NoteId(key->letter);
    sound.format = swf::SoundFormat::kMp3;
    sound.rate = 1;
    sound.is_16bit = true;
    sound.stereo = false;
    sound.sample_count = kNoteSamples;
    sound.seek_samples = kNoteSeek;
    sound.data = std::move(*note);
    t.insert(t.end(), {UpArtwork(*key), DownArtwork(*key), std::move(sound), KeySprite(*key)});
  }

  swf::DefineSprite qing{kStageRoles.qing_id, 1, {}};
  for (const auto& place : kStageArtwork) {
    if (place.parent == Parent::kQing && !is_late(place)) {
      qing.tags.emplace_back(Place(place.depth, place.id, place.placement));
    }
  }
  for (const auto& key : kKeys) {
    swf::PlaceObject2 p = PlaceAt(key.depth, KeySpriteId(key.letter), KeyMatrix(key));
    p.name = std::string(1, static_cast<char>(key.letter - 'A' + 'a'));
    qing.tags.emplace_back(p);
  }
  const ArtworkPlace& rail = ArtworkRow(kStageRoles.key_rail_id);
  auto rail_drawing = drawing_of(rail);
  if (!rail_drawing.ok()) return rail_drawing.error();
  t.emplace_back(std::move(*rail_drawing));
  qing.tags.emplace_back(Place(rail.depth, rail.id, rail.placement));
  qing.tags.insert(qing.tags.end(), {swf::ShowFrame{}, swf::EndTag{}});
  t.emplace_back(std::move(qing));
  auto frame_drawing = drawing_of(ArtworkRow(kStageRoles.stage_frame_id));
  if (!frame_drawing.ok()) return frame_drawing.error();
  t.emplace_back(std::move(*frame_drawing));

  for (uint16_t depth :
       {kCreditDepth, kLinkDepth, kBarDepth, kAnimationDepth, kPercentDepth, kOverlayDepth}) {
    t.emplace_back(swf::RemoveObject2{depth});
  }
  for (const auto& place : kStageArtwork) {
    if (place.parent != Parent::kStage) continue;
    if (place.depth == kFootDepth) {
      t.emplace_back(Exchange(kFootDepth, place.id, ToMatrix(place.placement)));
    } else {
      t.emplace_back(Place(place.depth, place.id, place.placement));
    }
    if (place.depth == kStageRoles.below_qing_depth) {
      t.emplace_back(
          Named(PlaceAt(kStageRoles.qing_depth, kStageRoles.qing_id, QingMatrix()), "qing"));
    }
  }
  t.insert(t.end(), {swf::DoAction{std::move(*startup)}, swf::ShowFrame{}, swf::EndTag{}});
  return movie;
}

swf::Result<std::vector<uint8_t>> BuildStageMovieFile(const MovieSources& sources) {
  auto movie = BuildStageMovie(sources);
  if (!movie.ok()) return movie.error();
  // Written plain, then compressed here at zlib's default level, so the stream starts
  // 78 9C as a stored stage movie's does.
  movie->compressed = false;
  auto plain = swf::WriteMovie(*movie);
  if (!plain.ok()) return plain.error();
  constexpr std::size_t kHeader = 8;
  std::vector<uint8_t> file(plain->begin(), plain->begin() + kHeader);
  file[0] = 'C';
  uLongf size = compressBound(static_cast<uLong>(plain->size() - kHeader));
  file.resize(kHeader + size);
  if (compress2(file.data() + kHeader, &size, plain->data() + kHeader,
                static_cast<uLong>(plain->size() - kHeader), Z_DEFAULT_COMPRESSION) != Z_OK) {
    return swf::Error{"zlib could not compress the movie"};
  }
  file.resize(kHeader + size);
  return file;
}

}  // namespace velmora::movie
