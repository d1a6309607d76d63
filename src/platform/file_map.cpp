#include "platform/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/open_log.h"

namespace sys {

uint32_t AllocationGranularity() {
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<uint32_t>(page) : 4096u;
}

FileMapping::FileMapping(FileMapping&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool FileMapping::Open(const std::string& path) {
  Close();
  // Without waiting: a FIFO in place of an archive would block the open, and only a
  // regular file is kept.
  NoteOpen(path, OpenUse::Read);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

void FileMapping::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

FileView FileMapping::Map(uint64_t offset, size_t length) const {
  FileView view;
  if (fd_ < 0 || length == 0 || offset % AllocationGranularity() != 0) return view;
  if (offset > size_ || length > size_ - offset) return view;
  // Populate at once: every caller reads the whole view straight away, and one fault-in
  // pass is much cheaper than a fault per page.
  void* p = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, static_cast<off_t>(offset));
  if (p == MAP_FAILED) return view;
  view.data_ = static_cast<const uint8_t*>(p);
  view.size_ = length;
  return view;
}

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool FileView::Unmap() {
  if (!data_) return true;
  int r = munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
  return r == 0;
}

}  // namespace sys
