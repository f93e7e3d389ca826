#include "app/platform/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

  // Runs `body` as an unprivileged user and returns its answer. Permission bits bind no
  // root, and CI runs the tests as root: there `body` runs in a child process as "nobody",
  // who is handed the test folder first, so that the folder is that user's own, as it is
  // ours otherwise.
  std::string AsUnprivilegedUser(const std::function<std::string()>& body) const {
    if (::geteuid() != 0) return body();
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    EXPECT_EQ(::chown(dir_.c_str(), uid, gid), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      EXPECT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
    }
    int answer_pipe[2];
    if (::pipe(answer_pipe) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(answer_pipe[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
      const std::string answer = body();
      const ssize_t size = static_cast<ssize_t>(answer.size());
      const bool written = ::write(answer_pipe[1], answer.data(), answer.size()) == size;
      ::_exit(written ? 0 : 3);
    }
    ::close(answer_pipe[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = ::read(answer_pipe[0], buffer, sizeof buffer)) > 0;) {
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(answer_pipe[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed";
    return answer;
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
  fs::create_directory(Path("locked"));
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string fallback = dir_.string();
  const std::string locked = Path("locked");
  const auto folder = [&] { return TemporaryFolderFrom(locked.c_str(), fallback.c_str()); };
  EXPECT_EQ(AsUnprivilegedUser(folder), fallback + "/");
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
  fs::create_directory(Path("locked"));
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string target = Path("locked/vlmr.swf");
  const auto write = [&] { return WriteNewFile(target, kBytes) ? "written" : "refused"; };
  EXPECT_EQ(AsUnprivilegedUser(write), "refused");
  EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace velmora::platform
