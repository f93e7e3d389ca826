#include "app/platform/links.h"

#include <gtest/gtest.h>

#include <string_view>

namespace velmora::platform {
namespace {

TEST(LinksTest, OnlyTextsWithASchemeAreLinks) {
  const struct {
    std::string_view target;
    bool link;
  } cases[] = {
      {"https://example.org/", true},
      {"tencent://message/?uin=10000", true},
      {"mailto:someone@example.org", true},
      {"x-my.app+v2:open", true},
      {"C:\\Windows\\notepad.exe", false},  // a drive letter is no scheme
      {"notepad.exe", false},
      {"..\\velmora.exe", false},
      {"", false},
      {":nothing", false},
      {"1http://example.org", false},
      {"ht tp://example.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasUrlScheme(c.target), c.link) << c.target;
}

}  // namespace
}  // namespace velmora::platform
