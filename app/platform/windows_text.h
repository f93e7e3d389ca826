// UTF-8 text handed to and taken from Win32's wide-character calls.
#pragma once

#include <string>
#include <string_view>

#include "app/platform/utf16.h"

namespace velmora::platform {

// wchar_t is a UTF-16 unit on Windows; the copy keeps the two character types apart.
inline std::wstring ToWide(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return {units.begin(), units.end()};
}

inline std::string FromWide(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace velmora::platform
