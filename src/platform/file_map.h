// Read-only file mapping. Package archives are read by mapping just the range of one
// entry; the bounds are checked here so that no view ever reaches past the end of the
// file (touching such a page would end the process with SIGBUS instead of an error).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sys {

// Views start at multiples of this: the page size.
uint32_t AllocationGranularity();

class FileView;

// An open file that views can be mapped from. Move-only; closes on destruction.
class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Close(); }
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Opens a regular file for reading; false when it cannot be opened or is no regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The size when the file was opened.
  uint64_t Size() const { return size_; }

  // Maps [offset, offset + length). Refused (an empty view) when offset is not a multiple
  // of the granularity, the length is 0 or the range runs past the end of the file.
  FileView Map(uint64_t offset, size_t length) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// One mapped range. Move-only; unmaps on destruction.
class FileView {
 public:
  FileView() = default;
  ~FileView() { Unmap(); }
  FileView(FileView&& other) noexcept;
  FileView& operator=(FileView&& other) noexcept;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // False when the system refused to unmap.
  bool Unmap();

 private:
  friend class FileMapping;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace sys
