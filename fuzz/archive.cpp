// Archive reader under arbitrary bytes: the header, the index and every entry's data.
// The input is the whole archive file; the index is read from a view of its first 10 MiB,
// as start-up reads it, and each entry the index accepts is copied out and descrambled.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/package_index.h"

namespace {
// A fixed key keeps the seeds meaningful; the reader does not depend on its value.
constexpr uint32_t kKey = 0x5A3C96E1u;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader is given exactly the bytes it may read: a copy, so a read past the view is
  // caught by the address checks even where the fuzzer's buffer would continue.
  const size_t viewSize = size < kArchiveIndexLimit ? size : kArchiveIndexLimit;
  std::vector<uint8_t> view(data, data + viewSize);
  PackageIndex index;
  if (ReadArchiveIndex(view.data(), view.size(), size, kKey, 0, index) != kPackageIndexOk) return 0;
  std::vector<uint8_t> out;
  for (const auto& [name, entry] : index) {
    if (!EntryInFile(entry, size)) continue;
    out.resize(entry.size);
    if (entry.size) DescrambleCopy(out.data(), data + entry.offset, entry.size, kKey);
  }
  return 0;
}
