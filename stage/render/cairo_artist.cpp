#include "stage/render/cairo_artist.h"

#include <utility>

#include "stage/render/draw.h"

namespace velmora::render {

namespace {

cairo_matrix_t ToCairo(const player::Affine& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return out;
}

DrawItem::Op OpOf(player::PictureStep::Op op) {
  switch (op) {
    case player::PictureStep::Op::kDraw: return DrawItem::Op::kDraw;
    case player::PictureStep::Op::kPushMask: return DrawItem::Op::kPushMask;
    case player::PictureStep::Op::kBeginMasked: return DrawItem::Op::kBeginMasked;
    case player::PictureStep::Op::kPopMask: return DrawItem::Op::kPopMask;
  }
  return DrawItem::Op::kDraw;
}

}  // namespace

CairoArtist::CairoArtist(FontFamilies font_families)
    : font_families_(std::move(font_families)),
      library_(std::make_unique<CharacterLibrary>(font_families_)) {}

CairoArtist::~CairoArtist() = default;

void CairoArtist::MovieOpened(const swf::Movie& movie) {
  // The frame image's last items point into the old library: drop both together.
  frame_.reset();
  list_.clear();
  library_ = std::make_unique<CharacterLibrary>(font_families_);
  for (const swf::Tag& tag : movie.tags) library_->Define(tag);
}

bool CairoArtist::HitTest(const player::DisplayObject& object, const player::ArtContext& context,
                          double x, double y) {
  const PreparedCharacter* prepared = library_->Find(object.character_id());
  if (prepared == nullptr) return false;
  Look look;
  look.ratio = object.ratio;
  if (object.kind() == swf::CharacterKind::kEditText) look.text = object.text;
  return Contains(*prepared, ToCairo(context.world), x, y, look);
}

void CairoArtist::Paint(const player::Picture& picture, const player::PictureDiff& changes,
                        const swf::StageFit& fit, int width, int height) {
  if (!frame_) {
    frame_ = std::make_unique<FrameRenderer>(fit, width, height);
    frame_->SetBudget(budget_);
  } else {
    frame_->Refit(fit, width, height);
  }
  // One item for each step, so that the picture's changes name the items by their places;
  // a character this renderer could not prepare draws nothing.
  list_.clear();
  list_.reserve(picture.steps.size());
  for (const player::PictureStep& step : picture.steps) {
    DrawItem item = DrawItem::marker(OpOf(step.op));
    if (step.op == player::PictureStep::Op::kDraw) {
      item.character = library_->Find(step.character_id);
      item.matrix = ToCairo(step.world);
      item.color = step.color;
      item.look = Look{step.ratio, step.text};
    }
    list_.push_back(std::move(item));
  }
  ItemChanges items;
  items.whole = changes.whole;
  items.runs.reserve(changes.runs.size());
  for (const player::PictureChange& run : changes.runs) {
    items.runs.push_back({run.last_begin, run.last_end, run.begin, run.end});
  }
  last_redrawn_ = frame_->Render(list_, items, picture.background);
}

void CairoArtist::ShowFrame(cairo_t* cr) const {
  if (!frame_) return;
  cairo_save(cr);
  cairo_set_source_surface(cr, frame_->surface(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace velmora::render
