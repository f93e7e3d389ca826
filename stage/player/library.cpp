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
    if (tag.get<swf::ShowFrame>() != nullptr) {
      def.frames.push_back(std::move(current));
      current = FrameDef{};
    } else if (tag.get<swf::PlaceObject2>() != nullptr ||
               tag.get<swf::RemoveObject>() != nullptr ||
               tag.get<swf::RemoveObject2>() != nullptr) {
      current.display.push_back(&tag);
    } else if (const auto* sound = tag.get<swf::StartSound>()) {
      current.sounds.push_back(sound);
    } else if (const auto* script = tag.get<swf::DoAction>()) {
      current.scripts.push_back(script);
    } else if (const auto* label = tag.get<swf::FrameLabel>()) {
      def.labels.emplace(Lower(label->name), static_cast<int>(def.frames.size()) + 1);
    }
  }
  if (def.frames.empty()) def.frames.emplace_back();
  return def;
}

Library::Library(const swf::Movie& movie) : main_(BuildTimeline(movie.tags)) {
  for (const swf::Tag& tag : movie.tags) {
    Character ch;
    ch.tag = &tag;
    uint16_t id = 0;
    if (const auto* t = tag.get<swf::DefineShape>()) {
      ch.kind = CharacterKind::kShape, id = t->id;
    } else if (const auto* m = tag.get<swf::DefineMorphShape>()) {
      ch.kind = CharacterKind::kMorphShape, id = m->id;
    } else if (const auto* s = tag.get<swf::DefineSprite>()) {
      ch.kind = CharacterKind::kSprite, id = s->id;
      ch.timeline = BuildTimeline(s->tags);
    } else if (const auto* b = tag.get<swf::DefineButton2>()) {
      ch.kind = CharacterKind::kButton, id = b->id;
    } else if (const auto* x = tag.get<swf::DefineText>()) {
      ch.kind = CharacterKind::kText, id = x->id;
    } else if (const auto* e = tag.get<swf::DefineEditText>()) {
      ch.kind = CharacterKind::kEditText, id = e->id;
    } else if (const auto* p = tag.get<swf::DefineBitsLossless>()) {
      ch.kind = CharacterKind::kBitmap, id = p->id;
    } else if (const auto* f = tag.get<swf::DefineFont2>()) {
      ch.kind = CharacterKind::kFont, id = f->id;
    } else if (const auto* d = tag.get<swf::DefineSound>()) {
      ch.kind = CharacterKind::kSound, id = d->id;
    } else {
      continue;
    }
    // The first definition of an id wins; a later duplicate is ignored.
    characters_.emplace(id, std::move(ch));
  }
}

const Character* Library::Find(uint16_t id) const {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : &it->second;
}

}  // namespace velmora::player
