#include "app/program.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include "app/platform/windows_text.h"
#endif

namespace velmora::app {
namespace {

// The running program's own file, empty when the system can't tell.
std::filesystem::path ProgramFile() {
#if defined(_WIN32)
  // Long paths go past MAX_PATH; the buffer grows until the name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
#else
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
#endif
}

void ShowErrorBox(const std::string& text) {
#if defined(_WIN32)
  MessageBoxW(nullptr, platform::ToWide(text).c_str(), L"错误", MB_OK | MB_ICONERROR);
#else
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "错误", text.c_str(), nullptr);
#endif
}

}  // namespace

bool EnterProgramFolder() {
  const std::filesystem::path program = ProgramFile();
  if (!program.has_parent_path()) return false;
  std::error_code error;
  std::filesystem::current_path(program.parent_path(), error);
  return !error;
}

std::string FatalErrorText(std::string_view message) {
  return "运行时出错!\n\n错误信息：" + std::string(message) + "\n";
}

int ReportFatalError(std::string_view message, std::string_view cause, bool window_system_started) {
  const std::string text = FatalErrorText(message);
  // Standard error first, always: SDL's box may go through a desktop dialog tool (zenity)
  // that finds no display either and still reports the box as shown.
  std::fputs(text.c_str(), stderr);
  if (!cause.empty())
    std::fprintf(stderr, "velmora: %.*s\n", static_cast<int>(cause.size()), cause.data());
  std::fflush(stderr);
#if defined(_WIN32)
  (void)window_system_started;  // the system's own box needs nothing of SDL's
#else
  if (!window_system_started) return kFatalExitCode;
#endif
  ShowErrorBox(text);
  return kFatalExitCode;
}

}  // namespace velmora::app
