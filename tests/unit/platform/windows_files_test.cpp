#include "app/platform/files.h"

// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <winioctl.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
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

// The names in the folder: what a write leaves besides the file it names.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

// The whole file appears under its name, or nothing does: the temporary file it was written
// to is gone either way, and a name taken meanwhile is not replaced.
TEST_F(WindowsFilesTest, AWriteLeavesOnlyTheFileItNamesAndNeverReplaces) {
  ASSERT_TRUE(WriteNewFile(Path("vlmr.swf"), kBytes));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"vlmr.swf"});
  std::string why;
  EXPECT_FALSE(WriteNewFile(Path("vlmr.swf"), {}, &why));
  EXPECT_EQ(why, "the name is taken");
  EXPECT_EQ(Read("vlmr.swf"), std::string(kBytes.begin(), kBytes.end()));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"vlmr.swf"});
}

// Makes `link` a junction (a mount point reparse point) to the folder `target`, where the
// file system can (IsReparsePoint tells).
void MakeJunction(const fs::path& link, const fs::path& target) {
  if (!fs::create_directory(link)) return;
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::wstring print = target.wstring();
  // REPARSE_DATA_BUFFER's mount point form: tag, lengths, then both names, each ended by a
  // null character.
  std::vector<std::uint8_t> buffer(16 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
  auto put16 = [&](std::size_t at, std::size_t value) {
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(buffer.data() + at, &v, sizeof v);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, buffer.size() - 8);
  put16(8, 0);
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));
  put16(14, print.size() * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
              (print.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                  nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
}

// The file at the movie path is read only when it is a file, no reparse point, and the
// running user's own as its security descriptor says.
TEST_F(WindowsFilesTest, ReadOwnFileReadsOnlyTheUsersOwnFile) {
  std::ofstream(Native("own"), std::ios::binary) << "movie";
  fs::create_directory(Native("folder"));
  const struct {
    const char* name;
    std::size_t max_bytes;
    std::string why;  // empty: read
  } cases[] = {
      {"own", 5, ""},
      {"own", 4, "is too large"},
      {"folder", 5, "is a folder"},
      {"missing", 5, "no file of that name"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes{1};
    std::string why;
    EXPECT_EQ(ReadOwnFile(Path(c.name), c.max_bytes, bytes, why), c.why.empty()) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.why.empty() ? "movie" : "") << c.name;
  }
}

// Whether the name is a reparse point of the file system's (Wine 8 says it made a symbolic
// link, and made none).
bool IsReparsePoint(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A junction to a folder and a symbolic link to a file, where they can be made (Wine 8
// makes neither: the test then says so and passes).
TEST_F(WindowsFilesTest, ReadOwnFileRefusesAReparsePoint) {
  fs::create_directory(Native("target"));
  std::ofstream(Native("target-file"), std::ios::binary) << "movie";
  MakeJunction(Native("junction"), Native("target"));
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  CreateSymbolicLinkW(Native("link").c_str(), Native("target-file").c_str(), kUnprivileged);
  std::vector<std::string> made;
  for (const char* name : {"junction", "link"}) {
    if (IsReparsePoint(Native(name))) made.push_back(name);
  }
  if (made.empty()) GTEST_SKIP() << "no reparse point can be made here";
  for (const std::string& name : made) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    EXPECT_FALSE(ReadOwnFile(Path(name), 5, bytes, why)) << name;
    EXPECT_EQ(why, "is a link (a reparse point)") << name;
    EXPECT_FALSE(WriteNewFile(Path(name), kBytes)) << name << ": the name is taken";
  }
  EXPECT_TRUE(fs::is_empty(Native("target")));
  EXPECT_EQ(Read("target-file"), "movie");
}

// Another owner, where the file system lets the test give the file one (Wine 8 keeps none:
// the test then says so and passes).
TEST_F(WindowsFilesTest, ReadOwnFileRefusesAnotherUsersFile) {
  std::ofstream(Native("theirs"), std::ios::binary) << "movie";
  PSID administrators = nullptr;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                       0, 0, 0, 0, 0, 0, &administrators));
  std::wstring path = Native("theirs").wstring();
  const DWORD set = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                          administrators, nullptr, nullptr, nullptr);
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const bool kept = set == ERROR_SUCCESS &&
                    GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                          &owner, nullptr, nullptr, nullptr,
                                          &descriptor) == ERROR_SUCCESS &&
                    owner != nullptr && EqualSid(owner, administrators);
  if (descriptor != nullptr) LocalFree(descriptor);
  FreeSid(administrators);
  if (!kept) GTEST_SKIP() << "the file's owner can't be changed here (error " << set << ")";
  std::vector<std::uint8_t> bytes;
  std::string why;
  EXPECT_FALSE(ReadOwnFile(Path("theirs"), 5, bytes, why));
  EXPECT_EQ(why, "belongs to another user");
}

}  // namespace
}  // namespace velmora::platform
