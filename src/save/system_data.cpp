#include "save/system_data.h"

#include <cstdlib>
#include <map>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "core/debug_output.h"
#include "core/text_helpers.h"
#include "platform/dir_walk.h"
#include "platform/file_replace.h"
#include "platform/settings.h"
#include "save/keyed_text_file.h"
#include "script/event_main.h"
#include "script/flag_store.h"

std::string g_SaveId = sys::SaveId();

namespace {

constexpr int kDefaultMaster = 100;

int MasterOfBgm() { return g_SoundPlayer ? g_SoundPlayer->BgmVolume(0).master : kDefaultMaster; }
int MasterOfSe(int slot) { return g_SoundPlayer ? g_SoundPlayer->SeVolume(slot).master : kDefaultMaster; }

bool BeginsWith(const std::string& line, char c) { return !line.empty() && line[0] == c; }

int ToInt(const std::string& text) { return TruncToIntRange(FlagTextToNum(text)); }

// A map entry: split at its first "=" (a line without one is all name, with an empty
// value), both parts unescaped.
void SplitEntry(const std::string& line, std::string& name, std::string& value) {
  const size_t eq = line.find('=');
  name = UnescapeStoredText(std::string_view(line).substr(0, eq));
  value = eq == std::string::npos ? std::string() : UnescapeStoredText(std::string_view(line).substr(eq + 1));
}

// The walk over the lines. Every step stays inside them: a section cut short ends where
// the file ends.
class SystemDataReader {
 public:
  explicit SystemDataReader(const std::vector<std::string>& lines) : l_(lines) {}

  void Run() {
    size_t k = 0;
    while (k + 1 < l_.size()) {
      const std::string& key = l_[k];
      if (key == "@bgmvolume") k = BgmVolume(k);
      else if (key == "@sevolume") k = SeVolume(k);
      else if (key == "@already") k = ReadMarks(k);
      else if (key == "@already_picture") k = SeenLists(k);
      else if (key == "@sysflag_number") k = SystemFlags(k, false);
      else if (key == "@sysflag_string") k = SystemFlags(k, true);
      else ++k;
    }
  }

 private:
  bool Has(size_t i) const { return i < l_.size(); }
  // The count of the section whose key is at k (0 when the line is missing).
  int Count(size_t k) const { return Has(k + 1) ? ToInt(l_[k + 1]) : 0; }

  size_t BgmVolume(size_t k) {
    const size_t first = k + 3;
    if (Count(k) > 0 && Has(first)) {
      if (g_SoundPlayer) g_SoundPlayer->BgmVolume(0).master = ToInt(l_[first]);
      return first + 1;
    }
    return k + 1;
  }

  size_t SeVolume(size_t k) {
    const int n = Count(k);
    size_t i = k + 3;
    // Values past the thirtieth are read over and dropped.
    for (int j = 0; j < n && Has(i); ++j, ++i)
      if (g_SoundPlayer && j < kSeSlotCount) g_SoundPlayer->SeVolume(j).master = ToInt(l_[i]);
    return n > 0 ? i : k + 1;
  }

  // From i on, the next group's "@" line; the section's "}" (or the end) comes first when
  // the count promised more groups than there are, and then there is none, so a wrong
  // count never takes the next section for a group.
  bool NextGroup(size_t& i) const {
    for (; Has(i); ++i) {
      if (BeginsWith(l_[i], '@')) return true;
      if (BeginsWith(l_[i], '}')) return false;
    }
    return false;
  }

  // From i on, the lines up to the first that begins with "}"; i ends on that line.
  template <class Fn>
  void EachUntilClose(size_t& i, Fn fn) const {
    for (; Has(i) && !BeginsWith(l_[i], '}'); ++i) fn(l_[i]);
  }

  size_t ReadMarks(size_t k) {
    const int n = Count(k);
    std::map<std::string, std::map<std::string, int>> files;
    size_t i = k + 3;
    for (int g = 0; g < n && NextGroup(i); ++g) {
      std::string file = UnescapeStoredText(std::string_view(l_[i]).substr(1));
      std::map<std::string, int> marks;
      i += 2;  // the "@" line and "{"
      EachUntilClose(i, [&](const std::string& line) {
        std::string name, value;
        SplitEntry(line, name, value);
        marks.emplace(std::move(name), ToInt(value));
      });
      files.emplace(std::move(file), std::move(marks));
      if (Has(i)) ++i;  // the group's "}"
    }
    if (g_EventMain) g_EventMain->EditReadMarks().files = std::move(files);
    return i > k + 1 ? i : k + 1;
  }

  size_t SeenLists(size_t k) {
    const int n = Count(k);
    std::vector<std::vector<uint32_t>> lists;
    size_t i = k + 3;
    for (int g = 0; g < n && NextGroup(i); ++g) {
      // The number after "@" is not used: the groups are kept in file order.
      std::vector<uint32_t> words;
      i += 3;  // the "@" line, the word count and "{"
      EachUntilClose(i, [&](const std::string& line) {
        words.push_back(static_cast<uint32_t>(std::strtoull(line.c_str(), nullptr, 16)));
      });
      lists.push_back(std::move(words));
      if (Has(i)) ++i;
    }
    // The gallery expects all of its lists, whatever the file held.
    if (lists.size() < static_cast<size_t>(PictureGallery::kSeenListCount)) lists.resize(PictureGallery::kSeenListCount);
    if (g_EventMain) g_EventMain->gallery.SeenLists() = std::move(lists);
    return i > k + 1 ? i : k + 1;
  }

