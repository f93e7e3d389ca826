#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "app/toolkit/fonts.h"

namespace velmora::toolkit {
namespace {

// The family pango's Windows font map settles on for a family list.
std::string LoadedFamily(const std::string& families) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  pango_context_set_language(context, pango_language_from_string("zh-cn"));
  PangoFontDescription* wanted = pango_font_description_from_string("");
  pango_font_description_set_family(wanted, families.c_str());
  pango_font_description_set_absolute_size(wanted, 16 * PANGO_SCALE);
  PangoFont* font = pango_font_map_load_font(map, context, wanted);
  std::string family;
  if (font != nullptr) {
    PangoFontDescription* got = pango_font_describe(font);
    if (const char* name = pango_font_description_get_family(got)) family = name;
    pango_font_description_free(got);
    g_object_unref(font);
  }
  pango_font_description_free(wanted);
  g_object_unref(context);
  return family;
}

TEST(FaceFamiliesTest, EachLabelFaceLoadsAFontEvenWhereTheFaceIsMissing) {
  for (const std::string face : {"微软雅黑", "仿宋", "宋体"}) {
    const std::string families = FaceFamilies(face);
    EXPECT_EQ(families.rfind(face + ",", 0), 0u) << "the face itself comes first: " << families;
    EXPECT_FALSE(LoadedFamily(families).empty()) << face;
  }
}

TEST(FaceFamiliesTest, AnotherFaceIsAskedForByItsOwnName) {
  EXPECT_EQ(FaceFamilies("Tahoma"), "Tahoma");
}

}  // namespace
}  // namespace velmora::toolkit
