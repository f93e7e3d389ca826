#include "app/program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::app {
namespace {

TEST(ProgramFolder, BecomesTheCurrentFolderWhereverTheProgramWasStartedFrom) {
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path("/");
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
