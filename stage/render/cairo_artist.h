#pragma once
// The cairo artist: the engine's drawing interface served by the cairo renderer. The
// movie's characters are prepared once, drawn and hit-tested on their real geometry;
// whole frames go through a kept frame image that redraws only what changed.

#include <cairo.h>

#include <cstddef>
#include <memory>
#include <utility>

#include "stage/player/character_artist.h"
#include "stage/render/character.h"
#include "stage/render/draw.h"
#include "stage/render/frame_renderer.h"

namespace velmora::render {

class CairoArtist final : public player::CharacterArtist {
 public:
  // `font_families`: see CharacterLibrary.
  explicit CairoArtist(FontFamilies font_families = {});
  ~CairoArtist() override;

  void MovieOpened(const swf::Movie& movie) override;
  bool BeginFrame(cairo_t* cr, const swf::StageFit& fit, int width, int height,
                  const swf::Rgba& background) override;
  void EndFrame(cairo_t* cr) override;

  void Draw(cairo_t* cr, const player::DisplayObject& object,
            const player::ArtContext& context) override;
  bool HitTest(const player::DisplayObject& object, const player::ArtContext& context, double x,
               double y) override;

  void PushMask(cairo_t* cr) override;
  void BeginMasked(cairo_t* cr) override;
  void PopMask(cairo_t* cr) override;

  // What drawing a frame may cost (the frame image's budget).
  void set_draw_budget(DrawBudget budget) {
    budget_ = std::move(budget);
    if (frame_) frame_->set_budget(budget_);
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
  const PreparedCharacter* Prepared(const player::DisplayObject& object) const;

  FontFamilies font_families_;
  std::unique_ptr<CharacterLibrary> library_;
  std::unique_ptr<FrameRenderer> frame_;
  DrawBudget budget_;
  swf::Rgba background_;
  DrawList list_;
  bool recording_ = false;
  std::size_t last_redrawn_ = 0;
  // Masks drawn straight into a context (outside a recorded frame).
  std::unique_ptr<Canvas> canvas_;
  int open_masks_ = 0;
};

}  // namespace velmora::render
