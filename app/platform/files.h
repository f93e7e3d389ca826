// File-system operations of the platform layer: one set of rules, carried out by POSIX calls
// (files.cpp) or by Win32's (windows_files.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';

// The user's temporary folder as the system names it (GetTempPathW, which looks at TMP,
// TEMP and the user's profile in turn), always ending in the path separator; empty text
// when the system can't tell or the name is no folder.
std::string SystemTemporaryFolder();
#else
inline constexpr char kPathSeparator = '/';

// The user's temporary folder, always ending in the path separator: `tmpdir` (the value of
// $TMPDIR, may be null) when it names a folder we can write into, else `fallback` when that
// is one; empty text when neither is usable. When a $TMPDIR that was set is passed over,
// `note` (when given) says so in one line; otherwise it is left empty.
std::string TemporaryFolderFrom(const char* tmpdir, const char* fallback = "/tmp",
                                std::string* note = nullptr);
#endif

// True if a file, a folder or any other entry of that name exists (a dangling symbolic
// link or other reparse point counts too: its name is taken).
bool EntryExists(const std::string& path);

// Puts a new file of these bytes at `path`, whole or not at all: the bytes go to a
// temporary name in the same folder (created exclusively), are flushed to the disk, and the
// file then gets its name without replacing anything (link(2) or renameat2's
// RENAME_NOREPLACE; MoveFileEx without replacing on Windows). An existing entry of that name
// (file, folder, planted link) is left alone and the call fails; so does a full disk, and
// no partial file ever carries the name. False with `why` set (when given) on failure.
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                  std::string* why = nullptr);

// Reads the file at `path` only if it can be trusted as the running user's own: the name is
// opened once, without following a link (or reparse point) and without waiting (a FIFO
// never blocks the open), and the open file itself is checked: a regular file, owned by
// the running user, writable by nobody else (on Windows: no reparse point, its owner read
// from its security descriptor), at most `max_bytes` long. False with `why` set to one
// line naming the reason otherwise.
bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                 std::string& why);

}  // namespace velmora::platform
