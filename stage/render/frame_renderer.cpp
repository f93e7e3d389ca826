#include "stage/render/frame_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "stage/render/draw.h"
#include "stage/render/paint.h"

namespace velmora::render {

bool DrawItem::operator==(const DrawItem& o) const {
  const cairo_matrix_t& a = matrix;
  const cairo_matrix_t& b = o.matrix;
  return op == o.op && character == o.character && a.xx == b.xx && a.yx == b.yx && a.xy == b.xy &&
         a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0 && color == o.color && look == o.look;
}

// One frame's share of the budget, spent as items are drawn.
class FrameRenderer::Allowance {
 public:
  // `gave_way`: the last frame gave way to input; while that input waits, every frame that
  // comes before it is handled gives way at once (a repaint for each event queued ahead of
  // a key would otherwise hold the key 20 ms each). `image_pixels`: the image's size, which
  // a stage-like frame covers a few times over.
  Allowance(const DrawBudget& budget, bool gave_way, std::size_t image_pixels)
      : budget_(budget),
        give_way_after_(gave_way ? 0 : budget.give_way_after_milliseconds),
        pixels_left_(budget.max_pixels),
        untimed_pixels_(kUntimedImages * image_pixels),
        start_(Clock::now()) {}

  // Takes `pixels` for one item; false once the budget is spent (and from then on). The
  // frame gives way to waiting input from its first item on; the clock's own limit counts
  // only past what a stage-like frame draws (five times the image's pixels, some thousands
  // of items), so that a slow or busy machine never cuts such a frame short (the stage
  // movie's full frame took 110 ms under Wine). In the image's pixels, not a fixed count:
  // a window at scale 2 has four times as many, and its stage's frame was cut on a busy
  // machine at every render, never drawn whole.
  bool Take(std::size_t pixels) {
    if (spent_) return false;
    if (pixels > pixels_left_) {
      spent_ = true;
      return false;
    }
    constexpr std::size_t kUntimedItems = 4096;
    const bool timed = used_ > untimed_pixels_ || items_ > kUntimedItems;
    const double elapsed = Milliseconds(Clock::now() - start_);
    if (timed && elapsed > budget_.max_milliseconds) {
      spent_ = true;
      out_of_time_ = true;
      return false;
    }
    if (elapsed >= give_way_after_ && InputWaiting(elapsed)) {
      spent_ = true;
      out_of_time_ = true;
      gave_way_ = true;
      return false;
    }
    pixels_left_ -= pixels;
    used_ += pixels;
    ++items_;
    return true;
  }
  bool spent() const { return spent_; }
  bool out_of_time() const { return out_of_time_; }
  bool gave_way() const { return gave_way_; }
  std::size_t used() const { return used_; }

 private:
  using Clock = std::chrono::steady_clock;
  static double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  }
  // Asked at most once a millisecond: the question may cost a call to the system.
  bool InputWaiting(double elapsed) {
    if (!budget_.input_waiting || elapsed < next_question_) return false;
    next_question_ = elapsed + 1;
    return budget_.input_waiting();
  }

  static constexpr std::size_t kUntimedImages = 5;

  const DrawBudget& budget_;
  double give_way_after_;
  std::size_t pixels_left_;
  std::size_t untimed_pixels_;
  std::size_t used_ = 0;
  std::size_t items_ = 0;
  Clock::time_point start_;
  double next_question_ = 0;
  bool spent_ = false;
  bool out_of_time_ = false;
  bool gave_way_ = false;
};

FrameRenderer::FrameRenderer(const swf::StageFit& fit, int width, int height) {
  Refit(fit, width, height);
}

FrameRenderer::FrameRenderer(const swf::Rect& frame, int width, int height)
    : FrameRenderer(swf::StageFit::Fit(frame, std::max(width, 1), std::max(height, 1)), width,
                    height) {}

FrameRenderer::~FrameRenderer() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  if (base_ != nullptr) cairo_surface_destroy(base_);
}

void FrameRenderer::Resize(int width, int height) {
  Refit(swf::StageFit::Fit(fit_.frame, std::max(width, 1), std::max(height, 1)), width, height);
}

void FrameRenderer::Refit(const swf::StageFit& fit, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (surface_ == nullptr || width != width_ || height != height_) {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (base_ != nullptr) cairo_surface_destroy(base_);
    width_ = width;
    height_ = height;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    base_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  } else if (fit == fit_ && valid_) {
    return;
  }
  fit_ = fit;
  stage_to_device_ = ToCairo(fit_);
  base_count_ = 0;
  valid_ = false;
}

