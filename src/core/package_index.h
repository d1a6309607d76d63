// Game data lookup: package archives (*.pkg) in the game folder and the loose files
// below it. Every loader reads its data by bare file name through here.
//
// Archive layout (little-endian; every header and index word XORed with the package key):
//   0   u32  total file size        4   s32  entry count (0 or less: no entries)
//   8   136 bytes per entry: 128-byte NUL-terminated code-page-932 name ("\" or "/" between
//       folders), u32 data size, u32 data offset from the start of the file.
// Header and index lie within the first 10 MiB of the file; entry data anywhere after it,
// scrambled as one block per entry (see DescramblePackageData).
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_map.h"

struct lua_State;

struct PackageEntry {
  int package = 0;      // index into g_PackageNames / g_PackageMappings
  uint32_t size = 0;    // bytes of entry data
  uint32_t offset = 0;  // from the start of the archive file
};

// Keys compare byte-wise (std::string compares as unsigned char), case-sensitive.
using PackageIndex = std::map<std::string, PackageEntry>;
// Loose file name (code-page-932 bytes) -> path of the file on disk (UTF-8, "/" separated).
using LooseFileIndex = std::map<std::string, std::string>;

extern PackageIndex g_PackageIndex;
extern LooseFileIndex g_LooseFileIndex;
extern std::vector<std::string> g_PackageNames;
// The open archives in package-number order; each stays open until OnExit.
extern std::vector<sys::FileMapping> g_PackageMappings;
extern uint32_t g_AllocGranularity;

constexpr size_t kArchiveHeaderBytes = 8;
constexpr size_t kArchiveEntryBytes = 136;
constexpr size_t kArchiveNameBytes = 128;
constexpr size_t kArchiveIndexLimit = 10485760;  // header and index lie within this

// BuildPackageIndex results (negative: start-up must end).
enum PackageIndexResult {
  kPackageIndexOk = 0,
  kPackageOpenFailed = -1,
  kPackageViewFailed = -3,
  kPackageBadChecksum = -4,
  kPackageUnmapFailed = -5,
};

// Opens every *.pkg of the current folder in name order and fills g_PackageIndex.
// A broken archive shows its message box and returns a negative code; start-up then aborts.
int BuildPackageIndex();

// Enters the index of one archive, given its first min(file size, 10 MiB) bytes, into index
// under the package number. kPackageBadChecksum (and index untouched) when the size word
// does not match, the index does not fit, or a name lacks its terminator.
int ReadArchiveIndex(const uint8_t* view, size_t viewSize, uint64_t fileSize, uint32_t key, int package,
                     PackageIndex& index);

// Walks the tree below the absolute folder into g_LooseFileIndex. Every folder walked is
// reported as "[DIR]  path" on report (nothing when it is null).
void BuildLooseFileIndex(const std::string& absDir, std::FILE* report = stdout);

// One file the loose walk takes, in walk order.
struct LooseFileVisit {
  const std::string& dirPath;   // absolute folder, UTF-8
  const std::string& relDir;    // folder below the root ("" for the root), "/" separated
  const std::string& name;      // file name as on disk (UTF-8)
  const std::string& fullPath;  // dirPath + "/" + name
  uint64_t size;
};
// The walk with its skip rules (folders beginning with "." or "_", "Debug", "Release",
// "savedata"; files beginning with "_", "desktop.ini"), for the index and the archive writer.
void ForEachLooseFile(const std::string& absDir, const std::function<void(const LooseFileVisit&)>& visit,
                      std::FILE* report);

// The key that scrambles archives: set by SetPackageKey, else the engine's setting.
uint32_t CurrentPackageKey();
void SetPackageKey(std::optional<uint32_t> key);

// Looks a bare name up ("/" counts as "\"). With package null only answers whether it is
// packaged; otherwise writes the entry and its archive.
bool PackageFind(const char* name, uint32_t* size, uint32_t* offset, int* package,
                 const sys::FileMapping** mapping);

// What ReadPackagedFile found.
enum class PackageRead { Ok, NotPackaged, Failed };

// The one read step for packaged data: copies the entry out of its archive and descrambles it.
// Failed when the entry's data runs past the end of its archive or cannot be mapped.
PackageRead ReadPackagedFile(const char* name, std::vector<uint8_t>& out);

// The view ReadPackagedFile maps for an entry: from the offset rounded down to the
// granularity, skip bytes of lead-in, then the data.
struct PackageViewRange {
  uint64_t start = 0;
  uint64_t length = 0;
  uint64_t skip = 0;
};
PackageViewRange ViewRangeFor(uint32_t offset, uint32_t size, uint32_t granularity);

// True when the entry's data lies inside a file of fileSize bytes.
bool EntryInFile(const PackageEntry& entry, uint64_t fileSize);

// Entry data scrambling (its own inverse), with the current key or a given one.
void DescramblePackageData(uint8_t* bytes, size_t size);
void DescramblePackageData(uint8_t* bytes, size_t size, uint32_t key);
// Copy and descramble in one pass (dst and src may not overlap).
void DescrambleCopy(uint8_t* dst, const uint8_t* src, size_t size, uint32_t key);

// False for a name that must not be opened: absolute ("/x", "\x", "C:x") or climbing above
// the game folder through "..".
bool IsSafeDataName(const char* name);

// The one name outside the game folder that may be opened: the file the player dropped on
// the viewer, which looks at files wherever they lie. The name must match exactly; every
// other name, a file beside the dropped one included, keeps the folder rule. Null or ""
// withdraws the grant.
void GrantDroppedFile(const char* name);
const std::string& GrantedDroppedFile();

// The path to open for a name: the loose file recorded for a bare name that is not
// packaged, else the name itself as a disk path (UTF-8, "/" for "\"). Empty for a name
// IsSafeDataName refuses, and for a disk path that resolves (through links) to a file
// outside the current folder, the game folder; the granted dropped file is the one
// exception.
std::string ResolveFilePath(const char* name);

// Packaged, or a loose file that opens.
bool FileExists(const char* name);

// The loose file a name reaches whether or not it is packaged too, for readers that open
// files on disk themselves (movies): the file recorded for a bare name, else the name as
// a disk path, refused as ResolveFilePath refuses. Empty unless a regular file opens there.
std::string ResolveLooseFile(const char* name);

// Reads a data file by name: the packaged entry when there is one, else the loose file.
// Names that are absolute or climb out of the game folder are refused. False when not found.
bool ReadGameFile(const char* name, std::vector<uint8_t>& out);

// Loads and runs a Lua data file in the state; 0 on success, -1 on failure (reported).
// The stack is left as it was.
int RunLuaFile(lua_State* L, const char* name);

// The last component of a path, split at "\\" and "/" (a second byte of a two-byte
// character is no separator). Static buffer, overwritten by the next call.
const char* GetFileNamePart(const char* path);

// Closes the archives; registered to run at process exit.
void OnExit();

// Empties both indexes and closes the archives (between tests, or before a rebuild).
void ResetPackageIndexes();
