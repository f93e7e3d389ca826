#pragma once
// Drawing whole frames into a kept image, redrawing only what changed since the last one.
//
// Each frame comes as a flat list of draw items (the engine's picture of it, its display
// list walked by depth with sprites flattened and masks as bracket items, each character
// resolved to its prepared art) with what differs from the list before, as the engine's
// comparison of its pictures tells. The renderer redraws only the boxes of the items that
// differ, leaving every other pixel as it was. It also keeps the bottom of the list that has
// stayed the same through the last changes (the room under the keys) drawn in a base
// image, so a box is redrawn by copying the base and drawing only the items above it: an
// unchanged frame costs nothing, a pressed key costs the few objects over the keys.

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "stage/render/character.h"
#include "stage/render/path.h"
#include "stage/swf/geometry.h"
#include "stage/swf/stage_fit.h"

namespace velmora::render {

struct DrawItem {
  enum class Op : uint8_t {
    kDraw,         // draws `character`
    kPushMask,     // the Draw items up to BeginMasked form a mask...
    kBeginMasked,  // ...for the Draw items up to the matching PopMask
    kPopMask,
  };
  Op op = Op::kDraw;
  const PreparedCharacter* character = nullptr;  // null: draws nothing
  cairo_matrix_t matrix{1, 0, 0, 1, 0, 0};       // character twips to stage twips, parents included
  swf::ColorTransform color;                     // parents included
  Look look;
  bool operator==(const DrawItem& other) const;

  static DrawItem Draw(const PreparedCharacter& c, const cairo_matrix_t& m,
                       const swf::ColorTransform& color = {}, Look look = {}) {
    return {Op::kDraw, &c, m, color, std::move(look)};
  }
  static DrawItem Draw(const PreparedCharacter& c, const swf::Matrix& m,
                       const swf::ColorTransform& color = {}, Look look = {}) {
    return Draw(c, ToCairo(m), color, std::move(look));
  }
  static DrawItem marker(Op op) { return {op, nullptr, {1, 0, 0, 1, 0, 0}, {}, {}}; }
};
using DrawList = std::vector<DrawItem>;

// Which items of a list differ from those of the list rendered before it: runs of items,
// each [last_begin, last_end) of the last list replaced by [begin, end) of this one;
// between the runs both lists hold the same items in the same order. `whole`: everything
// is new.
struct ItemChanges {
  struct Run {
    std::size_t last_begin = 0, last_end = 0, begin = 0, end = 0;
  };
  bool whole = true;
  std::vector<Run> runs;
};

// What drawing one frame may cost, so that no movie can hold the window: the pixels its
// items cover (each item's device box within the boxes redrawn, summed) and the time. A
// frame that would pass either is drawn in part: the items past the budget are left out,
// until the frame changes again (pixels) or the next render (time: a busy machine, or the
// user's input, may have been the cause). One item costs a bounded time of its own, as no
// path that crosses itself too often is drawn (kMostCrossings) and a text field shows at
// most 16 KB.
struct DrawBudget {
  // About 60 times the window's stage drawn whole; the stage movie's full frame covers
  // 1.6 times (stage_render_bench prints it), in 15 ms (23 ms in the debug build).
  std::size_t max_pixels = 24u << 20;
  double max_milliseconds = 100;
  // Past this, the frame gives way to the user: when `input_waiting` says that a key, a
  // click or a close is waiting, the rest is left out, so that a frame never holds the
  // user's input longer than this and one item. The stage's frames end before it on Linux;
  // where drawing is slower (110 ms under Wine) such a frame is drawn anew at the next
  // render.
  double give_way_after_milliseconds = 20;
  std::function<bool()> input_waiting;  // may be null: nothing is ever waiting
};

class FrameRenderer {
 public:
  // A width x height device image showing the stage as `fit` places it.
  FrameRenderer(const swf::StageFit& fit, int width, int height);
  // The same with `frame` (the movie's frame rectangle) fitted into the whole image.
  FrameRenderer(const swf::Rect& frame, int width, int height);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Brings the image up to date with `list` on `background`, `changes` telling what
  // differs from the list rendered last. Returns the number of device boxes redrawn (0:
  // nothing changed; the first frame redraws everything, as does one whose changes do not
  // fit the last list). A frame without changes may spend the time on building the base
  // image.
  std::size_t Render(const DrawList& list, const ItemChanges& changes, const swf::Rgba& background);
  // The next Render() redraws everything (after anything drawn over the image, or when
  // the characters are prepared anew, as for another movie).
  void Invalidate();
  // Another image size; the stage is fitted into it anew.
  void Resize(int width, int height);
  // Another image size or fit: everything is redrawn when either differs.
  void Refit(const swf::StageFit& fit, int width, int height);

  cairo_surface_t* surface() const { return surface_; }
  const swf::StageFit& fit() const { return fit_; }
  // How many items at the bottom of the list the base image holds.
  std::size_t base_items() const { return base_count_; }

  void SetBudget(const DrawBudget& budget) { budget_ = budget; }
  // What the last Render() drew: the pixels its items covered, and whether the budget cut
  // it short.
  std::size_t last_pixels() const { return last_pixels_; }
  bool last_cut_short() const { return last_cut_short_; }
  // Whether the time cut it short (the clock, or input that waited): it is drawn anew at the
  // next render, which its host should ask for even when the picture stays the same.
  bool last_out_of_time() const { return last_out_of_time_; }

 private:
  struct Box {
    int x0, y0, x1, y1;
  };
  class Allowance;
  std::optional<Box> device_box(const DrawItem& item) const;
  std::size_t ImagePixels() const {
    return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  }
  void Redraw(const std::vector<Box>& boxes, const DrawList& list);
  // Draws list[begin, end) into cr (device space set to stage twips) through a Canvas,
  // only the items whose device box meets `clip`, as far as the allowance goes; false when
  // it ran out (no mask is begun after that, and those begun are ended).
  bool draw_items(cairo_t* cr, const DrawList& list, std::size_t begin, std::size_t end,
                  const Box& clip, Allowance& allowance) const;
  bool Follows(const ItemChanges& changes, std::size_t size) const;
  void NoteChange(std::size_t first_change);
  void GrowBase(const DrawList& list);

  int width_ = 0;
  int height_ = 0;
  swf::StageFit fit_;
  cairo_matrix_t stage_to_device_{1, 0, 0, 1, 0, 0};
  cairo_surface_t* surface_ = nullptr;
  cairo_surface_t* base_ = nullptr;  // background and list[0, base_count_)
  std::size_t base_count_ = 0;
  std::size_t last_first_change_ = 0;  // of the last two frames that changed
  std::size_t previous_first_change_ = 0;
  // Each item's device box as it was drawn: the previous list's characters are never
  // looked at again, so the engine may free them once it has handed over a new list.
  std::vector<std::optional<Box>> last_boxes_;
  swf::Rgba background_;
  bool valid_ = false;
  DrawBudget budget_;
  std::size_t last_pixels_ = 0;
  bool last_cut_short_ = false;
  bool last_out_of_time_ = false;
  bool gave_way_ = false;  // the last redraw gave way to input
};

}  // namespace velmora::render
