// Every drawing of the playable stage converts, and each placed object's shape bounds
// (strokes included) cover the box that placements.json tables for it, within 1 px.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "stage/movie/svg/svg_shape.h"
#include "stage/swf/movie.h"
#include "tests/unit/svg/svg_test_support.h"

namespace velmora::movie {
namespace {

// Just enough JSON for placements.json: objects, arrays, numbers, strings.
struct Json {
  std::map<std::string, Json> object;
  std::vector<Json> array;
  double number = 0;
  std::string string;

  const Json& at(const std::string& key) const { return object.at(key); }
  bool has(const std::string& key) const { return object.count(key) != 0; }
};

class JsonReader {
 public:
  explicit JsonReader(std::string text) : s_(std::move(text)) {}
  Json value() {
    space();
    Json v;
    char c = s_.at(i_);
    if (c == '{') {
      ++i_;
      for (space(); s_.at(i_) != '}'; space()) {
        std::string key = value().string;
        Expect(':');
        v.object[key] = value();
        space();
        if (s_.at(i_) == ',') ++i_;
      }
      ++i_;
    } else if (c == '[') {
      ++i_;
      for (space(); s_.at(i_) != ']'; space()) {
        v.array.push_back(value());
        space();
        if (s_.at(i_) == ',') ++i_;
      }
      ++i_;
    } else if (c == '"') {
      for (++i_; s_.at(i_) != '"'; ++i_) {
        if (s_[i_] == '\\') ++i_;
        v.string += s_[i_];
      }
      ++i_;
    } else {
      std::size_t used = 0;
      v.number = std::stod(s_.substr(i_), &used);
      i_ += used;
    }
    return v;
  }

 private:
  void space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void Expect(char c) {
    space();
    if (s_.at(i_) != c) throw std::runtime_error(std::string("expected ") + c);
    ++i_;
  }
  std::string s_;
  std::size_t i_ = 0;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Affine MatrixOf(const Json& j) {
  const auto& m = j.at("matrix").array;
  return {m.at(0).number, m.at(1).number, m.at(2).number,
          m.at(3).number, m.at(4).number, m.at(5).number};
}

struct Placed {
  std::string name, file;
  Affine full;    // shape units (pixels) to the stage
  double box[4];  // x0, x1, y0, y1
};

std::vector<Placed> PlacedObjects() {
  Json root = JsonReader(Read(std::string(VELMORA_STAGE_ART_DIR) + "/placements.json")).value();
  std::vector<Placed> out;
  auto add = [&](const Json& o, const Affine& parent) {
    Placed p{o.at("name").string, o.at("file").string, parent * MatrixOf(o), {}};
    for (int k = 0; k < 4; ++k) p.box[k] = o.at("box").array.at(static_cast<std::size_t>(k)).number;
    out.push_back(p);
  };
  for (const auto& o : root.at("stage").array) {
    if (o.has("children")) {
      for (const auto& c : o.at("children").array) add(c, MatrixOf(o));
    } else {
      add(o, {});
    }
  }
  return out;
}

TEST(StageArt, EveryDrawingConvertsAndLandsOnItsTabledBox) {
  auto objects = PlacedObjects();
  ASSERT_GE(objects.size(), 20u);
  std::map<std::string, swf::DefineShape> shapes;
  for (const auto& o : objects) {
    SCOPED_TRACE(o.name + " (" + o.file + ")");
    if (!shapes.count(o.file)) {
      // Drawn in stage pixels at their first use: converted as drawn, placed by the table.
      auto shape = SvgFileToShape(std::string(VELMORA_STAGE_ART_DIR) + "/" + o.file, {});
      ASSERT_TRUE(shape.ok()) << shape.error().message();
      ASSERT_TRUE(test::LayersOf(*shape).size() >= 1);
      // It is a tag the writer takes, and reads back as itself.
      std::vector<uint8_t> bytes;
      auto written = swf::WriteTag(swf::Tag{*shape}, 8, bytes);
      ASSERT_TRUE(written.ok()) << written.error().message();
      auto back = swf::ReadTag(bytes, 0, 8);
      ASSERT_TRUE(back.ok()) << back.error().message();
      EXPECT_EQ(back->size, bytes.size());
      EXPECT_TRUE(back->tag == swf::Tag{*shape});
      shapes[o.file] = *shape;
    }
    const swf::Rect& b = shapes[o.file].bounds;
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (double x : {b.x_min, b.x_max}) {
      for (double y : {b.y_min, b.y_max}) {
        Vec2 p = o.full.Apply({x / 20.0, y / 20.0});
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    }
    EXPECT_NEAR(x0, o.box[0], 1.0);
    EXPECT_NEAR(x1, o.box[1], 1.0);
    EXPECT_NEAR(y0, o.box[2], 1.0);
    EXPECT_NEAR(y1, o.box[3], 1.0);
  }
  // No drawing in the folder is left out of the table (and so unconverted and unchecked).
  for (const auto& e : std::filesystem::directory_iterator(VELMORA_STAGE_ART_DIR)) {
    if (e.path().extension() != ".svg") continue;
    EXPECT_TRUE(shapes.count(e.path().filename().string()))
        << e.path().filename() << " is placed nowhere";
  }
}

}  // namespace
}  // namespace velmora::movie
