#include "app/platform/files.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::platform {
namespace {

bool IsWritableFolder(const char* path) {
  if (path == nullptr || *path == '\0') return false;
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

std::string Reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

bool Failed(std::string* why, std::string reason) {
  if (why != nullptr) *why = std::move(reason);
  return false;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = ENOSPC;
      return false;
    }
  }
  return true;
}

// The mode of a new file: readable by all, writable by its owner, less what the user's umask
// takes away (mkostemp makes its file 0600 whatever the umask). The umask is read from /proc:
// umask(2) tells it only by setting it, for every thread at once.
mode_t NewFileMode() {
  unsigned mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    }
    std::fclose(status);
  }
  return static_cast<mode_t>(0644u & ~mask);
}

// Gives the complete file at `from` the name `to`, never replacing an entry of that name.
// A hard link does it on every file system that has them; renameat2 covers those that
// don't (it needs Linux 3.15 and a file system that supports the flag).
int NameWithoutReplacing(const char* from, const char* to) {
  if (::link(from, to) == 0) {
    ::unlink(from);
    return 0;
  }
  const int error = errno;
  if (error != EPERM && error != EOPNOTSUPP && error != EMLINK && error != ENOSYS) return error;
#if defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  return errno;
#else
  return error;
#endif
}

}  // namespace

std::string TemporaryFolderFrom(const char* tmpdir, const char* fallback, std::string* note) {
  if (note != nullptr) note->clear();
  std::string folder;
  if (IsWritableFolder(tmpdir)) {
    folder = tmpdir;
  } else if (IsWritableFolder(fallback)) {
    folder = fallback;
    if (note != nullptr && tmpdir != nullptr && *tmpdir != '\0') {
      *note =
          "TMPDIR (" + std::string(tmpdir) + ") is no folder we can write into; using " + folder;
    }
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

bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* why) {
  if (path.empty()) return Failed(why, "no path");
  if (EntryExists(path)) return Failed(why, Reason("the name is taken", EEXIST));
  // A hidden temporary name beside the file: the same file system, so the naming is atomic.
  const std::size_t slash = path.rfind(kPathSeparator);
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + "." + name + ".XXXXXX";
  // mkostemp creates the name exclusively (O_EXCL: never through a link).
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Failed(why, Reason("cannot create a file in the folder", errno));
  bool ok = ::fchmod(fd, NewFileMode()) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  // A failed close can mean the data never reached the disk (NFS, full quota).
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) error = NameWithoutReplacing(temporary.c_str(), path.c_str());
  if (error != 0) {
    ::unlink(temporary.c_str());
    return Failed(why,
                  Reason(ok ? "cannot name the written file" : "cannot write the file", error));
  }
  return true;
}

bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                 std::string& why) {
  bytes.clear();
  if (path.empty()) return Failed(&why, "no path");
  // O_NOFOLLOW: a link at the name is refused, not followed; O_NONBLOCK: a FIFO (or a
  // device) does not hold the open, and fstat then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP) return Failed(&why, "is a symbolic link");
    if (error == ENOENT) return Failed(&why, "no file of that name");
    return Failed(&why, Reason("cannot be opened", error));
  }
  struct stat st {};
  std::string refusal;
  if (::fstat(fd, &st) != 0) {
    refusal = Reason("cannot be examined", errno);
  } else if (!S_ISREG(st.st_mode)) {
    refusal = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
  } else if (st.st_uid != ::geteuid()) {
    refusal = "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    refusal = "can be written by other users";
  } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    refusal = "is too large";
  }
  if (refusal.empty()) {
    // The descriptor is non-blocking, which a regular file ignores.
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        refusal = n < 0 ? Reason("cannot be read", errno) : "was cut short while read";
        break;
      }
    }
  }
  ::close(fd);
  if (!refusal.empty()) {
    bytes.clear();
    return Failed(&why, refusal);
  }
  return true;
}

}  // namespace velmora::platform
