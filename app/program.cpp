#include "app/program.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velmora::app {

bool EnterProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return false;
  std::filesystem::current_path(program.parent_path(), error);
  return !error;
}

std::string FatalErrorText(std::string_view message) {
  return "运行时出错!\n\n错误信息：" + std::string(message) + "\n";
}

int ReportFatalError(std::string_view message) {
  const std::string text = FatalErrorText(message);
  // Standard error first, always: SDL's box may go through a desktop dialog tool (zenity)
  // that finds no display either and still reports the box as shown.
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "错误", text.c_str(), nullptr);
  return kFatalExitCode;
}

}  // namespace velmora::app
