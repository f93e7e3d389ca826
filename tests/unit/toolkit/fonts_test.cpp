#include "app/toolkit/fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace velmora::toolkit {
namespace {

// The family fontconfig picks for a requested family name, as pango asks for it.
std::string MatchedFamily(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string name;
  FcChar8* found = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch) {
    name = reinterpret_cast<const char*>(found);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return name;
}

TEST(FontAliasesTest, TheLabelsFacesMapToInstalledChineseFaces) {
  InstallFontAliases();
  InstallFontAliases();  // a second call changes nothing
  const std::string sans = MatchedFamily("微软雅黑");
  EXPECT_TRUE(sans == "Noto Sans CJK SC" || sans == "WenQuanYi Micro Hei") << sans;
  const std::string kai = MatchedFamily("仿宋");
  EXPECT_TRUE(kai == "AR PL UKai CN" || kai == "Noto Serif CJK SC") << kai;
}

}  // namespace
}  // namespace velmora::toolkit
