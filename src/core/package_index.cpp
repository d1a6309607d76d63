#include "core/package_index.h"

#include "core/lua_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <lua.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/debug_output.h"
#include "platform/dir_walk.h"
#include "platform/message_box.h"
#include "platform/open_log.h"
#include "platform/settings.h"
#include "platform/text.h"

PackageIndex g_PackageIndex;
LooseFileIndex g_LooseFileIndex;
std::vector<std::string> g_PackageNames;
std::vector<sys::FileMapping> g_PackageMappings;
uint32_t g_AllocGranularity = sys::AllocationGranularity();

static_assert(std::endian::native == std::endian::little, "archive words are read in place as little-endian");

namespace {

std::optional<uint32_t> g_KeyOverride;

const char* const kErrorCaption = "エラー";

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/'; }

// A second byte of a two-byte character; such a byte may be 0x5C ("\") and is then no separator.
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length of the character at s[i]: 2 for a lead byte with its second byte, else 1.
size_t CharLength(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (sys::IsLeadByte(c) && i + 1 < s.size() && IsTrailByte(static_cast<unsigned char>(s[i + 1]))) return 2;
  return 1;
}

bool HasSeparator(std::string_view s) {
  for (size_t i = 0; i < s.size(); i += CharLength(s, i))
    if (IsSeparator(static_cast<unsigned char>(s[i]))) return true;
  return false;
}

// The last non-empty component; the whole text when there is none.
std::string_view BaseName(std::string_view path) {
  size_t begin = 0, bestBegin = 0, bestEnd = 0;
  bool found = false;
  size_t i = 0;
  while (i < path.size()) {
    if (IsSeparator(static_cast<unsigned char>(path[i]))) {
      if (i > begin) {
        bestBegin = begin;
        bestEnd = i;
        found = true;
      }
      begin = ++i;
      continue;
    }
    i += CharLength(path, i);
  }
  if (path.size() > begin) return path.substr(begin);
  if (found) return path.substr(bestBegin, bestEnd - bestBegin);
  return path;
}

uint32_t ReadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Data names use "\"; the disk uses "/". Converted to UTF-8 first, so that a second byte
// 0x5C of a two-byte character is never taken for a separator.
std::string DiskPathFor(const char* name) {
  std::string path;
  if (auto utf8 = sys::Cp932ToUtf8(name)) path = std::move(*utf8);
  else path = name;  // no UTF-8 form: such a file cannot exist here, and the open fails
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Reads a whole regular file; folders and the like are not files to read. The open does
// not wait: a FIFO given a data file's name would otherwise hold the game in open() until
// someone writes to it. What is not a regular file is then refused.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  sys::NoteOpen(path, sys::OpenUse::Read);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    DebugPrintf("%s: not a regular file, not read\n", path.c_str());
    ::close(fd);
    return false;
  }
  out.clear();
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (true) {
    if (got == out.size()) out.resize(out.size() + 65536);  // the file may have grown
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  return true;
}

bool OpensAsFile(const std::string& path) {
  if (path.empty()) return false;
  sys::NoteOpen(path, sys::OpenUse::Read);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

bool EndsWithPkg(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".pkg";
}

int Fatal(const char* text, int code) {
  sys::ShowMessage(text, kErrorCaption, sys::BoxIcon::Error);
  return code;
}

}  // namespace

uint32_t CurrentPackageKey() { return g_KeyOverride ? *g_KeyOverride : sys::PackageKey(); }
void SetPackageKey(std::optional<uint32_t> key) { g_KeyOverride = key; }

// ---------------------------------------------------------------------------------------
// Scrambling

void DescrambleCopy(uint8_t* dst, const uint8_t* src, size_t size, uint32_t key) {
  uint8_t kb[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                   static_cast<uint8_t>(key >> 24)};
  if (size < 2) {
    if (size == 1) dst[0] = src[0];
    return;
  }
  if (size <= 4) {
    // Short entries keep their first byte plain and shift the key by one.
    dst[0] = src[0];
    for (size_t i = 1; i < size; ++i) dst[i] = src[i] ^ kb[i - 1];
    return;
  }
  uint64_t k64 = static_cast<uint64_t>(key) << 32 | key;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    w ^= k64;
    std::memcpy(dst + i, &w, 8);
  }
  for (; i < size; ++i) dst[i] = src[i] ^ kb[i & 3];
}

