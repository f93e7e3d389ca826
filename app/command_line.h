// The program's command line: no arguments open the window; --help and --version print and
// end; anything else is refused with the usage line and exit code 2.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace velmora::app {

// What the arguments ask for.
struct CommandLine {
  enum class Action {
    kOpenWindow,  // no arguments: the program as it always starts
    kPrintHelp,
    kPrintVersion,
    kRefuse,  // an argument the program does not know
  };
  Action action = Action::kOpenWindow;
  std::string refused;  // the first argument not understood, for kRefuse
};

// The exit code of a refused command line, as command-line tools have it for a usage error.
inline constexpr int kUsageExitCode = 2;

// Reads the arguments after the program's name. Every argument must be --help (or -h) or
// --version; --help wins over --version.
CommandLine ReadCommandLine(std::span<const char* const> arguments);

// The texts printed: the help (usage and options in English and Chinese), the version line,
// and the refusal of an argument (what was refused and the usage line).
std::string HelpText();
std::string VersionText();
std::string RefusalText(std::string_view argument);

// Prints what the command line asks for (the help and the version to `out`, a refusal to
// `err`) and returns the exit code the program ends with: 0, kUsageExitCode, or 1 if the
// text could not be written. Not for kOpenWindow.
int AnswerCommandLine(const CommandLine& command_line, std::FILE* out, std::FILE* err);

}  // namespace velmora::app
