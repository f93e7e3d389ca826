#include "stage/movie/key_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::movie {
namespace {

using swf::GradientFill;
using swf::GradientStop;
using swf::Rgba;

constexpr int32_t kTwips = swf::kTwipsPerPixel;
constexpr Rgba kOutline{0x33, 0x33, 0x00, 255};
// The pressed key keeps its top edge and reaches this much further down (key twips).
constexpr int32_t kPressDrop = 162;

int32_t Fixed(double v) { return static_cast<int32_t>(std::lround(v * swf::kFixed16One)); }
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }
double Scale(int32_t fixed) { return fixed / static_cast<double>(swf::kFixed16One); }

Rgba Grey(uint8_t v) { return Rgba{v, v, v, 255}; }

struct Stop {
  uint8_t ratio;
  Rgba color;
};

// A linear gradient whose ratio 0 lies at `from` and 255 at `to` along one axis; `across`
// is the extent on the other axis (it only keeps the matrix invertible).
swf::FillStyle Ramp(bool vertical, int32_t from, int32_t to, int32_t centre_other, int32_t across,
                    const std::vector<Stop>& stops) {
  GradientFill fill;
  fill.kind = GradientFill::Kind::kLinear;
  // The gradient square spans 32768 units: a 16.16 factor of 2 per twip covers it.
  const int32_t along = 2 * (to - from);
  const int32_t other = 2 * std::max(across, 1);
  if (vertical) {
    fill.matrix = {0, 0, along, other, centre_other, (from + to) / 2};
  } else {
    fill.matrix = {along, other, 0, 0, (from + to) / 2, centre_other};
  }
  for (const auto& s : stops) fill.gradient.stops.push_back(GradientStop{s.ratio, s.color});
  return fill;
}

struct Face {
  std::vector<swf::Point> points;
  swf::FillStyle fill;
};

// Faces of one artwork in its own twips, built from the stage coordinates of the table.
struct FaceRows {
  int32_t back, front_top, bottom, side_bottom;
};

std::vector<Stop> FrontStops(const KeyRow& key, bool pressed) {
  if (key.shade == Shade::kLight) {
    const uint8_t half = (key.letter == 'A' || key.letter == 'M') ? 149 : 126;
    return {{0, Grey(0xCC)}, {half, Grey(0xFF)}, {255, Grey(0xFF)}};
  }
  if (pressed && key.letter == 'B') return {{0, Grey(0x5E)}, {255, Grey(0x99)}};
  return {{0, Grey(0x00)}, {255, Grey(0x99)}};
}

std::vector<Stop> BandStops(const KeyRow& key, bool pressed) {
  if (key.shade == Shade::kLight) {
    return {{0, Grey(0xCC)}, {54, Grey(0xFF)}, {134, Grey(0xCC)}, {255, Grey(0xFF)}};
  }
  if (pressed && key.letter == 'B') {
    return {{0, Grey(0x84)}, {54, Grey(0x99)}, {134, Grey(0x55)}, {255, Grey(0x99)}};
  }
  return {{0, Grey(0x00)}, {54, Grey(0x99)}, {134, Grey(0x33)}, {255, Grey(0x99)}};
}

