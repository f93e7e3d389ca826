#include "app/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace velmora::platform {
namespace {

bool IsWritableFolder(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

}  // namespace

std::string TemporaryFolderFrom(const char* tmpdir, const char* fallback) {
  std::string folder;
  if (IsWritableFolder(tmpdir)) {
    folder = tmpdir;
  } else if (IsWritableFolder(fallback)) {
    folder = fallback;
  } else {
    return {};
  }
  if (folder.back() != kPathSeparator) folder += kPathSeparator;
  return folder;
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
    }
  }
  // A failed close can mean the data never reached the disk (NFS, full quota).
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace velmora::platform
