// The keys' faces where the layout puts them, computed from the stored records: the key
// artwork's edges through the key object's offset, its placement in `qing` and `qing`'s
// placement on the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "stage/movie/key_table.h"
#include "stage/movie/layout.h"
#include "tests/unit/movie/stage_fixture.h"

namespace velmora::movie {
namespace {

struct Pt {
  double x, y;
};

Pt Apply(const swf::Matrix& m, Pt p) {
  const double sx = m.scale_x / 65536.0, sy = m.scale_y / 65536.0;
  const double r0 = m.rotate_skew0 / 65536.0, r1 = m.rotate_skew1 / 65536.0;
  return {sx * p.x + r1 * p.y + m.translate_x, r0 * p.x + sy * p.y + m.translate_y};
}

struct Face {
  std::vector<Pt> points;  // stage pixels
  const swf::FillStyle* fill = nullptr;
  double x0() const {
    return std::min_element(points.begin(), points.end(), [](Pt a, Pt b) { return a.x < b.x; })->x;
  }
  double x1() const {
    return std::max_element(points.begin(), points.end(), [](Pt a, Pt b) { return a.x < b.x; })->x;
  }
  double y0() const {
    return std::min_element(points.begin(), points.end(), [](Pt a, Pt b) { return a.y < b.y; })->y;
  }
  double y1() const {
    return std::max_element(points.begin(), points.end(), [](Pt a, Pt b) { return a.y < b.y; })->y;
  }
  bool upright_rectangle() const {
    if (points.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
      const Pt a = points[i], b = points[(i + 1) % 4];
      if (std::abs(a.x - b.x) > 1e-9 && std::abs(a.y - b.y) > 1e-9) return false;
    }
    return true;
  }
};

class KeyGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    movie_ = testing::StoredMovie();
    for (const auto& tag : movie_.tags) {
      if (auto* s = tag.Get<swf::DefineShape>()) shapes_[s->id] = s;
      if (auto* s = tag.Get<swf::DefineSprite>()) sprites_[s->id] = s;
    }
    for (const auto& tag : movie_.tags) {
      if (auto* p = tag.Get<swf::PlaceObject2>(); p && p->name == "qing") qing_ = *p->matrix;
    }
  }

  const swf::PlaceObject2* FirstPlace(const swf::DefineSprite& sprite, int frame, int depth) {
    int at = 1;
    for (const auto& tag : sprite.tags) {
      if (tag.Get<swf::ShowFrame>()) ++at;
      auto* p = tag.Get<swf::PlaceObject2>();
      if (at == frame && p && p->depth == depth) return p;
    }
    return nullptr;
  }

  // The faces of a key's artwork in its frame (1 up, 3 down), on the stage.
  std::vector<Face> Faces(const KeyRow& key, int frame) {
    const std::string name(1, static_cast<char>(key.letter - 'A' + 'a'));
    const swf::PlaceObject2* in_qing = nullptr;
    for (const auto& tag : sprites_.at(kStageRoles.qing_id)->tags) {
      if (auto* p = tag.Get<swf::PlaceObject2>(); p && p->name == name) in_qing = p;
    }
    EXPECT_NE(in_qing, nullptr);
    if (!in_qing) return {};
    const auto* art = FirstPlace(*sprites_.at(*in_qing->character_id), frame, 1);
    EXPECT_NE(art, nullptr);
    if (!art) return {};
    const auto* shape = shapes_.at(*art->character_id);
    auto to_stage = [&](swf::Point p) {
      Pt s = Apply(qing_, Apply(*in_qing->matrix, Apply(*art->matrix, {double(p.x), double(p.y)})));
      return Pt{s.x / 20, s.y / 20};
    };
    std::vector<Face> faces;
    swf::Point pen;
    for (const auto& record : shape->shape.records) {
      if (auto* c = std::get_if<swf::StyleChange>(&record)) {
        if (c->move_to) {
          pen = *c->move_to;
          faces.push_back({{to_stage(pen)}, nullptr});
        }
        const uint32_t fill = c->fill_style1.value_or(0) ? *c->fill_style1
                                                         : c->fill_style0.value_or(0);
        if (fill && !faces.empty()) faces.back().fill = &shape->shape.styles.fills[fill - 1];
      } else if (auto* e = std::get_if<swf::StraightEdge>(&record)) {
        pen = {pen.x + e->dx, pen.y + e->dy};
        faces.back().points.push_back(to_stage(pen));
      }
    }
    for (auto& f : faces) f.points.pop_back();  // closed: the last point is the first
    line_ = shape->shape.styles.lines.empty() ? swf::LineStyle{} : shape->shape.styles.lines[0];
    return faces;
  }

