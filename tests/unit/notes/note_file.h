#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::notes::testing {

// The committed note of one key letter, as bytes (empty when missing).
inline std::vector<std::uint8_t> ReadNoteFile(char letter) {
  const std::filesystem::path path =
      std::filesystem::path(VELMORA_NOTES_DIR) /
      (std::string(1, static_cast<char>(letter - 'A' + 'a')) + ".mp3");
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velmora::notes::testing
