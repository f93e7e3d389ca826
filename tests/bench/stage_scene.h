// The pieces of a stage-like scene that the render benchmarks share: gradient blobs for a
// room, keys with up and down artwork, and the figures they print.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "stage/swf/tags.h"

namespace velmora::bench {

inline int32_t Px(double p) { return static_cast<int32_t>(p * 20); }

inline swf::Matrix At(double x, double y, double sx = 1, double sy = 1) {
  swf::Matrix m;
  m.scale_x = static_cast<int32_t>(sx * 65536);
  m.scale_y = static_cast<int32_t>(sy * 65536);
  m.translate_x = Px(x);
  m.translate_y = Px(y);
  return m;
}

inline void AddRect(std::vector<swf::ShapeRecord>& r, double x0, double y0, double x1, double y1,
                    uint32_t fill0, uint32_t fill1, uint32_t line) {
  swf::StyleChange move;
  move.move_to = swf::Point{Px(x0), Px(y0)};
  move.fill_style0 = fill0;
  move.fill_style1 = fill1;
  move.line_style = line;
  r.push_back(move);
  r.push_back(swf::StraightEdge{Px(x1 - x0), 0});
  r.push_back(swf::StraightEdge{0, Px(y1 - y0)});
  r.push_back(swf::StraightEdge{-Px(x1 - x0), 0});
  r.push_back(swf::StraightEdge{0, -Px(y1 - y0)});
}

// A rounded four-curve outline with a gradient and a thin outline.
inline swf::DefineShape Blob(uint16_t id, double w, double h, bool radial, uint8_t shade) {
  swf::GradientFill g;
  g.kind = radial ? swf::GradientFill::Kind::kRadial : swf::GradientFill::Kind::kLinear;
  g.matrix = At(w / 2, h / 2, w * 20 / 32768.0, h * 20 / 32768.0);
  g.gradient.stops = {{0, {shade, 120, 40, 255}},
                      {128, {255, static_cast<uint8_t>(255 - shade), 90, 255}},
                      {255, {40, 20, shade, 255}}};
  swf::DefineShape s;
  s.version = 3;
  s.id = id;
  s.bounds = swf::Rect{-20, Px(w) + 20, -20, Px(h) + 20};
  s.shape.styles.fills = {g};
  s.shape.styles.lines = {swf::LineStyle{18, {50, 50, 0, 255}}};
  swf::StyleChange move;
  move.move_to = swf::Point{Px(w / 2), 0};
  move.fill_style1 = 1;
  move.line_style = 1;
  s.shape.records.push_back(move);
  s.shape.records.push_back(swf::CurvedEdge{Px(w / 2), 0, 0, Px(h / 2)});
  s.shape.records.push_back(swf::CurvedEdge{0, Px(h / 2), -Px(w / 2), 0});
  s.shape.records.push_back(swf::CurvedEdge{-Px(w / 2), 0, 0, -Px(h / 2)});
  s.shape.records.push_back(swf::CurvedEdge{0, -Px(h / 2), Px(w / 2), 0});
  return s;
}

// The room: a backdrop and 300 overlapping gradient blobs of many sizes, each with its
// place, numbered from `first_id` on; the same scene in every render benchmark.
struct PlacedBlob {
  swf::DefineShape shape;
  swf::Matrix at;
};
inline std::vector<PlacedBlob> RoomBlobs(uint16_t first_id) {
  std::vector<PlacedBlob> room;
  uint16_t id = first_id;
  room.push_back({Blob(id++, 900, 700, false, 180), At(-175, -150)});
  unsigned seed = 12345;
  auto rnd = [&](double lo, double hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * ((seed >> 16) & 0x7FFF) / 32767.0;
  };
  for (int i = 0; i < 300; ++i) {
    const double w = rnd(8, 120), h = rnd(8, 120);
    swf::DefineShape blob = Blob(id++, w, h, i % 2 == 0, static_cast<uint8_t>(rnd(0, 255)));
    room.push_back({std::move(blob), At(rnd(-20, 560), rnd(-20, 400))});
  }
  return room;
}

inline swf::DefineShape Key(uint16_t id, bool down) {
  swf::GradientFill g;
  g.matrix.scale_x = 0;
  g.matrix.scale_y = 0;
  g.matrix.rotate_skew1 = -static_cast<int32_t>(40 * 20 / 32768.0 * 65536);
  g.matrix.rotate_skew0 = static_cast<int32_t>(20 * 20 / 32768.0 * 65536);
  g.matrix.translate_x = Px(10);
  g.matrix.translate_y = Px(20);
  g.gradient.stops = {{0, {204, 204, 204, 255}},
                      {54, {255, 255, 255, 255}},
                      {134, {204, 204, 204, 255}},
                      {255, {255, 255, 255, 255}}};
  swf::DefineShape s;
  s.version = 3;
  s.id = id;
  s.bounds = swf::Rect{-20, Px(18) + 20, -20, Px(down ? 44 : 37) + 20};
  s.shape.styles.fills = {g};
  s.shape.styles.lines = {swf::LineStyle{18, {51, 51, 0, 255}}};
  AddRect(s.shape.records, 0, 0, 18, down ? 44 : 37, 0, 1, 1);
  return s;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
inline double P90(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 9 / 10];
}

}  // namespace velmora::bench
