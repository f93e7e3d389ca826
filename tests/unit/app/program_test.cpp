#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace velmora::app {
namespace {

// The folder of this test program.
std::filesystem::path OwnFolder() {
#if defined(_WIN32)
  wchar_t name[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, name, MAX_PATH);
  return std::filesystem::path(name).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

TEST(ProgramFolder, BecomesTheCurrentFolderWhereverTheProgramWasStartedFrom) {
  const std::filesystem::path own = OwnFolder();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path().root_path());
  ASSERT_TRUE(EnterProgramFolder());
  EXPECT_EQ(std::filesystem::current_path(), own);
  std::filesystem::current_path(before);
}

TEST(FatalError, TheBoxTextHasTheMessageAfterABlankLineAndEndsTheLine) {
  EXPECT_EQ(FatalErrorText(kStartFailed), "运行时出错!\n\n错误信息：载入窗口模板数据段出错!\n");
  EXPECT_EQ(FatalErrorText(kWindowFailed), "运行时出错!\n\n错误信息：载入启动窗口失败\n");
}

}  // namespace
}  // namespace velmora::app
