#include "app/platform/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// A $TMPDIR that was set and is passed over is said; none set, or one used, says nothing.
TEST_F(FilesTest, TemporaryFolderSaysWhenItPassesOverTmpdir) {
  const std::string fallback = dir_.string();
  const std::string missing = Path("missing");
  std::string note = "stale";
  EXPECT_EQ(TemporaryFolderFrom(missing.c_str(), fallback.c_str(), &note), fallback + "/");
  EXPECT_EQ(note, "TMPDIR (" + missing + ") is no folder we can write into; using " + fallback);
  for (const char* tmpdir : {static_cast<const char*>(nullptr), "", fallback.c_str()}) {
    EXPECT_EQ(TemporaryFolderFrom(tmpdir, fallback.c_str(), &note), fallback + "/");
    EXPECT_EQ(note, "") << (tmpdir != nullptr ? tmpdir : "no TMPDIR");
  }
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

// The names a write leaves in the folder besides `keep`: none, whole or failed.
std::vector<std::string> Others(const fs::path& dir, const std::string& keep) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  }
  return names;
}

// A disk that fills during the write (here: the file size limit, which fails the write as a
// full disk does) leaves nothing under the name and no temporary file, and says why.
TEST_F(FilesTest, WriteNewFileThatFailsHalfwayLeavesNothing) {
  const std::vector<std::uint8_t> movie(161734, 'x');
  int answer_pipe[2];
  ASSERT_EQ(::pipe(answer_pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    std::string why = "none";
    const bool written = ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                         WriteNewFile(Path("vlmr.swf"), movie, &why);
    const std::string answer = (written ? "written: " : "refused: ") + why;
    const bool sent = ::write(answer_pipe[1], answer.data(), answer.size()) ==
                      static_cast<ssize_t>(answer.size());
    ::_exit(sent ? 0 : 3);
  }
  ::close(answer_pipe[1]);
  char buffer[256] = {};
  const ssize_t n = ::read(answer_pipe[0], buffer, sizeof buffer - 1);
  ::close(answer_pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string answer(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(answer.rfind("refused: cannot write the file", 0), 0u) << answer;
  EXPECT_FALSE(fs::exists(Path("vlmr.swf")));
  EXPECT_EQ(Others(dir_, ""), std::vector<std::string>{}) << "a temporary file was left";
}

// Starts at once: one of them names the file, every other is refused, and the file holds
// one writer's bytes whole; no temporary file stays.
TEST_F(FilesTest, WriteNewFileFromManyWritersAtOnceGivesOneWholeFile) {
  constexpr int kWriters = 8;
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      const std::vector<std::uint8_t> mine(1 << 20, static_cast<std::uint8_t>('a' + i));
      ::_exit(WriteNewFile(Path("vlmr.swf"), mine) ? 0 : 1);
    }
    children.push_back(child);
  }
  int written = 0;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    written += WEXITSTATUS(status) == 0 ? 1 : 0;
  }
  EXPECT_EQ(written, 1);
  const std::string content = Read(Path("vlmr.swf"));
  ASSERT_EQ(content.size(), 1u << 20);
  EXPECT_EQ(content, std::string(content.size(), content[0]));
  EXPECT_EQ(Others(dir_, "vlmr.swf"), std::vector<std::string>{}) << "a temporary file was left";
}

// The file at the movie path is read only when it is the user's own regular file that no
// one else may write, opened once without following a link or waiting on a FIFO.
TEST_F(FilesTest, ReadOwnFileReadsOnlyTheUsersOwnRegularFile) {
  Put(Path("own"), "movie");
  fs::permissions(Path("own"), fs::perms(0644));
  Put(Path("shared"), "movie");
  fs::permissions(Path("shared"), fs::perms(0666));
  Put(Path("group"), "movie");
  fs::permissions(Path("group"), fs::perms(0664));
  Put(Path("theirs"), "movie");
  fs::create_symlink(Path("own"), Path("link"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  fs::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_EQ(::chown(Path("theirs").c_str(), nobody != nullptr ? nobody->pw_uid : 65534, 0), 0);
  }
  const struct {
    const char* name;
    std::size_t max_bytes;
    std::string why;  // empty: read
  } cases[] = {
      {"own", 5, ""},
      {"own", 4, "is too large"},
      {"shared", 5, "can be written by other users"},
      {"group", 5, "can be written by other users"},
      {"link", 5, "is a symbolic link"},
      {"dangling", 5, "is a symbolic link"},
      {"folder", 5, "is a folder"},
      {"fifo", 5, "is not a regular file"},
      {"missing", 5, "no file of that name"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes{1};
    std::string why;
    EXPECT_EQ(ReadOwnFile(Path(c.name), c.max_bytes, bytes, why), c.why.empty()) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.why.empty() ? "movie" : "") << c.name;
  }
  if (root) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(ReadOwnFile(Path("theirs"), 5, bytes, why));
    EXPECT_EQ(why.rfind("belongs to another user", 0), 0u) << why;
  }
}

// A file of the user's own that can't be read is refused with the system's reason. Root
// reads anything: the check runs as an unprivileged user.
TEST_F(FilesTest, ReadOwnFileRefusesAFileItCannotRead) {
  Put(Path("unreadable"), "movie");
  fs::permissions(Path("unreadable"), fs::perms::none);
  const std::string path = Path("unreadable");
  const auto read = [&] {
    std::vector<std::uint8_t> bytes;
    std::string why;
    return ReadOwnFile(path, 5, bytes, why) ? std::string("read") : why;
  };
  EXPECT_EQ(AsUnprivilegedUser(read), "cannot be opened: Permission denied");
}

}  // namespace
}  // namespace velmora::platform
