// Stand-in until the archive reader lands: loose files relative to the current folder only.
#include "app/package_index.h"

#include <cstdio>
#include <cstring>

PackageIndex g_PackageIndex;
LooseFileIndex g_LooseFileIndex;
std::vector<std::string> g_PackageNames;
uint32_t g_AllocGranularity = 65536;

int BuildPackageIndex() { return 0; }
void BuildLooseFileIndex(const std::string&) {}
PackageRead ReadPackagedFile(const char*, std::vector<uint8_t>&) { return PackageRead::NotPackaged; }
std::string ResolveFilePath(const char* name) { return name; }

bool ReadGameFile(const char* name, std::vector<uint8_t>& out) {
  std::string path = ResolveFilePath(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  // Tested after the backslashes are turned, so "\a" is refused like "/a"; ".." is refused
  // anywhere, even in "a..b".
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Cleared only once the file is open, so a failed open leaves the caller's bytes alone; an empty
  // file gives true with no bytes.
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

// Reads the whole file just to answer, so the cost grows with its size.
bool FileExists(const char* name) {
  std::vector<uint8_t> data;
  return ReadGameFile(name, data);
}

int RunLuaFile(lua_State*, const char*) { return -1; }

const char* GetFileNamePart(const char* path) {
  // The next call overwrites the result; names over 259 bytes are cut.
  static char buf[260];
  const char* last = path;
  // "a/b\c.png" gives "c.png"; a trailing separator gives an empty name.
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') last = p + 1;
  std::snprintf(buf, sizeof buf, "%s", last);
  return buf;
}

void OnExit() {}
