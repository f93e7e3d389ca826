// What the program's entry needs around the window: its own folder as the current one,
// and the report of a fatal error at start.
#pragma once

#include <string>
#include <string_view>

namespace velmora::app {

// The two fatal errors at start: the application could not be started (its own folder
// could not be found or entered), and the main window could not be built (no display, or
// the system window could not be made).
inline constexpr std::string_view kStartFailed = "载入窗口模板数据段出错!";
inline constexpr std::string_view kWindowFailed = "载入启动窗口失败";

// The process's exit code after a fatal error: -1, as the system keeps it.
inline constexpr int kFatalExitCode = 255;

// Makes the folder that holds the running program the current folder; false if it can't
// be found or entered.
bool EnterProgramFolder();

// The text of the fatal error box for a message.
std::string FatalErrorText(std::string_view message);

// Writes the fatal error box's text to standard error, and after it the cause, where one is
// known, in a line of its own; then shows the box and returns when it is closed. Without a
// started window system (`window_system_started` false) no box is shown on Linux: nothing
// could show it, and waiting on it would keep the process from ending. Returns
// kFatalExitCode.
int ReportFatalError(std::string_view message, std::string_view cause = {},
                     bool window_system_started = true);

}  // namespace velmora::app