swf::DefineShape Artwork(const KeyRow& key, bool pressed) {
  const Offset offset = pressed ? key.down : key.up;
  auto x_at = [&](double stage_x) {
    return Round(StageToKey(key, stage_x, kBackEdgeY).x) - offset.x;
  };
  auto y_at = [&](double stage_y) { return Round(StageToKey(key, 0, stage_y).y) - offset.y; };

  // Rows are fixed by the artwork heights (centred on the up offset, with the pressed
  // look reaching further down) rather than rounded from the stage, so the heights hold.
  const int32_t half_up = (kUpHeight - kOutlineWidth) / 2;
  const int32_t shift = key.up.y - offset.y;  // 0 for the up artwork
  FaceRows rows{};
  rows.back = -half_up + shift;
  rows.bottom = half_up + shift;
  rows.front_top = y_at(kFrontTopY);
  rows.side_bottom = key.side == Side::kNone ? 0 : y_at(key.side_bottom);
  if (pressed) {
    rows.bottom += kPressDrop;
    rows.front_top += kPressDrop;
  }

  const int32_t fx0 = x_at(key.front.x0), fx1 = x_at(key.front.x1);
  const int32_t bx0 = x_at(key.back.x0), bx1 = x_at(key.back.x1);
  const int32_t width = fx1 - fx0;

  std::vector<Face> faces;
  faces.push_back(
      {{{fx0, rows.front_top}, {fx1, rows.front_top}, {bx1, rows.back}, {bx0, rows.back}},
       Ramp(true, rows.front_top, rows.back, (fx0 + fx1) / 2, width, BandStops(key, pressed))});
  if (!pressed && key.side != Side::kNone) {
    const int32_t fx = key.side == Side::kRight ? fx1 : fx0;
    const int32_t bx = key.side == Side::kRight ? bx1 : bx0;
    faces.push_back(
        {{{fx, rows.front_top}, {fx, rows.bottom}, {bx, rows.side_bottom}, {bx, rows.back}},
         Ramp(false, fx, bx, (rows.front_top + rows.bottom) / 2, rows.bottom - rows.back,
              BandStops(key, pressed))});
  }
  faces.push_back(
      {{{fx0, rows.front_top}, {fx1, rows.front_top}, {fx1, rows.bottom}, {fx0, rows.bottom}},
       Ramp(true, rows.bottom, rows.front_top, (fx0 + fx1) / 2, width, FrontStops(key, pressed))});

  swf::DefineShape shape;
  shape.version = 3;
  shape.id = pressed ? DownArtworkId(key.letter) : UpArtworkId(key.letter);
  shape.shape.styles.lines.push_back(swf::LineStyle{kOutlineWidth, kOutline});
  int32_t x_min = INT32_MAX, x_max = INT32_MIN, y_min = INT32_MAX, y_max = INT32_MIN;
  for (const auto& face : faces) {
    shape.shape.styles.fills.push_back(face.fill);
    swf::StyleChange change;
    change.move_to = face.points.front();
    change.fill_style0 = 0;
    change.fill_style1 = static_cast<uint32_t>(shape.shape.styles.fills.size());
    change.line_style = 1;
    shape.shape.records.emplace_back(change);
    swf::Point pen = face.points.front();
    for (std::size_t i = 1; i <= face.points.size(); ++i) {
      const swf::Point next = face.points[i % face.points.size()];
      shape.shape.records.emplace_back(swf::StraightEdge{next.x - pen.x, next.y - pen.y});
      pen = next;
    }
    for (const auto& p : face.points) {
      x_min = std::min(x_min, p.x);
      x_max = std::max(x_max, p.x);
      y_min = std::min(y_min, p.y);
      y_max = std::max(y_max, p.y);
    }
  }
  const int32_t pad = kOutlineWidth / 2;
  shape.bounds = {x_min - pad, x_max + pad, y_min - pad, y_max + pad};
  return shape;
}

}  // namespace

int FileIndex(char letter) {
  const int k = letter - 'A';
  return k <= 12 ? k : 13 + ('Z' - letter);
}

swf::Matrix QingMatrix() {
  const int32_t s = Fixed(kQingScale);
  return {s, s, 0, 0, Round(kQingX * kTwips), Round(kQingY * kTwips)};
}

swf::Matrix KeyMatrix(const KeyRow& key) {
  const swf::Matrix q = QingMatrix();
  const int32_t sx = Fixed(kKeyScaleX), sy = Fixed(kKeyScaleY);
  auto to_qing_x = [&](double stage_x) {
    return (stage_x * kTwips - q.translate_x) / Scale(q.scale_x);
  };
  auto to_qing_y = [&](double stage_y) {
    return (stage_y * kTwips - q.translate_y) / Scale(q.scale_y);
  };
  // The up artwork is centred on its offset: its box's middle on the stage lands there.
  const double left = std::min(key.front.x0, key.back.x0);
  const double right = std::max(key.front.x1, key.back.x1);
  const double up_top = key.up.y - (kUpHeight - kOutlineWidth) / 2.0;
  const double tx = to_qing_x((left + right) / 2) - Scale(sx) * key.up.x;
  const double ty = to_qing_y(kBackEdgeY) - Scale(sy) * up_top;
  return {sx, sy, 0, 0, Round(tx), Round(ty)};
}

KeyPoint StageToKey(const KeyRow& key, double stage_x, double stage_y) {
  const swf::Matrix q = QingMatrix(), k = KeyMatrix(key);
  const double qx = (stage_x * kTwips - q.translate_x) / Scale(q.scale_x);
  const double qy = (stage_y * kTwips - q.translate_y) / Scale(q.scale_y);
  return {(qx - k.translate_x) / Scale(k.scale_x), (qy - k.translate_y) / Scale(k.scale_y)};
}

KeyPoint KeyToStage(const KeyRow& key, double key_x, double key_y) {
  const swf::Matrix q = QingMatrix(), k = KeyMatrix(key);
  const double qx = key_x * Scale(k.scale_x) + k.translate_x;
  const double qy = key_y * Scale(k.scale_y) + k.translate_y;
  return {(qx * Scale(q.scale_x) + q.translate_x) / kTwips,
          (qy * Scale(q.scale_y) + q.translate_y) / kTwips};
}

swf::DefineShape UpArtwork(const KeyRow& key) { return Artwork(key, false); }
swf::DefineShape DownArtwork(const KeyRow& key) { return Artwork(key, true); }

}  // namespace velmora::movie