void DescramblePackageData(uint8_t* bytes, size_t size, uint32_t key) { DescrambleCopy(bytes, bytes, size, key); }
void DescramblePackageData(uint8_t* bytes, size_t size) { DescramblePackageData(bytes, size, CurrentPackageKey()); }

// ---------------------------------------------------------------------------------------
// Archives

int ReadArchiveIndex(const uint8_t* view, size_t viewSize, uint64_t fileSize, uint32_t key, int package,
                     PackageIndex& index) {
  if (viewSize < kArchiveHeaderBytes || viewSize > fileSize) return kPackageBadChecksum;
  if ((ReadWord(view) ^ key) != static_cast<uint32_t>(fileSize)) return kPackageBadChecksum;
  int32_t count = static_cast<int32_t>(ReadWord(view + 4) ^ key);
  if (count <= 0) return kPackageIndexOk;
  uint64_t need = kArchiveHeaderBytes + static_cast<uint64_t>(count) * kArchiveEntryBytes;
  // The view holds at most the first 10 MiB, so this also keeps the index inside that limit.
  if (need > viewSize || need > kArchiveIndexLimit) return kPackageBadChecksum;

  // Entries this archive added, so that a refused archive leaves the index as it was.
  std::vector<PackageIndex::iterator> added;
  added.reserve(static_cast<size_t>(count));
  uint8_t entry[kArchiveEntryBytes];
  for (int32_t e = 0; e < count; ++e) {
    const uint8_t* src = view + kArchiveHeaderBytes + static_cast<size_t>(e) * kArchiveEntryBytes;
    for (size_t w = 0; w < kArchiveEntryBytes; w += 4) {
      uint32_t v = ReadWord(src + w) ^ key;
      std::memcpy(entry + w, &v, 4);
    }
    const void* nul = std::memchr(entry, 0, kArchiveNameBytes);
    if (!nul) {
      for (auto it : added) index.erase(it);
      return kPackageBadChecksum;
    }
    std::string_view name(reinterpret_cast<const char*>(entry), static_cast<const uint8_t*>(nul) - entry);
    PackageEntry pe;
    pe.package = package;
    pe.size = ReadWord(entry + 128);
    pe.offset = ReadWord(entry + 132);
    // The first archive by name and the first entry in index order win; later twins,
    // whatever folder their names give, are ignored.
    auto [it, inserted] = index.try_emplace(std::string(BaseName(name)), pe);
    if (inserted) added.push_back(it);
  }
  return kPackageIndexOk;
}

int BuildPackageIndex() {
  g_PackageNames.clear();
  std::vector<sys::DirEntry> entries;
  sys::ListDirectory(".", entries);
  for (const auto& e : entries)
    if (e.isFile && EndsWithPkg(e.name)) g_PackageNames.push_back(e.name);
  // Byte order of the names as data spells them (code page 932), which is not the order of
  // their UTF-8 forms once they hold half-width kana or kanji.
  std::stable_sort(g_PackageNames.begin(), g_PackageNames.end(), [](const std::string& a, const std::string& b) {
    return sys::Utf8ToCp932(a).value_or(a) < sys::Utf8ToCp932(b).value_or(b);
  });
  g_PackageIndex.clear();
  g_PackageMappings.clear();

  const uint32_t key = CurrentPackageKey();
  for (size_t n = 0; n < g_PackageNames.size(); ++n) {
    g_PackageMappings.emplace_back();
    sys::FileMapping& archive = g_PackageMappings.back();
    if (!archive.Open(g_PackageNames[n]))
      return Fatal(("アーカイブパッケージのオープンに失敗\n終了します\n" + g_PackageNames[n]).c_str(), kPackageOpenFailed);
    const uint64_t fileSize = archive.Size();
    // Too short for a header: a view of it would hold no size word to check.
    const std::string badChecksum = "アーカイブのチェックサムが不正\n" + g_PackageNames[n];
    if (fileSize < kArchiveHeaderBytes) return Fatal(badChecksum.c_str(), kPackageBadChecksum);
    sys::FileView view = archive.Map(0, static_cast<size_t>(std::min<uint64_t>(fileSize, kArchiveIndexLimit)));
    if (!view) return Fatal("空きメモリが足りません。\n終了します", kPackageViewFailed);
    int r = ReadArchiveIndex(view.data(), view.size(), fileSize, key, static_cast<int>(n), g_PackageIndex);
    if (r != kPackageIndexOk) return Fatal(badChecksum.c_str(), r);
    if (!view.Unmap()) return kPackageUnmapFailed;
  }
  return kPackageIndexOk;
}

