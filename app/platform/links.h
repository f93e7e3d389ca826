// Which texts the program hands to the desktop to open as links.
#pragma once

#include <string_view>

namespace velmora::platform {

// True for a text that starts with a URL scheme (a letter, then letters, digits, '+', '-' or
// '.', then ':') of two characters or more: web addresses and the messaging link. A bare
// program name, a path or a drive letter ("C:\...") is no link: the shell would run or
// open it as a file.
bool HasUrlScheme(std::string_view target);

}  // namespace velmora::platform
