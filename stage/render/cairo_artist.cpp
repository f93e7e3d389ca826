#include "stage/render/cairo_artist.h"

#include <utility>

namespace velmora::render {

namespace {

cairo_matrix_t ToCairo(const player::Affine& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return out;
}

Look LookOf(const player::DisplayObject& object) {
  Look look;
  look.ratio = object.ratio;
  if (object.kind() == swf::CharacterKind::kEditText) look.text = object.text;
  return look;
}

}  // namespace

CairoArtist::CairoArtist(FontFamilies font_families)
    : font_families_(std::move(font_families)),
      library_(std::make_unique<CharacterLibrary>(font_families_)) {}

CairoArtist::~CairoArtist() = default;

void CairoArtist::MovieOpened(const swf::Movie& movie) {
  // The frame image's last list points into the old library: drop both together.
  frame_.reset();
  list_.clear();
  canvas_.reset();
  open_masks_ = 0;
  library_ = std::make_unique<CharacterLibrary>(font_families_);
  for (const swf::Tag& tag : movie.tags) library_->define(tag);
}

const PreparedCharacter* CairoArtist::Prepared(const player::DisplayObject& object) const {
  return library_->find(object.character_id());
}

bool CairoArtist::BeginFrame(cairo_t*, const swf::StageFit& fit, int width, int height,
                             const swf::Rgba& background) {
  if (!frame_) {
    frame_ = std::make_unique<FrameRenderer>(fit, width, height);
    frame_->set_budget(budget_);
  } else {
    frame_->refit(fit, width, height);
  }
  background_ = background;
  list_.clear();
  recording_ = true;
  return true;
}

void CairoArtist::EndFrame(cairo_t* cr) {
  recording_ = false;
  last_redrawn_ = frame_->render(list_, background_);
  cairo_save(cr);
  cairo_set_source_surface(cr, frame_->surface(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CairoArtist::Draw(cairo_t* cr, const player::DisplayObject& object,
                       const player::ArtContext& context) {
  const PreparedCharacter* prepared = Prepared(object);
  if (prepared == nullptr) return;
  const cairo_matrix_t matrix = ToCairo(context.world);
  if (recording_) {
    list_.push_back(DrawItem::draw(*prepared, matrix, context.color, LookOf(object)));
  } else if (canvas_) {
    canvas_->draw(*prepared, matrix, context.color, LookOf(object));
  } else {
    render::Draw(cr, *prepared, matrix, context.color, LookOf(object));
  }
}

bool CairoArtist::HitTest(const player::DisplayObject& object, const player::ArtContext& context,
                          double x, double y) {
  const PreparedCharacter* prepared = Prepared(object);
  return prepared != nullptr && Contains(*prepared, ToCairo(context.world), x, y, LookOf(object));
}

void CairoArtist::PushMask(cairo_t* cr) {
  if (recording_) {
    list_.push_back(DrawItem::marker(DrawItem::Op::kPushMask));
    return;
  }
  if (!canvas_) canvas_ = std::make_unique<Canvas>(cr);
  ++open_masks_;
  canvas_->push_mask();
}

void CairoArtist::BeginMasked(cairo_t*) {
  if (recording_) {
    list_.push_back(DrawItem::marker(DrawItem::Op::kBeginMasked));
  } else if (canvas_) {
    canvas_->begin_masked();
  }
}

void CairoArtist::PopMask(cairo_t*) {
  if (recording_) {
    list_.push_back(DrawItem::marker(DrawItem::Op::kPopMask));
    return;
  }
  if (!canvas_) return;
  canvas_->pop_mask();
  if (--open_masks_ == 0) canvas_.reset();
}

}  // namespace velmora::render
