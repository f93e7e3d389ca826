#pragma once
// The artist the player draws with: the movie's characters prepared once by the cairo
// renderer, drawn and hit-tested on their real geometry. Whole frames go through a kept
// frame image that redraws only what changed since the last frame.

#include <cairo.h>

#include <cstddef>
#include <memory>

#include "stage/player/artist.h"
#include "stage/player/render/character.h"
#include "stage/player/render/draw.h"
#include "stage/player/render/frame_renderer.h"

namespace velmora::player {

class RenderArtist final : public CharacterArtist {
 public:
  RenderArtist();
  ~RenderArtist() override;

  void MovieOpened(const swf::Movie& movie) override;
  bool BeginFrame(cairo_t* cr, const swf::Rect& frame, int width, int height,
                  const swf::Rgba& background) override;
  void EndFrame(cairo_t* cr) override;

  void Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) override;
  bool HitTest(const DisplayObject& object, const ArtContext& context, double x,
               double y) override;

  void PushMask(cairo_t* cr) override;
  void BeginMasked(cairo_t* cr) override;
  void PopMask(cairo_t* cr) override;

  // What the last frame cost: device boxes redrawn (0 when nothing changed).
  std::size_t last_redrawn_boxes() const { return last_redrawn_; }
  const render::CharacterLibrary& library() const { return *library_; }

 private:
  const render::PreparedCharacter* Prepared(const DisplayObject& object) const;

  std::unique_ptr<render::CharacterLibrary> library_;
  std::unique_ptr<render::FrameRenderer> frame_;
  swf::Rect frame_rect_;
  swf::Rgba background_;
  render::DrawList list_;
  bool recording_ = false;
  std::size_t last_redrawn_ = 0;
  // Masks drawn straight into a context (outside a recorded frame).
  std::unique_ptr<render::Canvas> canvas_;
  int open_masks_ = 0;
};

}  // namespace velmora::player
