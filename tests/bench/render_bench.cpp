// Frame render times for a stage-like scene at the window's size: a room of a few
// hundred gradient shapes, 26 keys with up and down artwork, a rail over the keys and a
// frame with a hole on top. Prints the median and 90th percentile of a full frame and of
// the frame after one key changes.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "stage/player/render/frame_renderer.h"

namespace {

using namespace velmora;
using player::render::DrawItem;
using player::render::DrawList;

int32_t px(double p) { return static_cast<int32_t>(p * 20); }

const swf::Matrix kIdentity{};

swf::Matrix at(double x, double y, double sx = 1, double sy = 1) {
  swf::Matrix m;
  m.scale_x = static_cast<int32_t>(sx * 65536);
  m.scale_y = static_cast<int32_t>(sy * 65536);
  m.translate_x = px(x);
  m.translate_y = px(y);
  return m;
}

void add_rect(std::vector<swf::ShapeRecord>& r, double x0, double y0, double x1, double y1,
              uint32_t fill0, uint32_t fill1, uint32_t line) {
  swf::StyleChange move;
  move.move_to = swf::Point{px(x0), px(y0)};
  move.fill_style0 = fill0;
  move.fill_style1 = fill1;
  move.line_style = line;
  r.push_back(move);
  r.push_back(swf::StraightEdge{px(x1 - x0), 0});
  r.push_back(swf::StraightEdge{0, px(y1 - y0)});
  r.push_back(swf::StraightEdge{-px(x1 - x0), 0});
  r.push_back(swf::StraightEdge{0, -px(y1 - y0)});
}

// A blob: a rounded four-curve outline with a gradient and a thin outline.
swf::DefineShape blob(uint16_t id, double w, double h, bool radial, uint8_t shade) {
  swf::GradientFill g;
  g.kind = radial ? swf::GradientFill::Kind::Radial : swf::GradientFill::Kind::Linear;
  g.matrix = at(w / 2, h / 2, w * 20 / 32768.0, h * 20 / 32768.0);
  g.gradient.stops = {{0, {shade, 120, 40, 255}},
                      {128, {255, static_cast<uint8_t>(255 - shade), 90, 255}},
                      {255, {40, 20, shade, 255}}};
  swf::DefineShape s;
  s.version = 3;
  s.id = id;
  s.shape.styles.fills = {g};
  s.shape.styles.lines = {swf::LineStyle{18, {50, 50, 0, 255}}};
  swf::StyleChange move;
  move.move_to = swf::Point{px(w / 2), 0};
  move.fill_style1 = 1;
  move.line_style = 1;
  s.shape.records.push_back(move);
  s.shape.records.push_back(swf::CurvedEdge{px(w / 2), 0, 0, px(h / 2)});
  s.shape.records.push_back(swf::CurvedEdge{0, px(h / 2), -px(w / 2), 0});
  s.shape.records.push_back(swf::CurvedEdge{-px(w / 2), 0, 0, -px(h / 2)});
  s.shape.records.push_back(swf::CurvedEdge{0, -px(h / 2), px(w / 2), 0});
  return s;
}

swf::DefineShape key(uint16_t id, bool down) {
  swf::GradientFill g;
  g.matrix = at(10, 20, 0, 40 * 20 / 32768.0);
  g.matrix.rotate_skew0 = 0;
  g.matrix.scale_x = 0;
  g.matrix.rotate_skew1 = -static_cast<int32_t>(40 * 20 / 32768.0 * 65536);
  g.matrix.rotate_skew0 = static_cast<int32_t>(20 * 20 / 32768.0 * 65536);
  g.gradient.stops = {{0, {204, 204, 204, 255}}, {54, {255, 255, 255, 255}},
                      {134, {204, 204, 204, 255}}, {255, {255, 255, 255, 255}}};
  swf::DefineShape s;
  s.version = 3;
  s.id = id;
  s.shape.styles.fills = {g};
  s.shape.styles.lines = {swf::LineStyle{18, {51, 51, 0, 255}}};
  add_rect(s.shape.records, 0, 0, 18, down ? 44 : 37, 0, 1, 1);
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double p90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 9 / 10];
}

}  // namespace

