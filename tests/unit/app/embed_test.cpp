// velmora_embed carries a file's exact bytes, whatever they are, and an empty file too.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "embedded/embed_test_bytes.h"
#include "embedded/embed_test_empty.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbedTest, CarriesTheFilesExactBytes) {
  const std::vector<std::uint8_t> expected = ReadFile(VELMORA_FIXTURES "/bytes.bin");
  ASSERT_EQ(expected.size(), 771u);
  const auto& embedded = velmora::embedded::embed_test_bytes;
  EXPECT_EQ(std::vector<std::uint8_t>(embedded.begin(), embedded.end()), expected);
  EXPECT_TRUE(velmora::embedded::embed_test_empty.empty());
}

}  // namespace
