// The window's pictures, carried inside the program: every PNG file of assets/pictures/,
// found by its file name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::app {

// The bytes of the picture file; empty if the program carries no file of that name.
std::span<const std::uint8_t> EmbeddedPicture(std::string_view file_name);

}  // namespace velmora::app