bool PackageFind(const char* name, uint32_t* size, uint32_t* offset, int* package,
                 const sys::FileMapping** mapping) {
  if (!name) return false;
  std::string key(name);
  std::replace(key.begin(), key.end(), '/', '\\');
  auto it = g_PackageIndex.find(key);
  if (it == g_PackageIndex.end()) return false;
  if (!package) return true;
  if (size) *size = it->second.size;
  if (offset) *offset = it->second.offset;
  *package = it->second.package;
  if (mapping) {
    size_t p = static_cast<size_t>(it->second.package);
    *mapping = p < g_PackageMappings.size() ? &g_PackageMappings[p] : nullptr;
  }
  return true;
}

PackageViewRange ViewRangeFor(uint32_t offset, uint32_t size, uint32_t granularity) {
  if (granularity == 0) granularity = 1;
  PackageViewRange r;
  r.start = offset - offset % granularity;
  r.skip = offset - r.start;
  r.length = r.skip + size;
  return r;
}

bool EntryInFile(const PackageEntry& entry, uint64_t fileSize) {
  return static_cast<uint64_t>(entry.offset) + entry.size <= fileSize;
}

PackageRead ReadPackagedFile(const char* name, std::vector<uint8_t>& out) {
  uint32_t size = 0, offset = 0;
  int package = 0;
  const sys::FileMapping* archive = nullptr;
  if (!PackageFind(name, &size, &offset, &package, &archive)) return PackageRead::NotPackaged;
  if (!archive || !archive->IsOpen()) return PackageRead::Failed;
  if (!EntryInFile(PackageEntry{package, size, offset}, archive->Size())) {
    DebugPrintf("%s: packaged data runs past the end of its archive\n", name);
    return PackageRead::Failed;
  }
  out.clear();
  if (size == 0) return PackageRead::Ok;
  PackageViewRange range = ViewRangeFor(offset, size, g_AllocGranularity);
  if (range.length > std::numeric_limits<size_t>::max()) return PackageRead::Failed;
  sys::FileView view = archive->Map(range.start, static_cast<size_t>(range.length));
  if (!view) {
    DebugPrintf("%s: packaged data cannot be mapped\n", name);
    return PackageRead::Failed;
  }
  out.resize(size);
  DescrambleCopy(out.data(), view.data() + range.skip, size, CurrentPackageKey());
  return PackageRead::Ok;
}

void OnExit() {
  // Closing an archive releases its mapping and then its file.
  g_PackageMappings.clear();
  GrantDroppedFile(nullptr);
}

void ResetPackageIndexes() {
  g_PackageIndex.clear();
  g_LooseFileIndex.clear();
  g_PackageNames.clear();
  g_PackageMappings.clear();
}

// ---------------------------------------------------------------------------------------
// Loose files

namespace {

struct FolderId {
  uint64_t device, inode;
};

bool IsSkippedFolder(const std::string& name) {
  return name.empty() || name[0] == '.' || name[0] == '_' || name == "Debug" || name == "Release" ||
         name == "savedata";
}

bool IsSkippedFile(const std::string& name) { return name.empty() || name[0] == '_' || name == "desktop.ini"; }

void Walk(const std::string& dir, const std::string& relDir, const std::string& realRoot, std::vector<FolderId>& onPath,
          const std::function<void(const LooseFileVisit&)>& visit, std::FILE* report) {
  std::vector<sys::DirEntry> entries;
  if (!sys::ListDirectory(dir, entries)) return;
  for (const auto& e : entries) {
    std::string full = dir + "/" + e.name;
    // Data stays inside the game folder: a link may point elsewhere in it, but a link
    // out of it would hand the game whatever it points at.
    if (e.isLink && (e.isDir || e.isFile) && !sys::IsInsideFolder(sys::RealPath(full), realRoot)) {
      DebugPrintf("%s: the link leads out of the game folder, not followed\n", full.c_str());
      continue;
    }
    if (e.isDir) {
      if (IsSkippedFolder(e.name)) continue;
      // A link back to a folder we are inside would make the walk endless.
      bool loop = std::any_of(onPath.begin(), onPath.end(), [&](const FolderId& f) {
        return f.device == e.device && f.inode == e.inode;
      });
      if (loop) continue;
      if (report) std::fprintf(report, "[DIR]  %s\n", full.c_str());
      onPath.push_back({e.device, e.inode});
      Walk(full, relDir.empty() ? e.name : relDir + "/" + e.name, realRoot, onPath, visit, report);
      onPath.pop_back();
    } else if (e.isFile) {
      if (IsSkippedFile(e.name)) continue;
      visit(LooseFileVisit{dir, relDir, e.name, full, e.size});
    }
  }
}

// Text from the first "patch" on, as the data's own system spelled it (code page 932, "\"
// between folders), so that patch folders order as they did where the data was laid out.
std::string PatchTail(const std::string& path, size_t at) {
  std::string tail = path.substr(at);
  if (auto cp = sys::Utf8ToCp932(tail)) tail = std::move(*cp);
  std::replace(tail.begin(), tail.end(), '/', '\\');
  return tail;
}

}  // namespace