void FrameRenderer::Invalidate() {
  valid_ = false;
  base_count_ = 0;
  last_boxes_.clear();
}

std::optional<FrameRenderer::Box> FrameRenderer::device_box(const DrawItem& item) const {
  if (item.op != DrawItem::Op::kDraw || item.character == nullptr) return std::nullopt;
  const swf::Bounds stage = StageBounds(*item.character, item.matrix, item.look);
  if (stage.empty) return std::nullopt;
  const swf::Bounds device = TransformBounds(stage, stage_to_device_);
  // Two pixels for anti-aliasing and for hairlines, which are a pixel wide at any scale.
  Box b{static_cast<int>(std::floor(device.x_min)) - 2,
        static_cast<int>(std::floor(device.y_min)) - 2,
        static_cast<int>(std::ceil(device.x_max)) + 2,
        static_cast<int>(std::ceil(device.y_max)) + 2};
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, width_);
  b.y1 = std::min(b.y1, height_);
  if (b.x0 >= b.x1 || b.y0 >= b.y1) return std::nullopt;
  return b;
}

namespace {

// Merges overlapping boxes so that no pixel is cleared and drawn twice. Past a few dozen
// boxes (many objects changed at once) one box around them all costs less than merging.
template <typename Box>
void Merge(std::vector<Box>& boxes) {
  constexpr std::size_t kMostBoxes = 32;
  if (boxes.size() > kMostBoxes) {
    Box all = boxes.front();
    for (const Box& b : boxes) {
      all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
             std::max(all.y1, b.y1)};
    }
    boxes = {all};
    return;
  }
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        Box& a = boxes[i];
        const Box& b = boxes[j];
        if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
          a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
               std::max(a.y1, b.y1)};
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
}

}  // namespace

// One box at a time: cairo rasterises through a single-box clip exactly as without a
// clip, so a partial redraw matches a full one; through a clip of several boxes its
// edge coverage differs by a few levels.
bool FrameRenderer::draw_items(cairo_t* cr, const DrawList& list, std::size_t begin,
                               std::size_t end, const Box& clip, Allowance& allowance) const {
  Canvas canvas(cr);
  // Once the allowance is spent no mask is begun (each costs a layer of its own, drawn or
  // not), and the masks begun are ended, so that the canvas ends as it began.
  int open = 0;     // masks begun here and not ended yet
  int skipped = 0;  // masks passed over whole, nested
  for (std::size_t i = begin; i < std::min(end, list.size()); ++i) {
    if (allowance.spent() && open == 0) break;
    const DrawItem& item = list[i];
    switch (item.op) {
      case DrawItem::Op::kDraw: {
        // An item outside the box adds nothing to it, as a mask or under one.
        const std::optional<Box>& b = i < last_boxes_.size() ? last_boxes_[i] : std::nullopt;
        if (skipped > 0 || item.character == nullptr || !b) break;
        const int w = std::min(b->x1, clip.x1) - std::max(b->x0, clip.x0);
        const int h = std::min(b->y1, clip.y1) - std::max(b->y0, clip.y0);
        if (w <= 0 || h <= 0) break;
        if (!allowance.Take(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))) break;
        canvas.Draw(*item.character, item.matrix, item.color, item.look);
        break;
      }
      case DrawItem::Op::kPushMask:
        // A mask takes its share of the clock even when it draws nothing.
        if (skipped > 0 || !allowance.Take(0)) {
          ++skipped;
        } else {
          canvas.PushMask();
          ++open;
        }
        break;
      case DrawItem::Op::kBeginMasked:
        if (skipped == 0) canvas.BeginMasked();
        break;
      case DrawItem::Op::kPopMask:
        if (skipped > 0) {
          --skipped;
        } else if (open > 0) {
          canvas.PopMask();
          --open;
        }
        break;
    }
  }
  return !allowance.spent();
}

