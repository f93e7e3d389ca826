#pragma once
// Drawing prepared characters into a cairo context, masks, hit tests and the transform
// helpers a display-list walk needs.
//
// Units: the context's user space is stage twips (the frame renderer sets that up from the
// stage's fit); the matrix given with a character maps its own twips to stage twips, all
// parents included.

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "stage/render/character.h"
#include "stage/render/path.h"
#include "stage/swf/geometry.h"

namespace velmora::render {

// parent after child: what a child placed with `child` inside `parent` ends up with.
swf::Matrix Concat(const swf::Matrix& parent, const swf::Matrix& child);
swf::ColorTransform Concat(const swf::ColorTransform& parent, const swf::ColorTransform& child);
swf::Rgba Apply(const swf::ColorTransform& t, const swf::Rgba& c);

// Each call below comes in two forms: with the format's matrix, or with a matrix in
// doubles as a display-list walk accumulates it, in cairo's layout (x' = xx x + xy y + x0,
// y' = yx x + yy y + y0; twips in, twips out).

// Draws one character. Bitmaps show only through bitmap fills, as in the format; kinds
// None and Font draw nothing.
void Draw(cairo_t* cr, const PreparedCharacter& character, const swf::Matrix& matrix,
          const swf::ColorTransform& color, const Look& look = {});
void Draw(cairo_t* cr, const PreparedCharacter& character, const cairo_matrix_t& matrix,
          const swf::ColorTransform& color, const Look& look = {});

// Whether the character's current artwork covers the point (stage twips): its fills with
// the rule they are drawn with (even-odd over each fill style's closed contours, so a
// hole drawn the other way round is a hole), and its strokes at their drawn width (at
// least one stage pixel). Static texts answer with their glyphs, edit texts with their
// box; other kinds never contain a point.
bool Contains(const PreparedCharacter& character, const swf::Matrix& matrix, double x_twips,
              double y_twips, const Look& look = {});
bool Contains(const PreparedCharacter& character, const cairo_matrix_t& matrix, double x_twips,
              double y_twips, const Look& look = {});

// The box the character may paint, in stage twips (strokes included, not yet grown for
// anti-aliasing).
swf::Bounds StageBounds(const PreparedCharacter& character, const swf::Matrix& matrix,
                        const Look& look = {});
swf::Bounds StageBounds(const PreparedCharacter& character, const cairo_matrix_t& matrix,
                        const Look& look = {});

// A cairo context with clip-depth masks, the renderer's one way of drawing them. An object
// with a clip depth masks the objects above it up to that depth: PushMask(), the mask
// object drawn, BeginMasked(), the masked objects drawn, PopMask(). Masks nest; their
// areas are the shapes' coverage, whatever their colours.
class Canvas {
 public:
  explicit Canvas(cairo_t* cr) : cr_(cr) {}
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  void Draw(const PreparedCharacter& character, const swf::Matrix& matrix,
            const swf::ColorTransform& color, const Look& look = {});
  void Draw(const PreparedCharacter& character, const cairo_matrix_t& matrix,
            const swf::ColorTransform& color, const Look& look = {});
  void PushMask();
  void BeginMasked();
  void PopMask();

  cairo_t* context() const { return cr_; }

 private:
  cairo_t* cr_;
  std::vector<cairo_pattern_t*> masks_;  // one per BeginMasked() not yet popped
  int recording_masks_ = 0;              // PushMask() calls awaiting BeginMasked()
};

}  // namespace velmora::render
