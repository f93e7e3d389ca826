// Font matching for the labels' face names: the requested Chinese family names mapped to
// good installed faces (fontconfig alias rules on Linux, family lists on Windows).
#pragma once

#include <string>

namespace velmora::toolkit {

// Adds the alias rules to fontconfig's current configuration, once; call it before any
// text is laid out. Safe to call again. Does nothing where pango does not use fontconfig.
void InstallFontAliases();

// The family list to ask pango for in place of a face name. On Windows: the name itself,
// then its English name and the nearest faces the system ships with, then a generic
// family, so that a missing face still gives a face of the same kind rather than whatever
// comes first. Elsewhere the name itself: the alias rules map it.
std::string FaceFamilies(const std::string& face);

}  // namespace velmora::toolkit
