#include "stage/player/render_artist.h"

namespace velmora::player {

namespace {

cairo_matrix_t ToCairo(const Affine& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return out;
}

render::Look LookOf(const DisplayObject& object) {
  render::Look look;
  look.ratio = object.ratio;
  if (object.kind() == swf::CharacterKind::kEditText) look.text = object.text;
  return look;
}

}  // namespace

RenderArtist::RenderArtist() : library_(std::make_unique<render::CharacterLibrary>()) {}

RenderArtist::~RenderArtist() = default;

void RenderArtist::MovieOpened(const swf::Movie& movie) {
  // The frame image's last list points into the old library: drop both together.
  frame_.reset();
  list_.clear();
  canvas_.reset();
  open_masks_ = 0;
  library_ = std::make_unique<render::CharacterLibrary>();
  for (const swf::Tag& tag : movie.tags) library_->define(tag);
}

const render::PreparedCharacter* RenderArtist::Prepared(const DisplayObject& object) const {
  return library_->find(object.character_id());
}

bool RenderArtist::BeginFrame(cairo_t*, const swf::Rect& frame, int width, int height,
                              const swf::Rgba& background) {
  if (!frame_ || !(frame == frame_rect_)) {
    frame_ = std::make_unique<render::FrameRenderer>(frame, width, height);
    frame_rect_ = frame;
  } else if (cairo_image_surface_get_width(frame_->surface()) != width ||
             cairo_image_surface_get_height(frame_->surface()) != height) {
    frame_->resize(width, height);
  }
  background_ = background;
  list_.clear();
  recording_ = true;
  return true;
}

void RenderArtist::EndFrame(cairo_t* cr) {
  recording_ = false;
  last_redrawn_ = frame_->render(list_, background_);
  cairo_save(cr);
  cairo_set_source_surface(cr, frame_->surface(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

void RenderArtist::Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) {
  const render::PreparedCharacter* prepared = Prepared(object);
  if (prepared == nullptr) return;
  const cairo_matrix_t matrix = ToCairo(context.world);
  if (recording_) {
    list_.push_back(render::DrawItem::draw(*prepared, matrix, context.color, LookOf(object)));
  } else if (canvas_) {
    canvas_->draw(*prepared, matrix, context.color, LookOf(object));
  } else {
    render::Draw(cr, *prepared, matrix, context.color, LookOf(object));
  }
}

bool RenderArtist::HitTest(const DisplayObject& object, const ArtContext& context, double x,
                           double y) {
  const render::PreparedCharacter* prepared = Prepared(object);
  return prepared != nullptr &&
         render::Contains(*prepared, ToCairo(context.world), x, y, LookOf(object));
}

void RenderArtist::PushMask(cairo_t* cr) {
  if (recording_) {
    list_.push_back(render::DrawItem::marker(render::DrawItem::Op::PushMask));
    return;
  }
  if (!canvas_) canvas_ = std::make_unique<render::Canvas>(cr);
  ++open_masks_;
  canvas_->push_mask();
}

void RenderArtist::BeginMasked(cairo_t*) {
  if (recording_) {
    list_.push_back(render::DrawItem::marker(render::DrawItem::Op::BeginMasked));
  } else if (canvas_) {
    canvas_->begin_masked();
  }
}

void RenderArtist::PopMask(cairo_t*) {
  if (recording_) {
    list_.push_back(render::DrawItem::marker(render::DrawItem::Op::PopMask));
    return;
  }
  if (!canvas_) return;
  canvas_->pop_mask();
  if (--open_masks_ == 0) canvas_.reset();
}

}  // namespace velmora::player
