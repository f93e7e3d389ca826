#include "app/command_line.h"

namespace velmora::app {
namespace {

constexpr std::string_view kUsage = "velmora [--help | --version]";

}  // namespace

CommandLine ReadCommandLine(std::span<const char* const> arguments) {
  CommandLine command_line;
  for (const char* argument : arguments) {
    const std::string_view text = argument;
    if (text == "--help" || text == "-h") {
      command_line.action = CommandLine::Action::kPrintHelp;
    } else if (text == "--version") {
      if (command_line.action != CommandLine::Action::kPrintHelp) {
        command_line.action = CommandLine::Action::kPrintVersion;
      }
    } else {
      return {CommandLine::Action::kRefuse, std::string(text)};
    }
  }
  return command_line;
}

std::string HelpText() {
  std::string text;
  text += "Usage: ";
  text += kUsage;
  text += "\n用法：";
  text += kUsage;
  text +=
      "\n\n"
      "A keyboard piano. Type a letter A to Z, or click a key, to play its note.\n"
      "The paper scroll shows a song's letter score: the keys to type, in order.\n"
      "Its title slip (选择钢琴谱) picks another of the 37 songs. Esc closes the\n"
      "window.\n"
      "\n"
      "键盘钢琴。按字母键 A 到 Z，或用鼠标点击琴键，即可弹奏该键的钢琴音。\n"
      "纸卷上是一首歌的字母谱：按顺序要按的键。点击纸卷上的“选择钢琴谱”\n"
      "可从 37 首歌中另选一首。按 Esc 关闭窗口。\n"
      "\n"
      "  -h, --help     print this help and exit       显示本帮助并退出\n"
      "      --version  print the version and exit     显示版本号并退出\n";
  return text;
}

std::string VersionText() { return std::string("velmora ") + VELMORA_VERSION + "\n"; }

std::string RefusalText(std::string_view argument) {
  std::string text = "velmora: unknown option '";
  text += argument;
  text += "' (未知选项)\nUsage: ";
  text += kUsage;
  text += "\n";
  return text;
}

int AnswerCommandLine(const CommandLine& command_line, std::FILE* out, std::FILE* err) {
  std::string text;
  std::FILE* stream = out;
  int exit_code = 0;
  switch (command_line.action) {
    case CommandLine::Action::kOpenWindow: return 0;
    case CommandLine::Action::kPrintHelp: text = HelpText(); break;
    case CommandLine::Action::kPrintVersion: text = VersionText(); break;
    case CommandLine::Action::kRefuse:
      text = RefusalText(command_line.refused);
      stream = err;
      exit_code = kUsageExitCode;
      break;
  }
  // `velmora --help > /dev/full` must not end as if the help had been written.
  const bool written = std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
  return written ? exit_code : 1;
}

}  // namespace velmora::app
