#include "stage/movie/scripts.h"

#include <fstream>
#include <sstream>

#include "stage/swf/assembler.h"

namespace velmora::movie {
namespace {

std::string Trimmed(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(" \t\r");
  return std::string(line.substr(first, last - first + 1));
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string ExpandScript(std::string_view source, std::string_view url) {
  std::string out;
  std::string block;
  bool in_block = false;
  std::istringstream lines{std::string(source)};
  for (std::string line; std::getline(lines, line);) {
    const std::string word = Trimmed(line);
    if (word == ".each key") {
      in_block = true;
      block.clear();
      out += "\n";  // keeps line numbers of the lines before the block
      continue;
    }
    if (in_block && word == ".end") {
      in_block = false;
      for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string copy = block;
        ReplaceAll(copy, "$l", std::string(1, static_cast<char>(letter - 'A' + 'a')));
        ReplaceAll(copy, "$U", std::string(1, letter));
        ReplaceAll(copy, "$c", std::to_string(static_cast<int>(letter)));
        out += copy;
      }
      continue;
    }
    (in_block ? block : out) += line + "\n";
  }
  ReplaceAll(out, "$url", url);
  return out;
}

swf::Result<std::vector<swf::Action>> LoadScript(const std::string& path, std::string_view url) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return swf::Error{"cannot read " + path};
  std::stringstream text;
  text << file.rdbuf();
  const std::string expanded = ExpandScript(text.str(), url);
  auto actions = swf::Assemble(expanded);
  if (!actions.ok()) {
    // Line numbers count the expanded text.
    return swf::Error{path + ": " + actions.error().what + " on expanded line " +
                      std::to_string(actions.error().offset)};
  }
  return actions;
}

}  // namespace velmora::movie
