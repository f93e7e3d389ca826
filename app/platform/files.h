// File-system operations of the platform layer: one set of rules, carried out by POSIX calls
// (files.cpp) or by Win32's (windows_files.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
// is one; empty text when neither is usable.
std::string TemporaryFolderFrom(const char* tmpdir, const char* fallback = "/tmp");
#endif

// True if a file, a folder or any other entry of that name exists (a dangling symbolic
// link or other reparse point counts too: its name is taken).
bool EntryExists(const std::string& path);

// Creates the file and writes the bytes. The file is created exclusively and never through
// a symbolic link or reparse point, so an existing entry (file, folder or planted link) is
// left alone and the call fails. False for an empty path or a failed create or write (a partial
// file may stay behind).
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora::platform
