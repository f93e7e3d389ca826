#pragma once
// The running timelines: every clip carried to its frames, its children kept as the
// frames' display tags place them, characters instantiated and button parts built; frame
// scripts queued, to run once the work that reached the frame is done.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "stage/player/display.h"
#include "stage/player/interpreter.h"
#include "stage/player/library.h"
#include "stage/player/object.h"
#include "stage/player/sound_sink.h"

namespace velmora::player {

struct SlotState;  // a display slot as a timeline's tags describe it (timelines.cpp)

class Timelines {
 public:
  static constexpr int kMaxScriptsPerDrain = 1000;

  // Makes the root on the library's main timeline, before its first frame. `sound` may be
  // null (sound starts are dropped); `log` takes what a movie gets wrong.
  Timelines(const Library& library, Heap& heap, Interpreter& vm,
            std::function<void(const std::string&)> log, SoundSink* sound);

  DisplayObject& root() const { return *root_; }
  uint64_t ticks() const { return ticks_; }

  // What scripts ask of a clip: a frame (clamped to its timeline) or a label, and then
  // play or stop. A label is matched without regard to case; false when there is none.
  void GotoFrame(DisplayObject& clip, int frame, bool play);
  bool GotoLabel(DisplayObject& clip, const std::string& label, bool play);

  // One tick of the clock: every playing timeline one frame on, the parent before its
  // children in depth order; what this tick placed waits for the next.
  void Advance();

  // Shows the button's records of `state` (its hit records stay as they were built).
  void ShowButtonState(DisplayObject& button, ButtonState state);

  // Runs the queued frame scripts, and whatever they queue, then gives every edit text
  // bound to a variable that variable's value.
  void Settle();

  // The clips under the root that run scripts (the root first, parents before children).
  std::vector<DisplayObject*> Clips() const;
  // The clips that queued scripts are waiting to run on: roots for the collector.
  void Roots(std::vector<Object*>& out) const;

 private:
  using DepthState = std::map<int, SlotState>;
  struct Queued {
    DisplayObject* clip;
    const swf::DoAction* script;
  };

  static void Detach(DisplayObject& o);  // it and all under it are removed
  void Goto(DisplayObject& clip, int frame);
  void Reconcile(DisplayObject& clip, const DepthState& desired, bool rebuild);
  DisplayObject* Instantiate(DisplayObject& parent, int depth, const SlotState& slot);
  void BuildButtonParts(DisplayObject& button);
  void StartSound(const swf::StartSound& start, const DisplayObject& clip);
  void Advance(DisplayObject& clip, int level);
  void UpdateTexts(DisplayObject& o, int level);

  const Library& library_;
  Heap& heap_;
  Interpreter& vm_;
  std::function<void(const std::string&)> log_;
  SoundSink* sound_;
  DisplayObject* root_ = nullptr;
  std::deque<Queued> queue_;
  uint64_t ticks_ = 0;
};

}  // namespace velmora::player
