#pragma once
// Pointer routing: which button, or clip with mouse handlers, lies under the pointer, and
// what a move, a press or a release sends it (a button's state change with its condition
// actions, a clip's onPress, onRelease, onRollOver ...); the cursor that follows from it.

#include <functional>
#include <utility>
#include <vector>

#include "stage/player/character_artist.h"
#include "stage/player/display.h"
#include "stage/player/interpreter.h"
#include "stage/player/library.h"
#include "stage/player/object.h"
#include "stage/player/timelines.h"

namespace velmora::player {

enum class CursorShape { kArrow, kHand };

class PointerRouter {
 public:
  // `settle` runs what the handlers queued; it is called after every change of what lies
  // under the pointer and after a press and a release.
  PointerRouter(Timelines& timelines, Interpreter& vm, CharacterArtist& artist,
                const Library& library, std::function<void()> settle)
      : timelines_(timelines),
        vm_(vm),
        artist_(artist),
        library_(library),
        settle_(std::move(settle)) {}

  // Positions in stage twips.
  void MoveTo(double x, double y);
  void Leave();
  void Press();
  void Release();
  // What lies under a still pointer may have changed with a frame.
  void Recheck();

  CursorShape Cursor() const;
  // The objects under and pressed by the pointer: roots for the collector.
  void Roots(std::vector<Object*>& out) const;

 private:
  void UpdateHover();
  DisplayObject* MouseTarget(DisplayObject& container, int level);
  bool ArtworkHit(DisplayObject& o, int level);
  bool ChildrenArtworkHit(DisplayObject& o, int level);
  static std::vector<DisplayObject*> MasksOf(const DisplayObject& container);
  bool MaskAdmits(const std::vector<DisplayObject*>& masks, int depth, int level);
  bool HasMouseHandlers(DisplayObject& clip) const;
  void ButtonTransition(DisplayObject& button, uint16_t condition, ButtonState state);
  void CallClipHandler(DisplayObject& clip, const char* name);

  Timelines& timelines_;
  Interpreter& vm_;
  CharacterArtist& artist_;
  const Library& library_;
  std::function<void()> settle_;
  double x_ = 0, y_ = 0;  // stage twips
  bool inside_ = false;
  DisplayObject* hovered_ = nullptr;
  DisplayObject* pressed_ = nullptr;
};

}  // namespace velmora::player
