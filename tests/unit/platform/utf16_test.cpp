#include "app/platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::platform {
namespace {

struct Both {
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf16Test, ValidTextConvertsBothWaysUnchanged) {
  const Both cases[] = {
      {"", u""},
      {"Velmora", u"Velmora"},
      {"C:\\Users\\李\\Temp\\", u"C:\\Users\\李\\Temp\\"},
      {"运行时出错!\n", u"运行时出错!\n"},
      {"\xC2\xA9", u"\u00A9"},              // two bytes
      {"\xEF\xBF\xBD", u"\uFFFD"},          // the last of the three-byte plane
      {"\xF0\x9F\x8E\xB9", u"\U0001F3B9"},  // a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},  // the highest value
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Both& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf16Test, BadUtf8BecomesReplacementCharactersAndTheRestSurvives) {
  const Both cases[] = {
      {"\x80z", u"\uFFFDz"},            // a stray continuation byte
      {"\xC0\xAFz", u"\uFFFD\uFFFDz"},  // an overlong '/'
      {"\xE4\xB8", u"\uFFFD\uFFFD"},    // cut off at the end
      {"\xE4"
       "Az",
       u"\uFFFDAz"},                                      // cut off by a plain character
      {"\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},          // a surrogate spelt in UTF-8
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xFFz", u"\uFFFDz"},
  };
  for (const Both& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD83C"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDFB9z"), "\xEF\xBF\xBDz");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83C\xD83C\xDFB9"), "\xEF\xBF\xBD\xF0\x9F\x8E\xB9");
}

}  // namespace
}  // namespace velmora::platform
