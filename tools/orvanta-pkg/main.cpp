// orvanta-pkg: writes, lists and reads package archives the way the engine sees them.
//   orvanta-pkg pack DIR OUT.pkg [--key K]   archive of the files below DIR
//   orvanta-pkg list [--key K]               every name the engine can reach from here
//   orvanta-pkg cat NAME [--key K]           the bytes the engine reads for NAME
// K is hexadecimal (0x1234ABCD); without it the engine's package key setting holds.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/package_index.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace {

// A longer name would fill the whole name field of its entry, leaving no zero byte to end it.
constexpr size_t kMaxNameBytes = kArchiveNameBytes - 1;  // room for the terminator
// The division rounds down, so a partial entry at the end of the index limit does not count.
constexpr uint64_t kMaxEntries = (kArchiveIndexLimit - kArchiveHeaderBytes) / kArchiveEntryBytes;

int Usage() {
  std::fprintf(stderr,
               "usage: orvanta-pkg pack DIR OUT.pkg [--key K]\n"
               "       orvanta-pkg list [--key K]\n"
               "       orvanta-pkg cat NAME [--key K]\n");
  return 2;
}

// Returns false if the file cannot be opened or a read fails. After a failed read, out holds the
// bytes read up to then, so callers must not use it. An empty file gives true and an empty vector.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Stores v low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12. The
// caller must make sure that at + 4 does not pass the end of out.
void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct PackItem {
  std::string path;  // on disk
  std::string name;  // in the archive: code page 932, "\" between folders
  // Used to recognise the output file among the inputs. Both stay 0 if stat fails.
  uint64_t device = 0, inode = 0;
};

// Names are all checked before the output is opened, so a bad name leaves an existing OUT.pkg as
// it was. Once the output is open, its old content is gone, and any later failure removes the
// file.
int Pack(const std::string& dir, const std::string& outPath, uint32_t key) {
  char resolved[PATH_MAX];
  if (!realpath(dir.c_str(), resolved)) {
    std::fprintf(stderr, "orvanta-pkg: cannot open the folder %s\n", dir.c_str());
    return 1;
  }
  std::vector<PackItem> items;
  // Set instead of stopping the walk, so one run reports every unusable name.
  bool bad = false;
  ForEachLooseFile(
      resolved,
      [&](const LooseFileVisit& f) {
        std::string rel = f.relDir.empty() ? f.name : f.relDir + "/" + f.name;
        if (f.name.find('\\') != std::string::npos) {
          std::fprintf(stderr, "orvanta-pkg: %s: a name with \"\\\" would read as a folder\n", rel.c_str());
          bad = true;
          return;
        }
        auto name = sys::Utf8ToCp932(rel);
        if (!name) {
          std::fprintf(stderr, "orvanta-pkg: %s: the name has no code page 932 form\n", rel.c_str());
          bad = true;
          return;
        }
        // "/" is never the second byte of a two-byte character, so this touches separators only.
        for (char& c : *name)
          if (c == '/') c = '\\';
        if (name->size() > kMaxNameBytes) {
          std::fprintf(stderr, "orvanta-pkg: %s: the name is %zu bytes long, at most %zu fit\n", rel.c_str(),
                       name->size(), kMaxNameBytes);
          bad = true;
          return;
        }
        PackItem item{f.fullPath, std::move(*name)};
        struct stat st;
        if (stat(f.fullPath.c_str(), &st) == 0) {
          item.device = st.st_dev;
          item.inode = st.st_ino;
        }
        items.push_back(std::move(item));
      },
      nullptr);
  if (bad) return 1;

  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "orvanta-pkg: cannot write %s\n", outPath.c_str());
    return 1;
  }
  // The archive itself may lie in the folder being packed.
  struct stat self;
  if (fstat(fileno(out), &self) == 0) {
    // Comparing device and inode finds the output however its path is spelled. An output that
    // existed before the walk keeps its inode when "wb" truncates it, so it still matches the item
    // collected earlier.
    std::erase_if(items, [&](const PackItem& i) { return i.device == self.st_dev && i.inode == self.st_ino; });
  }
  if (items.size() > kMaxEntries) {
    std::fprintf(stderr, "orvanta-pkg: %zu files, at most %llu fit in an index\n", items.size(),
                 static_cast<unsigned long long>(kMaxEntries));
    std::fclose(out);
    std::remove(outPath.c_str());
    return 1;
  }

  // The data starts right after the header and one fixed-size entry per item, so the count must be
  // final before this point.
  const size_t indexBytes = kArchiveHeaderBytes + items.size() * kArchiveEntryBytes;
  std::vector<uint8_t> index(indexBytes, 0);
  // Zeros hold the place of the index, which is written over once every size and position is
  // known.
  bool ok = std::fwrite(index.data(), 1, index.size(), out) == index.size();
  uint64_t pos = indexBytes;
  std::vector<uint8_t> data;
  for (size_t i = 0; ok && i < items.size(); ++i) {
    if (!ReadFile(items[i].path, data)) {
      std::fprintf(stderr, "orvanta-pkg: cannot read %s\n", items[i].path.c_str());
      ok = false;
      break;
    }
    // Sizes, positions and the total length are stored as 32-bit words. The sum is taken in 64
    // bits, so it cannot wrap before the comparison.
    if (pos + data.size() > UINT32_MAX) {
      std::fprintf(stderr, "orvanta-pkg: the archive would pass 4 GiB at %s\n", items[i].path.c_str());
      ok = false;
      break;
    }
    // The engine's reading step is applied to plain bytes to get the stored form, which relies on
    // the transformation being its own inverse.
    DescramblePackageData(data.data(), data.size(), key);
    ok = data.empty() || std::fwrite(data.data(), 1, data.size(), out) == data.size();
    // Within an entry the name is at 0, the size at 128 and the position at 132. The index was
    // zero-filled, so the rest of the name field is already its terminator and padding.
    size_t at = kArchiveHeaderBytes + i * kArchiveEntryBytes;
    std::memcpy(&index[at], items[i].name.data(), items[i].name.size());
    PutWord(index, at + 128, static_cast<uint32_t>(data.size()));
    PutWord(index, at + 132, static_cast<uint32_t>(pos));
    pos += data.size();
  }
  if (ok) {
    // The first word is the length of the whole archive. Files of 10 and 5 bytes lie at indexBytes
    // and indexBytes + 10, and the total is indexBytes + 15.
    PutWord(index, 0, static_cast<uint32_t>(pos));
    PutWord(index, 4, static_cast<uint32_t>(items.size()));
    // Must follow the last PutWord, since header and entries are both XORed with the key. The
    // index is taken in whole words, so its size has to be a multiple of 4.
    for (size_t w = 0; w < index.size(); w += 4) {
      uint32_t v;
      std::memcpy(&v, &index[w], 4);
      v ^= key;
      std::memcpy(&index[w], &v, 4);
    }
    ok = std::fseek(out, 0, SEEK_SET) == 0 && std::fwrite(index.data(), 1, index.size(), out) == index.size();
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
  // close.
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::remove(outPath.c_str());
    return 1;
  }
  return 0;
}