  size_t SystemFlags(size_t k, bool texts) {
    FlagStore fresh;
    size_t i = k + 3;
    if (Count(k) >= 1)
      EachUntilClose(i, [&](const std::string& line) {
        std::string name, value;
        SplitEntry(line, name, value);
        if (texts) fresh.strs.emplace(std::move(name), std::move(value));
        else fresh.nums.emplace(std::move(name), FlagTextToNum(value));
      });
    if (g_EventMain) {
      FlagStore& s = g_EventMain->flags.SystemFlags();
      // A name has one entry: the new kind replaces an old one of the other kind.
      if (texts) {
        s.strs = std::move(fresh.strs);
        for (const auto& [name, v] : s.strs) s.nums.erase(name);
      } else {
        s.nums = std::move(fresh.nums);
        for (const auto& [name, v] : s.nums) s.strs.erase(name);
      }
    }
    return i > k + 1 ? i : k + 1;
  }

  const std::vector<std::string>& l_;
};

}  // namespace

std::string SystemDataPath() { return std::string(g_SaveFolder) + "/sysdata.d"; }

bool SaveFilePathAllowed(const std::string& path) {
  const std::string root = sys::RealPath(".");
  const std::string folder = sys::RealPath(g_SaveFolder);
  const std::string file = sys::RealPath(path);
  const bool inside = !root.empty() && (folder.empty() || sys::IsInsideFolder(folder, root)) &&
                      (file.empty() || sys::IsInsideFolder(file, root));
  if (!inside) DebugPrintf("%s: refused, a link leads out of the game folder\n", path.c_str());
  return inside;
}

namespace {

bool SystemDataPathAllowed() { return SaveFilePathAllowed(SystemDataPath()); }

bool ReadSystemLines(std::vector<std::string>& lines) {
  lines.clear();
  return SystemDataPathAllowed() && ReadKeyedTextFile(SystemDataPath(), lines);
}

}  // namespace

std::string BuildSystemDataText() {
  KeyedTextBuilder b;
  b.Open("saveID", 1);
  b.Value(EscapeStoredText(g_SaveId));
  b.Close();
  b.Open("bgmvolume", 1);
  b.Value(std::to_string(MasterOfBgm()));
  b.Close();
  b.Open("sevolume", kSeSlotCount);
  for (int slot = 0; slot < kSeSlotCount; ++slot) b.Value(std::to_string(MasterOfSe(slot)));
  b.Close();
  if (C_EventMain* e = g_EventMain) {
    const auto& files = e->GetReadMarks().files;
    if (!files.empty()) {
      b.Open("already", static_cast<int>(files.size()));
      for (const auto& [file, marks] : files) {
        b.Value("@" + EscapeStoredText(file, kKeyedLineMax - 2));
        b.Value("{");
        for (const auto& [label, offset] : marks) b.Entry(label, std::to_string(offset), 2);
        b.Close(1);
      }
      b.Close();
    }
    const auto& lists = e->gallery.SeenLists();
    if (!lists.empty()) {
      b.Open("already_picture", static_cast<int>(lists.size()));
      char hex[16];
      for (size_t i = 0; i < lists.size(); ++i) {
        b.Value("@" + std::to_string(i));
        b.Value(std::to_string(lists[i].size()));
        b.Value("{");
        for (uint32_t w : lists[i]) {
          std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(w));
          b.Value(hex, 2);
        }
        b.Close(1);
      }
      b.Close();
    }
  }
  const FlagStore* s = g_EventMain ? &g_EventMain->flags.SystemFlags() : nullptr;
  b.Open("sysflag_number", s ? static_cast<int>(s->nums.size()) : 0);
  if (s)
    for (const auto& [name, v] : s->nums) b.Entry(name, FlagNumToText(v));
  b.Close();
  b.Open("sysflag_string", s ? static_cast<int>(s->strs.size()) : 0);
  if (s)
    for (const auto& [name, v] : s->strs) b.Entry(name, v);
  b.Close();
  return b.Text();
}

bool WriteSystemData() { return SystemDataPathAllowed() && WriteKeyedTextFile(SystemDataPath(), BuildSystemDataText()); }

namespace {

// The section's value lines joined by LF; false when the key is not among the lines.
bool FindValue(const std::vector<std::string>& lines, const std::string& key, std::string& out) {
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != key) continue;
    out.clear();
    const int n = ToInt(lines[k + 1]);
    for (int j = 0; j < n && k + 3 + j < lines.size(); ++j) {
      if (j > 0) out += '\n';
      out += UnescapeStoredText(lines[k + 3 + j]);
    }
    return true;
  }
  return false;
}

}  // namespace

bool ReadSystemValue(const std::string& key, std::string& out) {
  std::vector<std::string> lines;
  if (!ReadSystemLines(lines) || lines.empty()) return false;
  FindValue(lines, key, out);
  return true;
}

void ApplySystemDataLines(const std::vector<std::string>& lines) { SystemDataReader(lines).Run(); }

bool ReadSystemData() {
  std::vector<std::string> lines;
  if (!ReadSystemLines(lines)) return false;
  ApplySystemDataLines(lines);
  return true;
}

bool LoadSystemData() {
  // What a write killed in the middle of it left behind goes once a run.
  if (SystemDataPathAllowed()) sys::RemoveLeftoverTemporaries(SystemDataPath());
  std::vector<std::string> lines;
  if (!ReadSystemLines(lines) || lines.empty()) return false;
  std::string id;
  if (!FindValue(lines, "@saveID", id) || id != g_SaveId) return false;
  ApplySystemDataLines(lines);
  return true;
}