int main() {
  player::render::CharacterLibrary library;
  uint16_t next_id = 1;
  DrawList room;
  // Room: a backdrop and 300 overlapping gradient blobs of many sizes.
  {
    swf::DefineShape wall = blob(next_id++, 900, 700, false, 180);
    room.push_back(DrawItem::draw(*library.define(wall), at(-175, -150)));
  }
  unsigned seed = 12345;
  auto rnd = [&](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 16) & 0x7FFF) / 32767.0;
  };
  for (int i = 0; i < 300; ++i) {
    const double w = rnd(8, 120), h = rnd(8, 120);
    const auto* c = library.define(blob(next_id++, w, h, i % 2 == 0, static_cast<uint8_t>(rnd(0, 255))));
    room.push_back(DrawItem::draw(*c, at(rnd(-20, 560), rnd(-20, 400))));
  }
  const auto* key_up = library.define(key(next_id++, false));
  const auto* key_down = library.define(key(next_id++, true));
  const double key_x0 = 60;
  // The rail over the keys and a frame with a hole (black sheet, stage-sized hole).
  std::vector<swf::ShapeRecord> rail_records;
  add_rect(rail_records, 0, 0, 500, 40, 0, 1, 1);
  swf::DefineShape rail = blob(next_id++, 500, 40, false, 90);
  rail.shape.records = rail_records;
  const auto* rail_c = library.define(rail);
  std::vector<swf::ShapeRecord> frame_records;
  add_rect(frame_records, -300, -150, 900, 600, 0, 1, 0);
  add_rect(frame_records, 0, 0, 549, 400.65, 1, 0, 1);
  swf::DefineShape frame;
  frame.version = 3;
  frame.id = next_id++;
  frame.shape.styles.fills = {swf::SolidFill{{0, 0, 0, 255}}};
  frame.shape.styles.lines = {swf::LineStyle{20, {0, 0, 0, 255}}};
  frame.shape.records = frame_records;
  const auto* frame_c = library.define(frame);

  auto scene = [&](int pressed) {
    DrawList list = room;
    for (int k = 0; k < 26; ++k) {
      list.push_back(DrawItem::draw(k == pressed ? *key_down : *key_up, at(key_x0 + 17 * k, 250)));
    }
    list.push_back(DrawItem::draw(*rail_c, at(25, 283)));
    list.push_back(DrawItem::draw(*frame_c, kIdentity));
    return list;
  };

  const swf::Rect stage{0, px(550), 0, px(400)};
  player::render::FrameRenderer renderer(stage, 746, 543);
  const swf::Rgba white{255, 255, 255, 255};
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };

  std::vector<double> full, first_change, keep, change, idle;
  const DrawList rest = scene(-1);
  std::vector<DrawList> pressed;
  for (int k = 0; k < 26; ++k) pressed.push_back(scene(k));
  for (int i = 0; i < 60; ++i) {
    renderer.invalidate();
    auto t0 = clock::now();
    renderer.render(rest, white);
    full.push_back(ms(clock::now() - t0));
    // The first change after a full frame: the room is not kept yet.
    t0 = clock::now();
    renderer.render(pressed[static_cast<std::size_t>(i % 26)], white);
    first_change.push_back(ms(clock::now() - t0));
    renderer.render(rest, white);
    // The next frame without changes keeps the room in the base image.
    t0 = clock::now();
    renderer.render(rest, white);
    keep.push_back(ms(clock::now() - t0));
  }
  // Keys pressed and released one after another, with a frame period without changes
  // between them, as the frame clock gives at 12 frames per second.
  for (int i = 0; i < 520; ++i) {
    const int k = (i / 2) % 26;
    const DrawList& list = i % 2 == 0 ? pressed[static_cast<std::size_t>(k)] : rest;
    const auto t0 = clock::now();
    renderer.render(list, white);
    change.push_back(ms(clock::now() - t0));
    renderer.render(list, white);
  }
  for (int i = 0; i < 200; ++i) {
    const auto t0 = clock::now();
    renderer.render(rest, white);
    idle.push_back(ms(clock::now() - t0));
  }
  std::printf("scene: %zu draw items (%d gradient shapes), 746 x 543\n", rest.size(), 301 + 26 + 1);
  std::printf("full frame:        median %.3f ms, p90 %.3f ms\n", median(full), p90(full));
  std::printf("first change (room not kept yet): median %.3f ms, p90 %.3f ms\n",
              median(first_change), p90(first_change));
  std::printf("idle frame that keeps the room:    median %.3f ms, p90 %.3f ms\n", median(keep),
              p90(keep));
  std::printf("after key change:  median %.3f ms, p90 %.3f ms (base holds %zu items)\n",
              median(change), p90(change), renderer.base_items());
  std::printf("unchanged frame:   median %.3f ms, p90 %.3f ms\n", median(idle), p90(idle));
  return 0;
}
