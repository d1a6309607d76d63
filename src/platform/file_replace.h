// Whole-file reads and safe replacement of the files the game writes (its save folder).
// A file is never rewritten in place: the new bytes go into a temporary file beside it,
// which is flushed to the disk and then renamed over the old one, so a crash, a kill or
// a full disk at any moment leaves either the old file or the new one, never a torn one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sys {

// Writes size bytes as the new content of path. The temporary file lies in path's own
// folder (a rename only replaces atomically within one file system). False when any step
// fails (folder missing or not writable, short write, full disk, flush, rename); the old
// file is then untouched and no temporary file is left behind. error, when given, gets
// the reason.
bool ReplaceFile(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Removes the temporary files a replacement of path left when the process was killed in
// the middle of it (they are never the file itself, and no other run writes them while
// this one holds the game's lock). The number removed.
int RemoveLeftoverTemporaries(const std::string& path);

// The whole file into out; false (out emptied) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

}  // namespace sys
