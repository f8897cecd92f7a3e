#pragma once
// File writes that replace a file whole or not at all: the text goes to a
// temporary file in the same folder, is flushed to disk, and is renamed over
// the target, so a crash or a full disk never leaves half a file.

#include <string>

namespace platform {

// Returns false (and logs why) when the file could not be written; the old file stays.
bool WriteFileAtomically(const std::string& path, const std::string& contents);
bool ReadFile(const std::string& path, std::string& out);
bool FileExists(const std::string& path);
bool EnsureDirectory(const std::string& path);

}  // namespace platform
