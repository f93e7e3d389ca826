#include "stage/player/library.h"

#include <algorithm>
#include <cctype>

namespace velmora::player {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TimelineDef BuildTimeline(const std::vector<swf::Tag>& tags) {
  TimelineDef def;
  FrameDef current;
  for (const swf::Tag& tag : tags) {
    if (tag.Get<swf::ShowFrame>() != nullptr) {
      def.frames.push_back(std::move(current));
      current = FrameDef{};
    } else if (tag.Get<swf::PlaceObject2>() != nullptr || tag.Get<swf::RemoveObject>() != nullptr ||
               tag.Get<swf::RemoveObject2>() != nullptr) {
      current.display.push_back(&tag);
    } else if (const auto* sound = tag.Get<swf::StartSound>()) {
      current.sounds.push_back(sound);
    } else if (const auto* script = tag.Get<swf::DoAction>()) {
      current.scripts.push_back(script);
    } else if (const auto* label = tag.Get<swf::FrameLabel>()) {
      def.labels.emplace(Lower(label->name), static_cast<int>(def.frames.size()) + 1);
    }
  }
  if (def.frames.empty()) def.frames.emplace_back();
  return def;
}

Library::Library(const swf::Movie& movie) : main_(BuildTimeline(movie.tags)) {
  for (const swf::Tag& tag : movie.tags) {
    const auto defined = swf::DefinedCharacter(tag);
    if (!defined) continue;
    Character ch;
    ch.kind = defined->kind;
    ch.tag = &tag;
    if (const auto* s = tag.Get<swf::DefineSprite>()) ch.timeline = BuildTimeline(s->tags);
    // The first definition of an id wins; a later duplicate is ignored.
    characters_.emplace(defined->id, std::move(ch));
  }
}

const Character* Library::Find(uint16_t id) const {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

}  // namespace velmora::player
