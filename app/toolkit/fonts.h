// Font matching for the labels' face names: run-time alias rules that map the requested
// Chinese family names to good installed faces.
#pragma once

namespace velmora::toolkit {

// Adds the alias rules to fontconfig's current configuration, once; call it before any
// text is laid out. Safe to call again.
void InstallFontAliases();

}  // namespace velmora::toolkit
