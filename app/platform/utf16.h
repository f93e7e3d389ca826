// Text at the Win32 boundary: the system takes and gives UTF-16, the program keeps UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace velmora::platform {

// UTF-8 to UTF-16. A byte that starts no valid sequence (a stray continuation byte, an
// overlong or cut-off sequence, a surrogate or a value past U+10FFFF) becomes U+FFFD, so a
// path or a message always converts and never silently loses its tail.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace velmora::platform
