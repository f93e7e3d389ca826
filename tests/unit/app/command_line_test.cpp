// The command line: what each argument list asks for, and what is printed where, with which
// exit code.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmora::app {
namespace {

using Action = CommandLine::Action;

struct Case {
  std::vector<const char*> arguments;
  Action action;
  const char* refused;
};

TEST(CommandLine, EachArgumentListAsksForOneAction) {
  const Case cases[] = {
      {{}, Action::kOpenWindow, ""},
      {{"--help"}, Action::kPrintHelp, ""},
      {{"-h"}, Action::kPrintHelp, ""},
      {{"--version"}, Action::kPrintVersion, ""},
      {{"--version", "--help"}, Action::kPrintHelp, ""},
      {{"--help", "--version"}, Action::kPrintHelp, ""},
      {{"--bogus"}, Action::kRefuse, "--bogus"},
      // Near misses are not taken for the real options.
      {{"--Help"}, Action::kRefuse, "--Help"},
      {{"-help"}, Action::kRefuse, "-help"},
      {{"--version=1"}, Action::kRefuse, "--version=1"},
      {{"-v"}, Action::kRefuse, "-v"},
      {{"--"}, Action::kRefuse, "--"},
      {{""}, Action::kRefuse, ""},
      // The program opens no files: a file name is refused, not silently ignored.
      {{"song.txt"}, Action::kRefuse, "song.txt"},
      // One unknown argument refuses the whole line, wherever it stands.
      {{"--help", "--bogus"}, Action::kRefuse, "--bogus"},
      {{"--bogus", "--help"}, Action::kRefuse, "--bogus"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* argument : c.arguments) line += std::string(" '") + argument + "'";
    SCOPED_TRACE("velmora" + line);
    const CommandLine command_line = ReadCommandLine(c.arguments);
    EXPECT_EQ(command_line.action, c.action);
    if (c.action == Action::kRefuse) {
      EXPECT_EQ(command_line.refused, c.refused);
    }
  }
}

TEST(CommandLine, TheHelpGivesTheUsageAndEachOptionInEnglishAndChinese) {
  const std::string help = HelpText();
  EXPECT_EQ(
      help.rfind("Usage: velmora [--help | --version]\n用法：velmora [--help | --version]\n", 0),
      0U)
      << help;
  for (const char* part : {"--help", "--version", "print this help", "显示本帮助",
                           "print the version", "显示版本号", "Esc", "键盘钢琴"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

TEST(CommandLine, TheVersionIsTheProjectsOwn) {
  EXPECT_EQ(VersionText(), std::string("velmora ") + VELMORA_PROJECT_VERSION + "\n");
}

// What AnswerCommandLine wrote to each stream, and its exit code.
struct Answered {
  std::string out;
  std::string err;
  int exit_code;
};

std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

Answered Answer(const std::vector<const char*>& arguments) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int exit_code = AnswerCommandLine(ReadCommandLine(arguments), out, err);
  return {Contents(out), Contents(err), exit_code};
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndEndWell) {
  const Answered help = Answer({"--help"});
  EXPECT_EQ(help.out, HelpText());
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.exit_code, 0);
  const Answered version = Answer({"--version"});
  EXPECT_EQ(version.out, VersionText());
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.exit_code, 0);
}

TEST(CommandLine, AnUnknownArgumentIsNamedWithTheUsageLineOnStandardErrorAndExitCode2) {
  const Answered refused = Answer({"--volume=11"});
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "velmora: unknown option '--volume=11' (未知选项)\n"
            "Usage: velmora [--help | --version]\n");
  EXPECT_EQ(refused.exit_code, 2);
}

#if !defined(_WIN32)
TEST(CommandLine, AHelpThatCannotBeWrittenDoesNotEndAsIfItHadBeen) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(AnswerCommandLine(ReadCommandLine(std::vector<const char*>{"--help"}), full, full), 1);
  std::fclose(full);
}
#endif

}  // namespace
}  // namespace velmora::app
