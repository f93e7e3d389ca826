#include "app/platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder with a Chinese name per test, so every call crosses the UTF-16 boundary.
class WindowsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           fs::path(u8"velmora-文件-" +
                    std::u8string(reinterpret_cast<const char8_t*>(
                        ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    fs::remove_all(dir_);
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The UTF-8 name the platform layer takes.
  std::string Path(const std::string& name) const {
    const std::u8string utf8 =
        (dir_ / fs::path(reinterpret_cast<const char8_t*>(name.c_str()))).u8string();
    return {utf8.begin(), utf8.end()};
  }
  fs::path Native(const std::string& name) const {
    return dir_ / fs::path(reinterpret_cast<const char8_t*>(name.c_str()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

const std::vector<std::uint8_t> kBytes{'S', 'W', 'F', 0, 255, '\n', '\r'};

TEST_F(WindowsFilesTest, TheTemporaryFolderIsAFolderEndingInABackslash) {
  const std::string folder = SystemTemporaryFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(EntryExists(folder));
}

TEST_F(WindowsFilesTest, ANewFileGetsExactlyTheBytes) {
  ASSERT_TRUE(WriteNewFile(Path("乐谱.swf"), kBytes));
  EXPECT_EQ(Read("乐谱.swf"), std::string(kBytes.begin(), kBytes.end()));
  EXPECT_TRUE(EntryExists(Path("乐谱.swf")));
  EXPECT_TRUE(WriteNewFile(Path("empty"), {}));
  EXPECT_TRUE(EntryExists(Path("empty")));
}

TEST_F(WindowsFilesTest, AnExistingEntryIsLeftAloneAndTheWriteFails) {
  std::ofstream(Native("taken"), std::ios::binary) << "old";
  fs::create_directory(Native("folder"));
  EXPECT_FALSE(WriteNewFile(Path("taken"), kBytes));
  EXPECT_EQ(Read("taken"), "old");
  EXPECT_FALSE(WriteNewFile(Path("folder"), kBytes));
  EXPECT_TRUE(fs::is_directory(Native("folder")));
}

TEST_F(WindowsFilesTest, EntryExistsForFilesAndFoldersOnly) {
  std::ofstream(Native("file")) << "x";
  fs::create_directory(Native("文件夹"));
  EXPECT_TRUE(EntryExists(Path("file")));
  EXPECT_TRUE(EntryExists(Path("文件夹")));
  EXPECT_FALSE(EntryExists(Path("missing")));
  EXPECT_FALSE(EntryExists(""));
}

TEST_F(WindowsFilesTest, NoFileForAnEmptyPathOrAMissingFolder) {
  EXPECT_FALSE(WriteNewFile("", kBytes));
  EXPECT_FALSE(WriteNewFile(Path("missing\\file"), kBytes));
}

}  // namespace
}  // namespace velmora::platform
