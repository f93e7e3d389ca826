#pragma once
// The 26 keys of the stage as one table: where each key's faces lie on the stage, how it
// stacks in the keyboard group and where its artwork sits inside its key object. The key
// artwork, the key objects and the scripts are all generated from this table.

#include <array>
#include <cstdint>

namespace velmora::movie {

enum class Shade { kLight, kDark };
enum class Side { kNone, kLeft, kRight };  // which side face shows (the one toward the middle)

struct Span {
  double x0 = 0;  // stage pixels
  double x1 = 0;
};

struct Offset {
  int32_t x = 0;  // twips in the key object's own units
  int32_t y = 0;
};

struct KeyRow {
  char letter;  // 'A'..'Z'; the key code is the letter's code
  Shade shade;
  uint16_t depth;  // in `qing`
  Span front;      // front face on the stage
  Span back;       // back edge on the stage
  Side side;
  double side_bottom;  // stage y where the side face meets the back edge's inner end
  Offset up;           // offset of the up artwork inside the key object
  Offset down;         // offset of the down artwork
};

// Left to right on the stage.
// clang-format off
inline constexpr std::array<KeyRow, 26> kKeys = {{
    {'A', Shade::kLight, 18, {31.4, 51.1}, {67.7, 84.2}, Side::kRight, 256.2, {0, 46}, {1, 127}},
    {'B', Shade::kDark, 20, {50.8, 70.8}, {84.1, 99.6}, Side::kRight, 255.7, {-1, -16}, {0, 65}},
    {'C', Shade::kLight, 22, {70.6, 90.8}, {99.7, 116.9}, Side::kRight, 255.2, {0, -5}, {0, 76}},
    {'D', Shade::kDark, 24, {90.8, 108.1}, {116.9, 133.3}, Side::kRight, 254.8, {0, -13}, {0, 68}},
    {'E', Shade::kLight, 27, {108.1, 128.3}, {133.4, 151.1}, Side::kRight, 254.3, {-1, -4}, {0, 77}},
    {'F', Shade::kDark, 29, {128.2, 148.1}, {151.1, 166.9}, Side::kRight, 253.8, {-1, -13}, {0, 68}},
    {'G', Shade::kLight, 31, {148.0, 166.8}, {166.9, 183.6}, Side::kRight, 253.3, {-6, -18}, {-5, 63}},
    {'H', Shade::kDark, 33, {166.8, 185.6}, {183.6, 200.9}, Side::kRight, 252.8, {1, -19}, {0, 62}},
    {'I', Shade::kLight, 35, {185.2, 203.8}, {200.8, 217.1}, Side::kRight, 252.3, {0, -6}, {0, 75}},
    {'J', Shade::kDark, 37, {203.6, 221.1}, {217.2, 232.2}, Side::kRight, 251.9, {0, -13}, {0, 68}},
    {'K', Shade::kLight, 39, {221.1, 238.4}, {232.2, 246.2}, Side::kRight, 251.4, {-1, -35}, {0, 46}},
    {'L', Shade::kDark, 41, {238.3, 255.8}, {246.1, 260.3}, Side::kRight, 250.9, {-1, -30}, {-1, 51}},
    {'M', Shade::kLight, 43, {255.6, 273.4}, {260.4, 273.4}, Side::kNone, 0, {-1, -22}, {0, 59}},
    {'N', Shade::kDark, 69, {272.7, 291.9}, {273.3, 287.9}, Side::kNone, 0, {-3, -16}, {0, 65}},
    {'O', Shade::kLight, 67, {291.9, 310.8}, {288.0, 303.1}, Side::kLeft, 250.9, {0, -20}, {0, 61}},
    {'P', Shade::kDark, 65, {310.8, 328.9}, {303.1, 318.0}, Side::kLeft, 251.4, {0, 7}, {0, 88}},
    {'Q', Shade::kLight, 63, {328.5, 347.0}, {317.9, 332.8}, Side::kLeft, 251.9, {0, 5}, {0, 86}},
    {'R', Shade::kDark, 61, {346.8, 366.3}, {332.9, 348.8}, Side::kLeft, 252.3, {0, -7}, {0, 74}},
    {'S', Shade::kLight, 59, {366.2, 386.0}, {348.7, 364.9}, Side::kLeft, 252.8, {0, -35}, {0, 46}},
    {'T', Shade::kDark, 57, {385.9, 406.0}, {364.8, 381.6}, Side::kLeft, 253.3, {0, -32}, {0, 49}},
    {'U', Shade::kLight, 55, {405.6, 424.6}, {381.7, 398.6}, Side::kLeft, 253.8, {0, -35}, {0, 46}},
    {'V', Shade::kDark, 53, {424.1, 442.1}, {398.6, 415.6}, Side::kLeft, 254.3, {0, -25}, {0, 56}},
    {'W', Shade::kLight, 51, {441.5, 460.2}, {415.7, 432.6}, Side::kLeft, 254.8, {0, -13}, {0, 68}},
    {'X', Shade::kDark, 49, {459.7, 479.3}, {432.4, 449.4}, Side::kLeft, 255.2, {0, 20}, {0, 101}},
    {'Y', Shade::kLight, 47, {479.1, 498.2}, {449.5, 466.5}, Side::kLeft, 255.7, {0, -20}, {0, 61}},
    {'Z', Shade::kDark, 45, {498.3, 518.6}, {466.5, 484.8}, Side::kLeft, 256.2, {0, 25}, {0, 106}},
}};
// clang-format on

// Rows of the key faces on the stage.
inline constexpr double kBackEdgeY = 242.6;
inline constexpr double kFrontTopY = 266.4;

// The keyboard group on the stage, and each key object inside it.
inline constexpr double kQingX = 274.75, kQingY = 212.80, kQingScale = 1.3596;
inline constexpr double kKeyScaleX = 0.66522, kKeyScaleY = 0.62204;

// Artwork heights in twips of the key's own units, outline included, and the outline.
inline constexpr int32_t kUpHeight = 884;
inline constexpr int32_t kDownHeight = 1046;
inline constexpr int32_t kOutlineWidth = 20;

// Key objects stand in the file in this order (A..M, then Z..N); the k-th gets the ids
// 38 + 4k (up artwork) ... 41 + 4k (the key sprite).
int FileIndex(char letter);
inline uint16_t UpArtworkId(char letter) {
  return static_cast<uint16_t>(38 + 4 * FileIndex(letter));
}
inline uint16_t DownArtworkId(char letter) {
  return static_cast<uint16_t>(39 + 4 * FileIndex(letter));
}
inline uint16_t NoteId(char letter) { return static_cast<uint16_t>(40 + 4 * FileIndex(letter)); }
inline uint16_t KeySpriteId(char letter) {
  return static_cast<uint16_t>(41 + 4 * FileIndex(letter));
}

}  // namespace velmora::movie
