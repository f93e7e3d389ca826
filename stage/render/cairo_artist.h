#pragma once
// The cairo artist: the engine's drawing interface served by the cairo renderer. The
// movie's characters are prepared once and hit-tested on their real geometry; each frame's
// picture becomes the renderer's draw items, painted into a kept frame image that redraws
// only what changed.

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <utility>

#include "stage/player/character_artist.h"
#include "stage/render/character.h"
#include "stage/render/frame_renderer.h"

namespace velmora::render {

class CairoArtist final : public player::CharacterArtist {
 public:
  // `font_families`: see CharacterLibrary.
  explicit CairoArtist(FontFamilies font_families = {});
  ~CairoArtist() override;

  void MovieOpened(const swf::Movie& movie) override;
  bool HitTest(const player::DisplayObject& object, const player::ArtContext& context, double x,
               double y) override;
  void Paint(const player::Picture& picture, const player::PictureDiff& changes,
             const swf::StageFit& fit, int width, int height) override;

  // Shows the frame image last painted in cr, its top left corner at cr's origin (nothing
  // before the first Paint).
  void ShowFrame(cairo_t* cr) const;

  // What drawing a frame may cost (the frame image's budget).
  void SetDrawBudget(DrawBudget budget) {
    budget_ = std::move(budget);
    if (frame_) frame_->SetBudget(budget_);
  }

  // What the last frame cost: device boxes redrawn (0 when nothing changed).
  std::size_t last_redrawn_boxes() const { return last_redrawn_; }
  // Whether the time cut the last frame short (DrawBudget): it is drawn whole at the next
  // frame, which should be asked for even if the picture stays the same.
  bool last_frame_unfinished() const { return frame_ && frame_->last_out_of_time(); }
  // The pixels the last frame's items covered, against the drawing budget (DrawBudget).
  std::size_t last_drawn_pixels() const { return frame_ ? frame_->last_pixels() : 0; }
  const CharacterLibrary& library() const { return *library_; }

 private:
  FontFamilies font_families_;
  std::unique_ptr<CharacterLibrary> library_;
  std::unique_ptr<FrameRenderer> frame_;
  DrawBudget budget_;
  DrawList list_;  // the last picture's items, kept for their storage
  std::size_t last_redrawn_ = 0;
};

}  // namespace velmora::render