  swf::Movie movie_;
  std::map<uint16_t, const swf::DefineShape*> shapes_;
  std::map<uint16_t, const swf::DefineSprite*> sprites_;
  swf::Matrix qing_;
  swf::LineStyle line_;
};

std::vector<swf::GradientStop> Stops(const Face& face) {
  auto* g = std::get_if<swf::GradientFill>(face.fill);
  return g ? g->gradient.stops : std::vector<swf::GradientStop>{};
}

swf::Rgba Grey(uint8_t v) { return {v, v, v, 255}; }

constexpr double kTolerance = 0.5;  // stage pixels

TEST_F(KeyGeometry, UpFacesLandAtTheTabledPlaces) {
  for (const auto& key : kKeys) {
    SCOPED_TRACE(key.letter);
    const auto faces = Faces(key, 1);
    ASSERT_EQ(faces.size(), key.side == Side::kNone ? 2u : 3u);
    const auto front = std::find_if(faces.begin(), faces.end(),
                                    [](const Face& f) { return f.upright_rectangle(); });
    ASSERT_NE(front, faces.end());
    EXPECT_NEAR(front->x0(), key.front.x0, kTolerance);
    EXPECT_NEAR(front->x1(), key.front.x1, kTolerance);
    EXPECT_NEAR(front->y0(), 266.4, kTolerance);
    EXPECT_NEAR(front->y1(), 279.2, kTolerance);

    // The top face: from the front face's top edge back to the back edge.
    const auto top = std::find_if(faces.begin(), faces.end(), [](const Face& f) {
      return !f.upright_rectangle() && std::abs(f.y0() - 242.6) < kTolerance &&
             std::abs(f.y1() - 266.4) < kTolerance;
    });
    ASSERT_NE(top, faces.end());
    std::vector<double> back_x;
    for (const auto& p : top->points) {
      if (std::abs(p.y - 242.6) < kTolerance) back_x.push_back(p.x);
    }
    ASSERT_EQ(back_x.size(), 2u);
    EXPECT_NEAR(std::min(back_x[0], back_x[1]), key.back.x0, kTolerance);
    EXPECT_NEAR(std::max(back_x[0], back_x[1]), key.back.x1, kTolerance);

    if (key.side != Side::kNone) {
      const auto side = std::find_if(faces.begin(), faces.end(),
                                     [&](const Face& f) { return &f != &*front && &f != &*top; });
      ASSERT_NE(side, faces.end());
      const double inner_front = key.side == Side::kRight ? key.front.x1 : key.front.x0;
      const double inner_back = key.side == Side::kRight ? key.back.x1 : key.back.x0;
      EXPECT_NEAR(std::min(side->x0(), side->x1()), std::min(inner_front, inner_back), kTolerance);
      EXPECT_NEAR(std::max(side->x0(), side->x1()), std::max(inner_front, inner_back), kTolerance);
      EXPECT_NEAR(side->y1(), 279.2, kTolerance);
      // Its back end reaches down to between 250.9 and 256.2.
      double back_bottom = 0;
      for (const auto& p : side->points) {
        if (std::abs(p.x - inner_back) < kTolerance) back_bottom = std::max(back_bottom, p.y);
      }
      EXPECT_GE(back_bottom, 250.9 - kTolerance);
      EXPECT_LE(back_bottom, 256.2 + kTolerance);
      EXPECT_EQ(Stops(*side), Stops(*top)) << "side and top share the banded gradient";
    }

    // Colours: light keys white and light grey, dark keys black and dark grey.
    const bool light = key.shade == Shade::kLight;
    const uint8_t half = (key.letter == 'A' || key.letter == 'M') ? 149 : 126;
    const auto want_front =
        light
            ? std::vector<swf::GradientStop>{{0, Grey(0xCC)}, {half, Grey(0xFF)}, {255, Grey(0xFF)}}
            : std::vector<swf::GradientStop>{{0, Grey(0x00)}, {255, Grey(0x99)}};
    EXPECT_EQ(Stops(*front), want_front);
    const auto want_band =
        light ? std::vector<swf::GradientStop>{{0, Grey(0xCC)},
                                               {54, Grey(0xFF)},
                                               {134, Grey(0xCC)},
                                               {255, Grey(0xFF)}}
              : std::vector<swf::GradientStop>{
                    {0, Grey(0x00)}, {54, Grey(0x99)}, {134, Grey(0x33)}, {255, Grey(0x99)}};
    EXPECT_EQ(Stops(*top), want_band);
    EXPECT_EQ(line_.color, (swf::Rgba{0x33, 0x33, 0x00, 255}));
    // About 0.9 stage pixels once scaled into place.
    const double scale = qing_.scale_x / 65536.0 * (0.66522 + 0.62204) / 2;
    EXPECT_NEAR(line_.width / 20.0 * scale, 0.9, 0.1);
  }
}