void FrameRenderer::Redraw(const std::vector<Box>& boxes, const DrawList& list) {
  Allowance allowance(budget_, gave_way_, ImagePixels());
  for (const Box& b : boxes) {
    cairo_t* cr = cairo_create(surface_);
    cairo_rectangle(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (base_count_ > 0) {
      cairo_set_source_surface(cr, base_, 0, 0);
    } else {
      SetSourceColor(cr, {background_.r, background_.g, background_.b, 255});
    }
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_matrix(cr, &stage_to_device_);
    draw_items(cr, list, base_count_, list.size(), b, allowance);
    cairo_destroy(cr);
  }
  cairo_surface_flush(surface_);
  last_pixels_ = allowance.used();
  last_cut_short_ = allowance.spent();
  last_out_of_time_ = allowance.out_of_time();
  gave_way_ = allowance.gave_way();
  if (last_out_of_time_) valid_ = false;
}

// A change inside the base empties it, at no cost.
void FrameRenderer::NoteChange(std::size_t first_change) {
  if (first_change < base_count_) base_count_ = 0;
  previous_first_change_ = last_first_change_;
  last_first_change_ = first_change;
}

// The base holds the items below the first change of the last two changing frames (a key
// pressed and released). Building it costs about a full frame, so it is built on a frame
// where nothing changed, and only for a good step more, not for every key one place
// higher. It never ends inside a mask.
void FrameRenderer::GrowBase(const DrawList& list) {
  const std::size_t step = std::max<std::size_t>(16, list.size() / 8);
  const std::size_t stable = std::min(last_first_change_, previous_first_change_);
  if (stable < base_count_ + step) return;
  int open_masks = 0;
  std::size_t wanted = 0;
  for (std::size_t i = 0; i < stable && i < list.size(); ++i) {
    if (list[i].op == DrawItem::Op::kPushMask) ++open_masks;
    if (list[i].op == DrawItem::Op::kPopMask) --open_masks;
    if (open_masks == 0) wanted = i + 1;
  }
  if (wanted <= base_count_) return;
  cairo_t* cr = cairo_create(base_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetSourceColor(cr, {background_.r, background_.g, background_.b, 255});
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_matrix(cr, &stage_to_device_);
  Allowance allowance(budget_, gave_way_, ImagePixels());
  const bool whole = draw_items(cr, list, 0, wanted, {0, 0, width_, height_}, allowance);
  cairo_destroy(cr);
  cairo_surface_flush(base_);
  // A base that the budget cut short would show less than the frame: none is kept.
  base_count_ = whole ? wanted : 0;
}

// Whether `changes` can be laid over the last list: runs in order, within both lists, with
// as many unchanged items before each run (and after the last) in one list as in the other.
bool FrameRenderer::Follows(const ItemChanges& changes, std::size_t size) const {
  std::size_t last = 0, next = 0;  // past the last run
  for (const ItemChanges::Run& run : changes.runs) {
    if (run.last_begin < last || run.begin < next || run.last_end < run.last_begin ||
        run.end < run.begin || run.last_end > last_boxes_.size() || run.end > size ||
        run.last_begin - last != run.begin - next) {
      return false;
    }
    last = run.last_end;
    next = run.end;
  }
  return last_boxes_.size() - last == size - next;
}

std::size_t FrameRenderer::Render(const DrawList& list, const ItemChanges& changes,
                                  const swf::Rgba& background) {
  std::vector<Box> boxes;
  std::vector<std::optional<Box>> now(list.size());
  auto dirty = [&boxes](const std::optional<Box>& b) {
    if (b) boxes.push_back(*b);
  };
  std::size_t first_change = list.size();
  if (!valid_ || background != background_ || changes.whole || !Follows(changes, list.size())) {
    boxes.push_back({0, 0, width_, height_});
    for (std::size_t i = 0; i < list.size(); ++i) now[i] = device_box(list[i]);
    first_change = 0;
    base_count_ = 0;
  } else {
    // What stayed keeps its box; what went clears its own, what came draws in its own.
    std::size_t last = 0, next = 0;
    auto keep_until = [&](std::size_t end) {
      while (next < end) now[next++] = last_boxes_[last++];
    };
    for (const ItemChanges::Run& run : changes.runs) {
      keep_until(run.begin);
      for (std::size_t i = run.last_begin; i < run.last_end; ++i) dirty(last_boxes_[i]);
      for (std::size_t i = run.begin; i < run.end; ++i) {
        now[i] = device_box(list[i]);
        dirty(now[i]);
      }
      first_change = std::min(first_change, run.begin);
      last = run.last_end;
      next = run.end;
    }
    keep_until(list.size());
  }
  background_ = background;
  valid_ = true;
  last_boxes_ = std::move(now);
  Merge(boxes);
  last_pixels_ = 0;
  last_cut_short_ = false;
  last_out_of_time_ = false;
  if (boxes.empty()) {
    GrowBase(list);
    return 0;
  }
  NoteChange(first_change);
  Redraw(boxes, list);
  return boxes.size();
}

}  // namespace velmora::render
