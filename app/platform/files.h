// File-system operations of the platform layer, for POSIX systems.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmora::platform {

inline constexpr char kPathSeparator = '/';

// The user's temporary folder, always ending in the path separator: `tmpdir` (the value of
// $TMPDIR, may be null) when it names a folder we can write into, else `fallback` when that
// is one; empty text when neither is usable.
std::string TemporaryFolderFrom(const char* tmpdir, const char* fallback = "/tmp");

// True if a file, a folder or any other entry of that name exists (a dangling symbolic
// link counts too: its name is taken).
bool EntryExists(const std::string& path);

// Creates the file and writes the bytes. The file is created exclusively and never through
// a symbolic link, so an existing entry (file, folder or planted link) is left alone and
// the call fails. False for an empty path or a failed create or write (a partial file may
// stay behind).
bool WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora::platform