TEST_F(KeyGeometry, PressedFrontFaceDropsAndTheSideFaceGoes) {
  for (const auto& key : kKeys) {
    SCOPED_TRACE(key.letter);
    const auto faces = Faces(key, 3);
    ASSERT_EQ(faces.size(), 2u) << "top and front faces only";
    const auto front = std::find_if(faces.begin(), faces.end(),
                                    [](const Face& f) { return f.upright_rectangle(); });
    ASSERT_NE(front, faces.end());
    EXPECT_NEAR(front->x0(), key.front.x0, kTolerance);
    EXPECT_NEAR(front->x1(), key.front.x1, kTolerance);
    EXPECT_NEAR(front->y0(), 266.4 + 6.85, kTolerance);
    EXPECT_NEAR(front->y1(), 279.2 + 6.85, kTolerance);
    const auto& top = front == faces.begin() ? faces[1] : faces[0];
    EXPECT_NEAR(top.y0(), 242.6, kTolerance);
    EXPECT_NEAR(top.y1(), 266.4 + 6.85, kTolerance);

    const bool b = key.letter == 'B';
    if (b) {
      EXPECT_EQ(Stops(*front),
                (std::vector<swf::GradientStop>{{0, Grey(0x5E)}, {255, Grey(0x99)}}));
      EXPECT_EQ(Stops(top),
                (std::vector<swf::GradientStop>{
                    {0, Grey(0x84)}, {54, Grey(0x99)}, {134, Grey(0x55)}, {255, Grey(0x99)}}));
    } else {
      const auto up = Faces(key, 1);
      const auto up_front =
          std::find_if(up.begin(), up.end(), [](const Face& f) { return f.upright_rectangle(); });
      EXPECT_EQ(Stops(*front), Stops(*up_front)) << "pressing changes the shape only";
    }
  }
}

TEST_F(KeyGeometry, FrontFacesFillTheRowSideBySide) {
  double previous_right = 0;
  for (const auto& key : kKeys) {
    const auto faces = Faces(key, 1);
    const auto front = std::find_if(faces.begin(), faces.end(),
                                    [](const Face& f) { return f.upright_rectangle(); });
    ASSERT_NE(front, faces.end());
    if (key.letter != 'A') {
      EXPECT_NEAR(front->x0(), previous_right, 0.7 + kTolerance) << key.letter;
    }
    previous_right = front->x1();
  }
}

}  // namespace
}  // namespace velmora::movie
