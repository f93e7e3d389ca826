// Font matching for the labels' face names: the requested Chinese family names mapped to
// good installed faces (fontconfig alias rules on Linux, family lists on Windows).
#pragma once

#include <string>
#include <string_view>

namespace velmora::toolkit {

// Adds the alias rules to fontconfig's current configuration, once; call it before any
// text is laid out. Safe to call again. Does nothing where pango does not use fontconfig.
void InstallFontAliases();

// The family list to ask pango for in place of a face name. On Windows: the name itself,
// then its English name and the nearest faces the system ships with, then a generic
// family, so that a missing face still gives a face of the same kind rather than whatever
// comes first. Elsewhere the name itself: the alias rules map it.
std::string FaceFamilies(const std::string& face);

// What the labels tell the user when no installed face can draw some character of their
// text, which pango then draws as a box: without it the title and the score would turn
// into boxes without a word.
inline constexpr std::string_view kNoFaceForLabels =
    "no installed font can draw the song's title or score, which show as boxes: install a "
    "font with Chinese characters, such as Noto Sans CJK";

}  // namespace velmora::toolkit
