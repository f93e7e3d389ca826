#include "app/platform/files.h"

#include <windows.h>

#include <algorithm>

#include "app/platform/windows_text.h"

namespace velmora::platform {

std::string SystemTemporaryFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  const DWORD attributes = GetFileAttributesW(buffer);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {};
  }
  std::string folder = FromWide(buffer);
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

bool EntryExists(const std::string& path) {
  // The attributes are those of the name itself: a link is not followed.
  return !path.empty() && GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  // CREATE_NEW fails on any existing name; opening the reparse point itself keeps a planted
  // link (even one that points nowhere) from being followed to create its target.
  const HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    constexpr std::size_t kLargestWrite = 1u << 30;  // a DWORD's worth, well inside it
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kLargestWrite));
    DWORD written = 0;
    ok = ::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written > 0;
    done += written;
  }
  if (CloseHandle(file) == 0) ok = false;
  return ok;
}

}  // namespace velmora::platform