void ForEachLooseFile(const std::string& absDir, const std::function<void(const LooseFileVisit&)>& visit,
                      std::FILE* report) {
  std::string root = absDir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::vector<FolderId> onPath;
  FolderId self{};
  if (sys::FolderIdentity(root, self.device, self.inode)) onPath.push_back(self);
  Walk(root, "", sys::RealPath(root), onPath, visit, report);
}

void BuildLooseFileIndex(const std::string& absDir, std::FILE* report) {
  static const std::string kDuplicate = sys::Utf8ToCp932("重複したファイル名：").value_or("duplicate file name: ");
  ForEachLooseFile(
      absDir,
      [](const LooseFileVisit& f) {
        // Keys are the names data uses: code page 932. A name without such a form can
        // never be asked for.
        auto key = sys::Utf8ToCp932(f.name);
        if (!key) {
          DebugPrintf("file name has no code page 932 form: %s\n", f.fullPath.c_str());
          return;
        }
        auto [it, inserted] = g_LooseFileIndex.try_emplace(*key, f.fullPath);
        if (inserted) return;
        size_t dirPatch = f.dirPath.find("patch");
        if (dirPatch != std::string::npos) {
          // Patch folders override; between two patch copies the later-sorting folder wins.
          size_t recPatch = it->second.find("patch");
          if (recPatch != std::string::npos && !(PatchTail(f.dirPath, dirPatch) > PatchTail(it->second, recPatch))) {
            DebugPrintf("%s%s\n", kDuplicate.c_str(), key->c_str());
            return;
          }
        }
        // An ordinary duplicate: the copy met later in the walk wins.
        it->second = f.fullPath;
      },
      report);
}

// ---------------------------------------------------------------------------------------
// Lookup

bool IsSafeDataName(const char* name) {
  if (!name) return false;
  std::string_view s(name);
  if (s.empty()) return true;
  if (IsSeparator(static_cast<unsigned char>(s[0]))) return false;
  if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
  int depth = 0;
  size_t begin = 0;
  for (size_t i = 0;; ) {
    bool end = i >= s.size();
    if (end || IsSeparator(static_cast<unsigned char>(s[i]))) {
      std::string_view part = s.substr(begin, i - begin);
      if (part == "..") {
        if (--depth < 0) return false;
      } else if (!part.empty() && part != ".") {
        ++depth;
      }
      if (end) break;
      begin = ++i;
      continue;
    }
    i += CharLength(s, i);
  }
  return true;
}

namespace {
std::string g_grantedDrop;
}  // namespace

void GrantDroppedFile(const char* name) { g_grantedDrop = name ? name : ""; }
const std::string& GrantedDroppedFile() { return g_grantedDrop; }

