// Game data lookup: package archives (*.pkg) in the game folder and the loose files
// below it. Every loader reads its data by bare file name through here.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct lua_State;

struct PackageEntry {
  int package = 0;      // index into g_PackageNames / the open archives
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
extern uint32_t g_AllocGranularity;

// Opens every *.pkg of the current folder in name order and fills g_PackageIndex.
// A broken archive shows its message box and returns a negative code; start-up then aborts.
int BuildPackageIndex();

// Walks the tree below the absolute folder into g_LooseFileIndex.
void BuildLooseFileIndex(const std::string& absDir);

// What ReadPackagedFile found.
enum class PackageRead { Ok, NotPackaged, Failed };

// The one read step for packaged data: copies the entry out of its archive and descrambles it.
PackageRead ReadPackagedFile(const char* name, std::vector<uint8_t>& out);

// The loose path for a bare name (see the rules in the source); other names come back unchanged.
std::string ResolveFilePath(const char* name);

// Packaged, or a loose file that opens.
bool FileExists(const char* name);

// Reads a data file by name: the packaged entry when there is one, else the loose file.
// Names that are absolute or climb out of the game folder are refused. False when not found.
bool ReadGameFile(const char* name, std::vector<uint8_t>& out);

// Loads and runs a Lua data file in the state; 0 on success, -1 on failure (reported).
int RunLuaFile(lua_State* L, const char* name);

// The last component of a path, split at "\\" and "/". Static buffer.
const char* GetFileNamePart(const char* path);

// Closes the archives; registered to run at process exit.
void OnExit();
