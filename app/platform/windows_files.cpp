#include "app/platform/files.h"

// clang-format off
#include <windows.h>
#include <aclapi.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <vector>

#include "app/platform/windows_text.h"

namespace velmora::platform {
namespace {

bool Failed(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return false;
}

std::string Reason(const char* what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// The user the program runs as, as a security identifier; empty when it can't be told.
std::vector<std::uint8_t> RunningUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  std::vector<std::uint8_t> sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const DWORD length = GetLengthSid(user);
    sid.resize(length);
    if (!CopySid(length, sid.data(), user)) sid.clear();
  }
  CloseHandle(token);
  return sid;
}

// Whether the open file's owner, as its security descriptor gives it, is the running user.
bool OwnedByRunningUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<std::uint8_t> user = RunningUser();
  const bool same = owner != nullptr && !user.empty() && EqualSid(owner, user.data());
  LocalFree(descriptor);
  return same;
}

}  // namespace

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

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* why) {
  if (path.empty()) return Failed(why, "no path");
  if (EntryExists(path)) return Failed(why, "the name is taken");
  // A hidden temporary name beside the file, with the process and a counter in it.
  const std::size_t slash = path.rfind(kPathSeparator);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  static unsigned counter = 0;
  const std::wstring temporary =
      ToWide(folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + "." +
             std::to_string(GetTickCount()) + "." + std::to_string(++counter));
  // CREATE_NEW fails on any existing name; opening the reparse point itself keeps a planted
  // link (even one that points nowhere) from being followed to create its target.
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failed(why, Reason("cannot create a file in the folder", GetLastError()));
  }
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    constexpr std::size_t kLargestWrite = 1u << 30;  // a DWORD's worth, well inside it
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kLargestWrite));
    DWORD written = 0;
    ok = ::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) != 0 && written > 0;
    done += written;
  }
  if (ok) ok = FlushFileBuffers(file) != 0;
  DWORD error = ok ? 0 : GetLastError();
  if (CloseHandle(file) == 0 && ok) {
    ok = false;
    error = GetLastError();
  }
  // Without MOVEFILE_REPLACE_EXISTING the move fails on any entry of that name.
  if (ok && MoveFileExW(temporary.c_str(), ToWide(path).c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
    DeleteFileW(temporary.c_str());
    return Failed(why, Reason("cannot name the written file", GetLastError()));
  }
  if (!ok) {
    DeleteFileW(temporary.c_str());
    return Failed(why, Reason("cannot write the file", error));
  }
  return true;
}

bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                 std::string& why) {
  bytes.clear();
  if (path.empty()) return Failed(&why, "no path");
  // The reparse point itself is opened, never what it points to; FILE_SHARE_READ only, so
  // nobody writes the file while it is read.
  HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Failed(&why, "no file of that name");
    }
    return Failed(&why, Reason("cannot be opened", error));
  }
  std::string refusal;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info) == 0) {
    refusal = Reason("cannot be examined", GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refusal = "is a link (a reparse point)";
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = "is a folder";
  } else if (GetFileType(file) != FILE_TYPE_DISK) {
    refusal = "is not a regular file";
  } else if (!OwnedByRunningUser(file)) {
    refusal = "belongs to another user";
  } else if (info.nFileSizeHigh != 0 || info.nFileSizeLow > max_bytes) {
    refusal = "is too large";
  }
  if (refusal.empty()) {
    bytes.resize(info.nFileSizeLow);
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD read = 0;
      if (::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                     nullptr) == 0 ||
          read == 0) {
        refusal = "cannot be read";
        break;
      }
      done += read;
    }
  }
  CloseHandle(file);
  if (!refusal.empty()) {
    bytes.clear();
    return Failed(&why, refusal);
  }
  return true;
}

}  // namespace velmora::platform
