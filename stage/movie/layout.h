#pragma once
// Where the stage's objects stand: ids, depths and placements of the playable stage and of
// the loading screen, and the box each must cover on the stage (pixels, after every
// placement). The artwork is drawn to these boxes.

#include <array>
#include <cstdint>
#include <string_view>

#include "stage/swf/geometry.h"

namespace velmora::movie {

// x' = a x + c y + tx, y' = b x + d y + ty, in pixels of the parent.
struct Placement {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

struct Box {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // stage pixels
};

enum class Parent { kStage, kQing };

struct ArtworkPlace {
  std::string_view name;
  uint16_t id;
  uint16_t depth;
  Parent parent;
  Placement placement;
  Box box;
  std::string_view file;  // its drawing in assets/stage; a row that reuses an id reuses it
};

// The objects the builder takes out of the artwork rows' order, and the keyboard group
// (qing: the piano's body, keys and rail) they stand around. The key rail lies over the
// keys, so it is defined after them and placed last in the group; the stage frame covers
// everything, so it is defined after the group; the group stands just above the left
// bamboo clump.
struct StageRoles {
  uint16_t key_rail_id;
  uint16_t qing_id;
  uint16_t stage_frame_id;
  uint16_t qing_depth;
  uint16_t below_qing_depth;  // the left bamboo clump's
};
inline constexpr StageRoles kStageRoles{
    .key_rail_id = 142,
    .qing_id = 143,
    .stage_frame_id = 144,
    .qing_depth = 432,
    .below_qing_depth = 431,
};

inline constexpr Placement kInQing{0.73551, 0, 0, 0.73551, -202.081495, -156.516623};

// Playable stage (frame 4), bottom to top within each parent. An id that comes again
// places the same drawing again; its first row is the one it is drawn for.
// clang-format off
inline constexpr std::array<ArtworkPlace, 20> kStageArtwork = {{
    {"floor", 25, 1, Parent::kStage, {}, {-150.0, 716.0, 224.7, 496.1}, "floor.svg"},
    {"wall", 26, 5, Parent::kStage, {}, {-145.6, 684.8, -206.4, 246.8}, "wall.svg"},
    {"flower pot, right", 27, 8, Parent::kStage, {}, {407.8, 635.6, 215.8, 418.2}, "pot_right.svg"},
    {"bamboo clump, right", 28, 218, Parent::kStage, {}, {317.7, 582.6, -6.7, 228.8}, "bamboo.svg"},
    {"flower pot, left", 29, 221, Parent::kStage, {}, {-111.4, 105.0, 205.6, 401.5}, "pot_left.svg"},
    {"bamboo clump, left", 28, kStageRoles.below_qing_depth, Parent::kStage, {1, 0, 0, 1, -414.3, -10.3}, {-96.6, 168.3, -17.0, 218.5}, "bamboo.svg"},
    {"floor shadows", 30, 3, Parent::kQing, kInQing, {-69.4, 272.0, 378.6, 584.0}, "floor_shadows.svg"},
    {"front leg, left", 31, 4, Parent::kQing, kInQing, {66.4, 106.6, 254.4, 466.7}, "leg.svg"},
    {"cheek, left", 32, 5, Parent::kQing, kInQing, {6.2, 96.7, 191.0, 329.7}, "cheek.svg"},
    {"back leg", 31, 6, Parent::kQing, {0.482127, 0, 0, 0.482127, -70.903758, -97.779145}, {221.9, 248.2, 246.6, 385.8}, "leg.svg"},
    {"floor shadow, right", 33, 7, Parent::kQing, kInQing, {450.4, 618.0, 456.6, 578.7}, "floor_shadow_right.svg"},
    {"front leg, right", 31, 8, Parent::kQing, {-0.73551, 0, 0, 0.73551, 202.302148, -159.82642}, {443.2, 483.4, 249.9, 462.2}, "leg.svg"},
    {"cheek, right", 32, 9, Parent::kQing, {-0.73551, 0, 0, 0.73551, 202.11827, -155.96499}, {452.8, 543.4, 191.7, 330.5}, "cheek.svg"},
    {"key bed and fallboard", 34, 11, Parent::kQing, kInQing, {60.0, 492.3, 192.1, 253.0}, "key_bed.svg"},
    {"pedal lyre, left half", 35, 12, Parent::kQing, kInQing, {238.4, 275.75, 305.5, 455.1}, "lyre_half.svg"},
    {"floor shadow, middle", 36, 13, Parent::kQing, kInQing, {277.5, 403.6, 441.2, 569.8}, "floor_shadow_middle.svg"},
    {"pedal lyre, right half", 35, 14, Parent::kQing, {-0.73551, 0, 0, 0.73551, 203.552515, -156.516623}, {275.75, 313.1, 305.5, 455.1}, "lyre_half.svg"},
    {"lid and case", 37, 17, Parent::kQing, kInQing, {44.8, 505.3, -41.3, 207.0}, "lid_case.svg"},
    {"key rail", kStageRoles.key_rail_id, 71, Parent::kQing, kInQing, {23.0, 529.7, 278.6, 317.8}, "key_rail.svg"},
    {"stage frame", kStageRoles.stage_frame_id, 504, Parent::kStage, {}, {-315.9, 924.6, -157.4, 607.5}, "stage_frame.svg"},
}};
// clang-format on

// The stage frame's hole: what of the room shows.
inline constexpr Box kStageHole{0.0, 549.0, 0.0, 400.65};

// Loading screen (frames 1 to 3).
inline constexpr uint16_t kCreditDepth = 1, kLinkDepth = 6, kFootDepth = 8, kBarDepth = 9,
                          kAnimationDepth = 14, kPercentDepth = 16, kOverlayDepth = 19;
inline constexpr Box kCreditBox{94.0, 462.9, 59.2, 316.5};
inline constexpr Box kFootBox{236.7, 313.4, 341.8, 359.6};
inline constexpr Box kOverlayBox{-48.0, 681.0, -7.0, 416.0};
inline constexpr Placement kLinkPlacement{1.8501, 0, 0, 0.7217, 135.15, 260.55};
inline constexpr Placement kBarPlacement{0.7217, 0, 0, 0.7217, 279.5, 167.15};
inline constexpr Placement kAnimationPlacement{0.7217, 0, 0, 0.7217, 223.2, 151.1};
inline constexpr Placement kPercentPlacement{1, 0, 0, 1, 286.0, 144.7};

}  // namespace velmora::movie

namespace velmora::movie {

// The matrix as stored: 16.16 factors, twips.
swf::Matrix ToMatrix(const Placement& p);
// `outer` after `inner`: a point is placed by inner, then by outer.
Placement Compose(const Placement& outer, const Placement& inner);
// The box that `box` (in the outer space) covers in the placement's own space.
Box Unplace(const Placement& p, const Box& box);

inline constexpr Placement kQingPlacement{1.3596, 0, 0, 1.3596, 274.75, 212.80};

}  // namespace velmora::movie
