// Frame render times for a stage-like scene at the window's size: a room of a few
// hundred gradient shapes, 26 keys with up and down artwork, a rail over the keys and a
// frame with a hole on top. Prints the median and 90th percentile of a full frame and of
// the frame after one key changes. Each list comes with what changed, as the player's
// picture comparison hands it over (the comparison itself is the player's, and
// stage_render_bench counts it).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "stage/render/frame_renderer.h"
#include "tests/bench/stage_scene.h"

namespace {

using namespace velmora;
using namespace velmora::bench;
using render::DrawItem;
using render::DrawList;

const swf::Matrix kIdentity{};

}  // namespace

int main() {
  render::CharacterLibrary library;
  uint16_t next_id = 1;
  DrawList room;
  for (const PlacedBlob& blob : RoomBlobs(next_id)) {
    room.push_back(DrawItem::Draw(*library.Define(blob.shape), blob.at));
    next_id = static_cast<uint16_t>(blob.shape.id + 1);
  }
  const auto* key_up = library.Define(Key(next_id++, false));
  const auto* key_down = library.Define(Key(next_id++, true));
  const double key_x0 = 60;
  // The rail over the keys and a frame with a hole (black sheet, stage-sized hole).
  std::vector<swf::ShapeRecord> rail_records;
  AddRect(rail_records, 0, 0, 500, 40, 0, 1, 1);
  swf::DefineShape rail = Blob(next_id++, 500, 40, false, 90);
  rail.shape.records = rail_records;
  const auto* rail_c = library.Define(rail);
  std::vector<swf::ShapeRecord> frame_records;
  AddRect(frame_records, -300, -150, 900, 600, 0, 1, 0);
  AddRect(frame_records, 0, 0, 549, 400.65, 1, 0, 1);
  swf::DefineShape frame;
  frame.version = 3;
  frame.id = next_id++;
  frame.shape.styles.fills = {swf::SolidFill{{0, 0, 0, 255}}};
  frame.shape.styles.lines = {swf::LineStyle{20, {0, 0, 0, 255}}};
  frame.shape.records = frame_records;
  const auto* frame_c = library.Define(frame);

  auto scene = [&](int pressed) {
    DrawList list = room;
    for (int k = 0; k < 26; ++k) {
      list.push_back(DrawItem::Draw(k == pressed ? *key_down : *key_up, At(key_x0 + 17 * k, 250)));
    }
    list.push_back(DrawItem::Draw(*rail_c, At(25, 283)));
    list.push_back(DrawItem::Draw(*frame_c, kIdentity));
    return list;
  };

  const swf::Rect stage{0, Px(550), 0, Px(400)};
  render::FrameRenderer renderer(stage, 746, 543);
  const swf::Rgba white{255, 255, 255, 255};
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

  // What differs between the keys at rest and key k pressed; nothing; everything.
  auto key_changed = [&](int k) {
    const std::size_t at = room.size() + static_cast<std::size_t>(k);
    return render::ItemChanges{false, {{at, at + 1, at, at + 1}}};
  };
  const render::ItemChanges none{false, {}};
  const render::ItemChanges all{};
  std::vector<double> full, first_change, keep, change, idle;
  const DrawList rest = scene(-1);
  std::vector<DrawList> pressed;
  for (int k = 0; k < 26; ++k) pressed.push_back(scene(k));
  for (int i = 0; i < 60; ++i) {
    renderer.Invalidate();
    auto t0 = Clock::now();
    renderer.Render(rest, all, white);
    full.push_back(ms(Clock::now() - t0));
    // The first change after a full frame: the room is not kept yet.
    t0 = Clock::now();
    renderer.Render(pressed[static_cast<std::size_t>(i % 26)], key_changed(i % 26), white);
    first_change.push_back(ms(Clock::now() - t0));
    renderer.Render(rest, key_changed(i % 26), white);
    // The next frame without changes keeps the room in the base image.
    t0 = Clock::now();
    renderer.Render(rest, none, white);
    keep.push_back(ms(Clock::now() - t0));
  }
  // Keys pressed and released one after another, with a frame period without changes
  // between them, as the frame clock gives at 12 frames per second.
  for (int i = 0; i < 520; ++i) {
    const int k = (i / 2) % 26;
    const DrawList& list = i % 2 == 0 ? pressed[static_cast<std::size_t>(k)] : rest;
    const auto t0 = Clock::now();
    renderer.Render(list, key_changed(k), white);
    change.push_back(ms(Clock::now() - t0));
    renderer.Render(list, none, white);
  }
  for (int i = 0; i < 200; ++i) {
    const auto t0 = Clock::now();
    renderer.Render(rest, none, white);
    idle.push_back(ms(Clock::now() - t0));
  }
  std::printf("scene: %zu draw items (%d gradient shapes), 746 x 543\n", rest.size(), 301 + 26 + 1);
  std::printf("full frame:        median %.3f ms, p90 %.3f ms\n", Median(full), P90(full));
  std::printf("first change (room not kept yet): median %.3f ms, p90 %.3f ms\n",
              Median(first_change), P90(first_change));
  std::printf("idle frame that keeps the room:    median %.3f ms, p90 %.3f ms\n", Median(keep),
              P90(keep));
  std::printf("after key change:  median %.3f ms, p90 %.3f ms (base holds %zu items)\n",
              Median(change), P90(change), renderer.base_items());
  std::printf("unchanged frame:   median %.3f ms, p90 %.3f ms\n", Median(idle), P90(idle));
  return 0;
}