std::string ResolveFilePath(const char* name) {
  if (name && *name && !g_grantedDrop.empty() && g_grantedDrop == name) return DiskPathFor(name);
  if (!IsSafeDataName(name)) {
    DebugPrintf("%s: refused, the name leaves the game folder\n", name ? name : "(null)");
    return std::string();
  }
  std::string_view s(name);
  if (!s.empty() && !HasSeparator(s) && !g_LooseFileIndex.empty() && !PackageFind(name, nullptr, nullptr, nullptr, nullptr)) {
    auto it = g_LooseFileIndex.find(std::string(s));
    if (it != g_LooseFileIndex.end()) return it->second;
  }
  // The walk leaves out links that lead out of the game folder, but a name opened
  // straight from disk would still go through one: the file it reaches must lie inside
  // the folder too. A path that does not resolve names nothing, and its open fails.
  std::string path = DiskPathFor(name);
  std::string real = sys::RealPath(path);
  if (!real.empty() && !sys::IsInsideFolder(real, sys::RealPath("."))) {
    DebugPrintf("%s: refused, the link leads out of the game folder\n", name);
    return std::string();
  }
  return path;
}

bool FileExists(const char* name) {
  if (!name) return false;
  if (PackageFind(name, nullptr, nullptr, nullptr, nullptr)) return true;
  return OpensAsFile(ResolveFilePath(name));
}

std::string ResolveLooseFile(const char* name) {
  if (!name || !*name) return std::string();
  std::string_view s(name);
  if (!HasSeparator(s)) {
    auto it = g_LooseFileIndex.find(std::string(s));
    if (it != g_LooseFileIndex.end()) return OpensAsFile(it->second) ? it->second : std::string();
  }
  if (!IsSafeDataName(name)) return std::string();
  std::string path = DiskPathFor(name);
  std::string real = sys::RealPath(path);
  if (real.empty() || !sys::IsInsideFolder(real, sys::RealPath("."))) return std::string();
  return OpensAsFile(path) ? path : std::string();
}

bool ReadGameFile(const char* name, std::vector<uint8_t>& out) {
  if (!name) return false;
  switch (ReadPackagedFile(name, out)) {
    case PackageRead::Ok: return true;
    case PackageRead::Failed: return false;  // a broken entry is not replaced by a loose twin
    case PackageRead::NotPackaged: break;
  }
  std::string path = ResolveFilePath(name);
  return !path.empty() && ReadWholeFile(path, out);
}

int RunLuaFile(lua_State* L, const char* name) {
  if (!L || !name) return -1;
  ResetLuaBudget(L);  // one file is one run
  const int top = lua_gettop(L);
  int status = 0;
  bool opened = false;  // read in full: a failure from here on is the file's own error
  std::vector<uint8_t> data;
  switch (ReadPackagedFile(name, data)) {
    case PackageRead::Ok:
      opened = true;
      status = LoadLuaText(L, reinterpret_cast<const char*>(data.data()), data.size(), ("@" + std::string(name)).c_str());
      break;
    case PackageRead::Failed:
      lua_pushliteral(L, "the packaged data cannot be read");
      status = LUA_ERRFILE;
      break;
    case PackageRead::NotPackaged: {
      // The state is the caller's: its libraries are already what the caller chose, and
      // opening them again would put back what a caller took out.
      std::string path = ResolveFilePath(name);
      if (path.empty()) {
        lua_pushliteral(L, "refused (outside the game folder)");
        status = LUA_ERRFILE;
      } else if (!ReadWholeFile(path, data)) {
        lua_pushliteral(L, "no such file");
        status = LUA_ERRFILE;
      } else {
        opened = true;
        std::string chunkName = "@" + path;
        status = LoadLuaText(L, reinterpret_cast<const char*>(data.data()), data.size(), chunkName.c_str());
      }
      break;
    }
  }
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status == 0) return 0;

  // A file that cannot be had at all, or one that was read and then failed (a syntax
  // error, an error raised while it ran, a stop by the state's budget): the author needs
  // to know which, and the Lua message says where.
  std::string reason = LuaRunError(L, status);
  if (!opened) {
    static const std::string kCannotOpen = sys::Utf8ToCp932(" を開けませんでした。").value_or(" cannot be opened");
    DebugPrintf("%s%s (%s)\n", name, kCannotOpen.c_str(), reason.c_str());
  } else {
    DebugPrintf("%s: error: %s\n", name, reason.c_str());
  }
  // The error text is ours to remove: callers keep running on this state.
  lua_settop(L, top);
  return -1;
}

const char* GetFileNamePart(const char* path) {
  static char buf[260];
  std::string_view base = BaseName(path ? path : "");
  size_t n = std::min(base.size(), sizeof buf - 1);
  std::memcpy(buf, base.data(), n);
  buf[n] = '\0';
  return buf;
}
