#pragma once
// Characters made ready for drawing: each definition tag is turned once into cached
// cairo paths, decoded bitmap surfaces and style data, so that drawing a frame does no
// parsing and no path construction.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "stage/swf/tags.h"

namespace velmora::render {

struct CharacterArt;  // the prepared data, private to the renderer
class CharacterLibrary;

// What may differ between two instances of one character.
struct Look {
  uint16_t ratio = 0;                 // morph shapes: 0 start .. 65535 end
  std::optional<std::string> text{};  // edit texts: shown text (else the initial text)
  bool operator==(const Look&) const = default;
};

class PreparedCharacter {
 public:
  PreparedCharacter();
  ~PreparedCharacter();
  PreparedCharacter(PreparedCharacter&&) noexcept;
  PreparedCharacter& operator=(PreparedCharacter&&) noexcept;

  // Nullopt for what is not drawn here: sprites and buttons (the engine walks their
  // parts itself), sounds.
  std::optional<swf::CharacterKind> kind() const;
  uint16_t id() const;
  // Why the character draws nothing although its tag is a drawable kind (bad records,
  // a bitmap that does not decode, a missing font); empty when all is well.
  const std::string& problem() const;

  const CharacterArt& art() const { return *art_; }
  CharacterArt& art() { return *art_; }

 private:
  std::unique_ptr<CharacterArt> art_;
};

// Prepares one definition tag. Characters it refers to (bitmaps of bitmap fills, fonts
// of texts) are looked up in `library`, so they must be defined
// there first, as a movie file orders them.
PreparedCharacter Prepare(const swf::Tag& tag, const CharacterLibrary& library);

// Prepared characters by id; pointers stay valid while the library lives.
// The families pango is asked for to draw a device font of this name: the host's own list
// for the face, where it knows one (on Windows a Chinese face goes by an English name
// outside China).
using FontFamilies = std::function<std::string(const std::string& name)>;

class CharacterLibrary {
 public:
  // A device font is asked for by its name alone, or by what `font_families` makes of it.
  CharacterLibrary() = default;
  explicit CharacterLibrary(FontFamilies font_families)
      : font_families_(std::move(font_families)) {}

  // Prepares and keeps a definition tag; tags that define nothing drawable are ignored.
  // A second definition of an id is ignored, as players do (the first stays valid).
  const PreparedCharacter* Define(const swf::Tag& tag);
  const PreparedCharacter* Find(uint16_t id) const;
  std::string FamiliesOf(const std::string& font_name) const {
    return font_families_ ? font_families_(font_name) : font_name;
  }

 private:
  FontFamilies font_families_;
  std::unordered_map<uint16_t, std::unique_ptr<PreparedCharacter>> characters_;
};

}  // namespace velmora::render