// Both indexes must exist before List or Cat uses them. Loose files are looked up from the current
// folder.
bool BuildIndexes() {
  if (BuildPackageIndex() < 0) return false;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return false;
  BuildLooseFileIndex(cwd, nullptr);
  return true;
}

// Merges the two indexes in one pass, which needs both to be sorted by name in the same order.
// With a and c packaged and b and c loose, it prints a (pkg), b (loose), c (pkg).
int List() {
  if (!BuildIndexes()) return 1;
  auto p = g_PackageIndex.begin();
  auto l = g_LooseFileIndex.begin();
  while (p != g_PackageIndex.end() || l != g_LooseFileIndex.end()) {
    bool takePackaged = l == g_LooseFileIndex.end() || (p != g_PackageIndex.end() && p->first <= l->first);
    if (takePackaged) {
      // A packaged name hides its loose twin.
      if (l != g_LooseFileIndex.end() && l->first == p->first) ++l;
      std::printf("%s\tpkg %d\t%u\n", sys::Cp932ToUtf8Lossy(p->first).c_str(), p->second.package, p->second.size);
      ++p;
    } else {
      struct stat st;
      // A file that cannot be examined is still listed, with size 0.
      unsigned long long size = stat(l->second.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
      std::printf("%s\tloose\t%llu\n", sys::Cp932ToUtf8Lossy(l->first).c_str(), size);
      ++l;
    }
  }
  return 0;
}

int Cat(const std::string& nameUtf8) {
  if (!BuildIndexes()) return 1;
  auto name = sys::Utf8ToCp932(nameUtf8);
  std::vector<uint8_t> data;
  if (!name) {
    std::fprintf(stderr, "orvanta-pkg: %s: not found (the name has no code page 932 form)\n", nameUtf8.c_str());
    return 1;
  }
  // A packaged entry that cannot be read is a broken archive, not a missing name.
  if (ReadPackagedFile(name->c_str(), data) == PackageRead::Failed) {
    std::fprintf(stderr, "orvanta-pkg: %s: the packaged entry is broken (its data cannot be read)\n",
                 nameUtf8.c_str());
    return 1;
  }
  if (!ReadGameFile(name->c_str(), data)) {
    std::fprintf(stderr, "orvanta-pkg: %s: not found\n", nameUtf8.c_str());
    return 1;
  }
  // The condition covers the whole "||" expression: an empty file succeeds without a write, and a
  // short write returns 1.
  return data.empty() || std::fwrite(data.data(), 1, data.size(), stdout) == data.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A tool has no window to show a box in: fatal archive messages go to standard error.
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest& r) {
    std::fprintf(stderr, "orvanta-pkg: [%s] %s\n", r.caption.c_str(), r.text.c_str());
    return 0;
  });
  std::vector<std::string> args;
  // The setting is only the starting value. --key may stand anywhere among the arguments, and the
  // last one given wins.
  uint32_t key = sys::PackageKey();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--key") == 0) {
      if (i + 1 >= argc) return Usage();
      auto k = sys::ParseHexKey(argv[++i]);
      if (!k) {
        std::fprintf(stderr, "orvanta-pkg: %s is not a hexadecimal key\n", argv[i]);
        return 2;
      }
      key = *k;
    } else {
      args.push_back(argv[i]);
    }
  }
  // Has to come before the commands, because List and Cat build the package index and read entries
  // without being handed the key.
  SetPackageKey(key);
  int result;
  if (args.size() == 3 && args[0] == "pack") result = Pack(args[1], args[2], key);
  else if (args.size() == 1 && args[0] == "list") result = List();
  else if (args.size() == 2 && args[0] == "cat") result = Cat(args[1]);
  else result = Usage();
  OnExit();
  return result;
}
