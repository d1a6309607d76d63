// Folder listing in a fixed order. Which of two loose files with one name wins depends on
// the order the tree is walked in, and the data was laid out on Windows file systems, so we
// list a folder the way they do: names upper-cased and compared as UTF-16 code units,
// whatever order readdir happens to return.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct DirEntry {
  std::string name;  // as stored on disk (UTF-8 on our systems)
  bool isDir = false;   // a folder, or a link to one
  bool isFile = false;  // a regular file, or a link to one
  bool isLink = false;  // the entry itself is a symbolic link
  uint64_t device = 0;  // of what the entry names (links followed): tells folders apart
  uint64_t inode = 0;
  uint64_t size = 0;    // of a file
};

// True when a sorts before b in the Windows listing order. Names equal but for case (which
// cannot both exist there) fall back to byte order so the result stays fixed.
bool ListingOrderLess(std::string_view a, std::string_view b);

// Lists the entries of a folder but "." and "..", in listing order. Entries whose target
// cannot be examined (a broken link) are left out. False when the folder cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirEntry>& out);

// The path with every link resolved (realpath); empty when it cannot be resolved.
std::string RealPath(const std::string& path);

// True when the resolved path real is the folder root (also resolved) or lies below it.
bool IsInsideFolder(const std::string& real, const std::string& root);

// Device and inode of a folder, to recognise it again further down a walk.
bool FolderIdentity(const std::string& path, uint64_t& device, uint64_t& inode);

}  // namespace sys
