#include "app/platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::platform {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path dir_;
};

const std::vector<std::uint8_t> kBytes{'S', 'W', 'F', 0, 255, '\n', '\r'};

TEST_F(FilesTest, TemporaryFolderEndsInTheSeparator) {
  const std::string plain = dir_.string();
  EXPECT_EQ(TemporaryFolderFrom(plain.c_str()), plain + "/");
  EXPECT_EQ(TemporaryFolderFrom((plain + "/").c_str()), plain + "/");
}

TEST_F(FilesTest, TemporaryFolderFallsBackWhenTmpdirIsUnusable) {
  const std::string fallback = dir_.string();
  Put(Path("a-file"), "x");
  for (const std::string& tmpdir : {std::string(), Path("missing"), Path("a-file")}) {
    EXPECT_EQ(TemporaryFolderFrom(tmpdir.c_str(), fallback.c_str()), fallback + "/")
        << "TMPDIR=" << tmpdir;
  }
  EXPECT_EQ(TemporaryFolderFrom(nullptr, fallback.c_str()), fallback + "/");
}

TEST_F(FilesTest, TemporaryFolderSkipsAFolderWeCannotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::create_directory(Path("locked"));
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string fallback = dir_.string();
  EXPECT_EQ(TemporaryFolderFrom(Path("locked").c_str(), fallback.c_str()), fallback + "/");
}

TEST_F(FilesTest, TemporaryFolderIsEmptyWhenNothingIsUsable) {
  EXPECT_EQ(TemporaryFolderFrom(nullptr, Path("missing").c_str()), "");
  EXPECT_EQ(TemporaryFolderFrom(Path("gone").c_str(), Path("missing").c_str()), "");
}

TEST_F(FilesTest, EntryExistsForEveryKindOfEntry) {
  Put(Path("file"), "x");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  EXPECT_TRUE(EntryExists(Path("file")));
  EXPECT_TRUE(EntryExists(Path("folder")));
  EXPECT_TRUE(EntryExists(Path("dangling")));
  EXPECT_FALSE(EntryExists(Path("missing")));
  EXPECT_FALSE(EntryExists(""));
}

TEST_F(FilesTest, WriteNewFileCreatesTheFileWithExactlyTheBytes) {
  ASSERT_TRUE(WriteNewFile(Path("vlmr.swf"), kBytes));
  EXPECT_EQ(Read(Path("vlmr.swf")), std::string(kBytes.begin(), kBytes.end()));
  struct stat st {};
  ASSERT_EQ(::stat(Path("vlmr.swf").c_str(), &st), 0);
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  EXPECT_EQ(st.st_mode & 0777u, 0644u & ~umask_now);
}

TEST_F(FilesTest, WriteNewFileOfNoBytesCreatesAnEmptyFile) {
  ASSERT_TRUE(WriteNewFile(Path("empty"), {}));
  EXPECT_TRUE(fs::is_regular_file(Path("empty")));
  EXPECT_EQ(fs::file_size(Path("empty")), 0u);
}

TEST_F(FilesTest, WriteNewFileNeverTouchesAnExistingEntry) {
  Put(Path("file"), "old content");
  Put(Path("target"), "someone else's");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("target"), Path("link-to-file"));
  fs::create_symlink(Path("planted"), Path("dangling-link"));

  EXPECT_FALSE(WriteNewFile(Path("file"), kBytes));
  EXPECT_EQ(Read(Path("file")), "old content");

  EXPECT_FALSE(WriteNewFile(Path("folder"), kBytes));
  EXPECT_TRUE(fs::is_directory(Path("folder")));

  EXPECT_FALSE(WriteNewFile(Path("link-to-file"), kBytes));
  EXPECT_EQ(Read(Path("target")), "someone else's");

  // A link planted towards a name that does not exist yet must not create that file.
  EXPECT_FALSE(WriteNewFile(Path("dangling-link"), kBytes));
  EXPECT_FALSE(fs::exists(Path("planted")));
}

TEST_F(FilesTest, WriteNewFileFailsWhereItCannotCreate) {
  EXPECT_FALSE(WriteNewFile("", kBytes));
  EXPECT_FALSE(WriteNewFile(Path("no-such-folder/vlmr.swf"), kBytes));
  // Not even root can create files here.
  EXPECT_FALSE(WriteNewFile("/proc/velmora-test.swf", kBytes));
}

TEST_F(FilesTest, WriteNewFileFailsInAFolderWeCannotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::create_directory(Path("locked"));
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(WriteNewFile(Path("locked/vlmr.swf"), kBytes));
}

}  // namespace
}  // namespace velmora::platform
