/*
 * Lists folders in a fixed order and answers questions about resolved paths and folder identity.
 * ListDirectory decodes each name, upper-cases it and stores the resulting UTF-16 key beside the
 * entry, so that the sort compares finished keys. ListingOrderLess builds the same keys for two
 * names on the spot; its rule and the sort's must stay alike. IsInsideFolder compares text and
 * expects paths as RealPath returns them.
 */
#include "platform/dir_walk.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/open_log.h"

namespace sys {
namespace {

// Decodes one UTF-8 sequence at s[i]; a malformed byte stands for itself so that any name
// still gets a fixed place in the order.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
  if (extra == 0 || i + extra >= s.size()) {
    ++i;
    return c;
  }
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. E3 81 82
  // gives 3, then 0xC1, then 0x3042.
  char32_t cp = c & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = cp << 6 | (t & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Upper case through the Unicode tables of the C.UTF-8 locale (ASCII only without it).
char32_t Upper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (!utf8) return c;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
}

// The name as the upper-cased UTF-16 units Windows compares.
std::u16string CollationKey(std::string_view name) {
  std::u16string key;
  key.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    char32_t c = Upper(NextCodePoint(name, i));
    // Beyond 16 bits a character becomes a surrogate pair: U+1F600 gives D83D DE00. Such names
    // therefore sort before those starting at U+E000 to U+FFFF, unlike in code point order.
    if (c >= 0x10000) {
      c -= 0x10000;
      key.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      key.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      key.push_back(static_cast<char16_t>(c));
    }
  }
  return key;
}

}  // namespace

bool ListingOrderLess(std::string_view a, std::string_view b) {
  std::u16string ka = CollationKey(a), kb = CollationKey(b);
  if (ka != kb) return ka < kb;
  return a < b;
}

bool ListDirectory(const std::string& path, std::vector<DirEntry>& out) {
  out.clear();
  NoteOpen(path, OpenUse::Read);
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  struct Keyed {
    std::u16string key;
    DirEntry entry;
  };
  std::vector<Keyed> found;
  std::string full;
  while (dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    DirEntry e;
    e.name = d->d_name;
    full = path;
    if (full.empty() || full.back() != '/') full += '/';
    full += e.name;
    struct stat st;
    // lstat sees the link itself; for a link, stat then overwrites st, so the fields below
    // describe the target.
    if (lstat(full.c_str(), &st) != 0) continue;
    e.isLink = S_ISLNK(st.st_mode);
    if (e.isLink && stat(full.c_str(), &st) != 0) continue;
    e.isDir = S_ISDIR(st.st_mode);
    e.isFile = S_ISREG(st.st_mode);
    e.device = static_cast<uint64_t>(st.st_dev);
    e.inode = static_cast<uint64_t>(st.st_ino);
    e.size = e.isFile ? static_cast<uint64_t>(st.st_size) : 0;
    // Braced initialisers run left to right, so the key is built before e is moved from.
    found.push_back({CollationKey(e.name), std::move(e)});
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), [](const Keyed& x, const Keyed& y) {
    if (x.key != y.key) return x.key < y.key;
    return x.entry.name < y.entry.name;
  });
  out.reserve(found.size());
  for (auto& k : found) out.push_back(std::move(k.entry));
  return true;
}

std::string RealPath(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  if (!r) return std::string();
  std::string out(r);
  std::free(r);
  return out;
}

bool IsInsideFolder(const std::string& real, const std::string& root) {
  if (real.empty() || root.empty()) return false;
  if (root == "/") return real[0] == '/';
  // The character after the prefix must be a slash, or /data/game2 would count as inside
  // /data/game.
  return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
}

bool FolderIdentity(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st;
  // stat follows links, so a link to a folder yields the folder's own identity. On false the
  // outputs stay untouched.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

}  // namespace sys
