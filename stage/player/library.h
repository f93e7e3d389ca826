#pragma once
// What a parsed movie defines, arranged for playing: its characters by id and, for the
// main timeline and every sprite, the control tags of each frame.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "stage/swf/movie.h"
#include "stage/swf/tags.h"

namespace velmora::player {

// The control tags of one frame, in the three groups a frame is carried out in.
struct FrameDef {
  std::vector<const swf::Tag*> display;  // PlaceObject2, RemoveObject, RemoveObject2
  std::vector<const swf::StartSound*> sounds;
  std::vector<const swf::DoAction*> scripts;
};

struct TimelineDef {
  std::vector<FrameDef> frames;       // at least one
  std::map<std::string, int> labels;  // lower-cased label -> 1-based frame
  int frame_count() const { return static_cast<int>(frames.size()); }
};

struct Character {
  swf::CharacterKind kind = swf::CharacterKind::kShape;
  const swf::Tag* tag = nullptr;  // the defining tag, alive as long as the movie
  TimelineDef timeline;           // sprites only

  template <typename T>
  const T& as() const {
    return *tag->Get<T>();
  }
};

class Library {
 public:
  // Builds from the movie, which must outlive the library.
  explicit Library(const swf::Movie& movie);

  const Character* Find(uint16_t id) const;
  const TimelineDef& main_timeline() const { return main_; }

 private:
  std::map<uint16_t, Character> characters_;
  TimelineDef main_;
};

// Groups the tags of one timeline into frames. Tags after the last ShowFrame belong to
// no shown frame and are dropped, as players do.
TimelineDef BuildTimeline(const std::vector<swf::Tag>& tags);

}  // namespace velmora::player
