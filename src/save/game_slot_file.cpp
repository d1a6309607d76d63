/*
 * Turns a save record and the event variables into the lines of a numbered slot file and back, and
 * answers the menus' questions about slots. Saving runs from SaveGameData, which first puts the
 * engine's states into variables, through WriteGameData to BuildGameSlotText. Loading runs from
 * ReadGameData to ParseGameSlotLines, which walks the sections with a SlotReader. Values inside a
 * section carry no names, so the writing helpers and the reader's methods must list the same
 * values in the same order. A save points g_SaveRecord at the running engine's variable store; a
 * load replaces that store's contents.
 */
#include "save/game_slot_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "audio/sound_player.h"
#include "core/debug_output.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "platform/file_replace.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "script/event_main.h"
#include "script/flag_store.h"

namespace {

// Stands in the place of a text layout value; SlotReader::Window looks for it to tell the two
// window shapes apart.
constexpr const char* kNotUse = "NOTUSE";
// The window record's fixed count lines: readers take values by position, so these are
// what the format always wrote, not the number of value lines that follow.
constexpr int kWindowCount = 29;
constexpr int kCheckCount = 25;
// Six two-byte characters, so a shortened preview can be 12 bytes longer than the limit its caller
// asked for.
constexpr const char* kPreviewEllipsis = "\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44";  // ．．．．．．

bool InRange(int slot) { return slot >= 0 && slot <= kSaveSlotMax; }

// "%f" keeps six decimals, so 0.1234567 is stored as 0.123457. The largest float takes 39 digits
// before the point and still fits the buffer.
std::string Real(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
  return buf;
}
std::string Flag(bool b) { return b ? "1" : "0"; }
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
  return buf;
}
// The ";" ends an item instead of standing between two, so empty items survive: "a" and "" give
// "a;;", which reads back as two items, while an empty list gives an empty line.
std::string List(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& item : items) s += EscapeStoredText(item) + ";";
  return s;
}
// A window text keeps its line breaks as "<n>", the message text's own break mark. A
// "<n>" the text holds as written (a script's message text) keeps its "<" escaped, so the
// two come back apart: the window after a load holds the text it held before.
std::string WindowText(const std::string& text) {
  // The order matters: a written "<n>" is escaped before line breaks become "<n>", or the new
  // marks would be escaped too. A text of a, line break, b, "<n>", c ends as "a<n>b%3Cn>c".
  std::string t = EscapeStoredText(text);
  ReplaceAll("<n>", t, "%3Cn>");
  ReplaceAll("%0A", t, "<n>");
  return t;
}

// Writes 12 lines: eight reals, then colour, name and two flags. SlotReader::Picture takes them
// back in this order, and the "bgData" count of 12 and the 15 of "solidData" (12 + 3) rest on it.
void PictureLines(KeyedTextBuilder& b, const PictureState& p) {
  for (float v : {p.x, p.y, p.width, p.height, p.texOffsetU, p.texOffsetV, p.texScaleU, p.texScaleV}) b.Value(Real(v));
  b.Value(std::to_string(p.colour));
  b.Value(EscapeStoredText(p.name));
  b.Value(Flag(p.used));
  b.Value(Flag(p.shown));
}

// A window takes 30 lines with a text layout (12 + 11 + 3 + 4) and 28 without one, where nine
// marks replace the eleven layout values. A value added here needs the same step in
// SlotReader::Window, and shifts what follows it in slots already written.
void WindowLines(KeyedTextBuilder& b, const WindowState& w) {
  PictureLines(b, w);
  if (w.noTextLayout) {
    for (int i = 0; i < 9; ++i) b.Value(kNotUse);
  } else {
    for (float v : {w.textLeft, w.textRight, w.textTop, w.textBottom}) b.Value(Real(v));
    b.Value(std::to_string(w.fontSize));
    b.Value(std::to_string(w.fontWeight));
    b.Value(EscapeStoredText(w.fontFace));
    // Stored as a signed byte: 200 is written as -56, and the reader's cast to uint8_t makes it
    // 200 again.
    b.Value(std::to_string(static_cast<int8_t>(w.fontType)));
    b.Value(Real(w.charInterval));
    b.Value(std::to_string(w.charSpacing));
    b.Value(std::to_string(w.lineSpacing));
  }
  b.Value(WindowText(w.text));
  b.Value(List(w.events));
  b.Value(List(w.clickCommands));
  for (bool f : {w.panelOwned, w.callFlag, w.enabled, w.upper}) b.Value(Flag(f));
}

void OneValue(KeyedTextBuilder& b, const char* key, const std::string& value) {
  b.Open(key, 1);
  b.Value(value);
  b.Close();
}

// A null store still gives a section, with count 0 and no entries. Unlike the window counts, this
// one is the real number of entries, and ReadEntries skips the entries when it is below 1.
void Store(KeyedTextBuilder& b, const char* key, const FlagStore* s, bool texts) {
  const size_t n = !s ? 0 : texts ? s->strs.size() : s->nums.size();
  b.Open(key, static_cast<int>(n));
  if (s) {
    if (texts)
      for (const auto& [name, v] : s->strs) b.Entry(name, v);
    else
      for (const auto& [name, v] : s->nums) b.Entry(name, FlagNumToText(v));
  }
  b.Close();
}

}  // namespace

namespace {

// The empty string is the refusal of a slot out of range, and callers test for it before they
// touch the disk. Three digits are padded with zeros, so slot 7 gives "/gamedata007" and the
// extension.
std::string SlotFilePath(int slot, const char* extension) {
  if (!InRange(slot)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "/gamedata%03d%s", slot, extension);
  return std::string(g_SaveFolder) + buf;
}

}  // namespace

std::string SaveSlotPath(int slot) { return SlotFilePath(slot, ".d"); }
std::string SaveThumbnailPath(int slot) { return SlotFilePath(slot, ".bmp"); }

bool WriteSaveThumbnail(int slot, const uint8_t* bytes, size_t size) {
  const std::string path = SaveThumbnailPath(slot);
  if (path.empty()) {
    DebugPrintf("WriteSaveThumbnail: slot %d refused: slots run from 0 to %d\n", slot, kSaveSlotMax);
    return false;
  }
  if (!bytes || size == 0) return false;
  // The path is checked before the clean-up below, so that no leftovers are removed through a
  // folder that leads elsewhere.
  if (!SaveFilePathAllowed(path)) return false;
  sys::RemoveLeftoverTemporaries(path);
  std::string why;
  if (!sys::ReplaceFile(path, bytes, size, &why)) {
    DebugPrintf("WriteSaveThumbnail: %s could not be written (%s); the old one is kept\n", path.c_str(), why.c_str());
    return false;
  }
  return true;
}

bool SaveThumbnailExists(int slot) {
  const std::string path = SaveThumbnailPath(slot);
  // With the error code passed in, a path that cannot be examined gives false instead of an
  // exception.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) && SaveFilePathAllowed(path);
}

// The identifier comes from g_SaveId and not from the record, which is what ParseGameSlotLines
// compares on the way back. Lists of layers, windows, sliders and checks get one section per
// element, so their order in the file is their order after a load.
std::string BuildGameSlotText(const SaveStateRecord& r) {
  KeyedTextBuilder b;
  OneValue(b, "saveID", EscapeStoredText(g_SaveId));
  OneValue(b, "saveDate", EscapeStoredText(r.saveDate));
  OneValue(b, "saveName", EscapeStoredText(r.saveName));
  OneValue(b, "evFName", EscapeStoredText(r.eventFile));
  OneValue(b, "evLine", std::to_string(r.eventLine));
  b.Open("eventCallReturnFile", static_cast<int>(r.callStackFiles.size()));
  for (const auto& f : r.callStackFiles) b.Value(EscapeStoredText(f));
  b.Close();
  b.Open("eventCallReturnLine", static_cast<int>(r.callStackLines.size()));
  for (int l : r.callStackLines) b.Value(std::to_string(l));
  b.Close();
  b.Open("bgm", 2);
  b.Value(EscapeStoredText(r.bgmName));
  b.Value(std::to_string(r.bgmVolume));
  b.Close();
  b.Open("DrawWindow", 2);
  b.Value(EscapeStoredText(r.drawWindowType));
  b.Value(std::to_string(r.drawWindowIndex));
  b.Close();
  b.Open("histSet", 2);
  b.Value(Flag(r.historyAdd));
  b.Value(Flag(r.historyLock));
  b.Close();
  b.Open("bgData", 12);
  PictureLines(b, r.background);
  b.Close();
  for (const auto& s : r.stands) {
    b.Open("solidData", 15);
    PictureLines(b, s);
    b.Value(Flag(s.eventPart));
    b.Value(EscapeStoredText(s.overlay));
    b.Value(List(s.events));
    b.Close();
  }
  // The four window lists share one layout and differ by key alone; ParseGameSlotLines picks the
  // list from the key again.
  const std::pair<const char*, const std::vector<WindowState>*> windows[] = {
      {"messData", &r.mesWindows}, {"selData", &r.selWindows}, {"plnData", &r.plnWindows}, {"btnData", &r.btnWindows}};
  for (const auto& [key, list] : windows)
    for (const auto& w : *list) {
      b.Open(key, kWindowCount);
      WindowLines(b, w);
      b.Close();
    }
  for (const auto& s : r.sliders) {
    b.Open("slideData", 15);
    for (float v : {s.x, s.y, s.width, s.height}) b.Value(Real(v));
    b.Value(std::to_string(s.orientation));
    b.Value(Real(s.knobWidth));
    b.Value(Real(s.knobHeight));
    for (int v : {s.minimum, s.maximum, s.value}) b.Value(std::to_string(v));
    // Slider colours are hexadecimal while picture colours are decimal, so the reader passes base
    // 16 here and base 10 there.
    for (uint32_t c : {s.baseColour, s.baseActiveColour, s.knobColour, s.knobActiveColour}) b.Value(Hex(c));
    b.Value(Flag(s.shown));
    b.Close();
  }
  for (const auto& c : r.checks) {
    b.Open("checkData", kCheckCount);
    WindowLines(b, c);
    b.Value(Flag(c.ticked));
    b.Close();
  }
  Store(b, "eventflag_number", r.eventNumbers, false);
  Store(b, "eventflag_string", r.eventTexts, true);
  return b.Text();
}

namespace {

// Takes the values of one section by position. A section whose values run past the last
// line marks the whole read as cut short: a slot is used whole or not at all.
class SlotReader {
 public:
  explicit SlotReader(const std::vector<std::string>& lines) : l_(lines) {}

  // Once set it stays set, since Begin does not clear it. Callers test it after reading and before
  // they use the values.
  bool cutShort = false;

  // The count line of the key at k (0 when missing).
  int Count(size_t k) const { return k + 1 < l_.size() ? TruncToIntRange(FlagTextToNum(l_[k + 1])) : 0; }
  // Positions the reader on the first value of the section at k.
  void Begin(size_t k) { i_ = k + 3; }
  // After a section's values this is normally its closing line, which matches no key and is
  // stepped over by the parse loop.
  size_t Next() const { return i_; }
  // Past the end it hands out an empty string and raises cutShort, so a method reading many values
  // needs no test after each one.
  const std::string& Peek() {
    static const std::string kEmpty;
    if (i_ >= l_.size()) {
      cutShort = true;
      return kEmpty;
    }
    return l_[i_];
  }
  // Moves on even past the end; the index may then exceed the line count, which Peek allows for.
  std::string Take() {
    std::string s = Peek();
    ++i_;
    return s;
  }
  std::string Text() { return UnescapeStoredText(Take()); }
  float Real() { return std::strtof(Take().c_str(), nullptr); }
  int Int() { return TruncToIntRange(FlagTextToNum(Take())); }
  // Numbers above 32 bits are held at 0xFFFFFFFF instead of wrapping round to a small value.
  uint32_t Unsigned(int base) {
    const unsigned long long v = std::strtoull(Take().c_str(), nullptr, base);
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  }
  // Whatever is not exactly "0" counts as true, even the empty string given out past the end.
  bool Bool() { return Take() != "0"; }
  // The line is split while still escaped and the pieces are unescaped afterwards, so a ";" that
  // appears through unescaping cannot split an item.
  std::vector<std::string> List() {
    std::vector<std::string> items;
    const std::string line = Take();
    size_t start = 0;
    // Each piece that a ";" ends is one element; what follows the last ";" is none.
    for (size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
      items.push_back(UnescapeStoredText(std::string_view(line).substr(start, semi - start)));
    return items;
  }

  void Picture(PictureState& p) {
    for (float* v : {&p.x, &p.y, &p.width, &p.height, &p.texOffsetU, &p.texOffsetV, &p.texScaleU, &p.texScaleV})
      *v = Real();
    p.colour = Unsigned(10);
    p.SetName(Text());
    p.used = Bool();
    p.shown = Bool();
  }
  void Window(WindowState& w) {
    Picture(w);
    // Looks without taking, because in the other shape this line is already the left text edge.
    // The nine lines taken below must equal the nine that WindowLines writes.
    if (Peek().find(kNotUse) != std::string::npos) {
      w.noTextLayout = true;
      for (int k = 0; k < 9; ++k) Take();
    } else {
      for (float* v : {&w.textLeft, &w.textRight, &w.textTop, &w.textBottom}) *v = Real();
      w.fontSize = Int();
      w.fontWeight = Int();
      w.SetFontFace(Text());
      w.fontType = static_cast<uint8_t>(Int());
      w.charInterval = Real();
      w.charSpacing = Int();
      w.lineSpacing = Int();
    }
    std::string text = Take();
    // Reverses WindowText: the marks become escaped line breaks first, and a single unescape then
    // restores both these and any "%3Cn>" that stood for a written "<n>".
    ReplaceAll("<n>", text, "%0A");
    w.text = UnescapeStoredText(text);
    w.events = List();
    w.clickCommands = List();
    for (bool* f : {&w.panelOwned, &w.callFlag, &w.enabled, &w.upper}) *f = Bool();
  }
  void Slide(SlideState& s) {
    for (float* v : {&s.x, &s.y, &s.width, &s.height}) *v = Real();
    s.orientation = Int();
    s.knobWidth = Real();
    s.knobHeight = Real();
    for (int32_t* v : {&s.minimum, &s.maximum, &s.value}) *v = Int();
    for (uint32_t* c : {&s.baseColour, &s.baseActiveColour, &s.knobColour, &s.knobActiveColour}) *c = Unsigned(16);
    s.shown = Bool();
  }

 private:
  // A reference, so the lines must outlive the reader.
  const std::vector<std::string>& l_;
  size_t i_ = 0;
};

bool BeginsWith(const std::string& line, char c) { return !line.empty() && line[0] == c; }

// The entries of a variable section up to its "}"; the index after the last one.
size_t ReadEntries(const std::vector<std::string>& l, size_t k, FlagStore& out, bool texts) {
  // Entries start after the key, count and opening lines. The count decides merely whether there
  // are entries; the closing "}" or the last line ends them.
  size_t i = k + 3;
  if (k + 1 < l.size() && FlagTextToNum(l[k + 1]) >= 1)
    for (; i < l.size() && !BeginsWith(l[i], '}'); ++i) {
      // The first "=" divides the line, so a value may hold more of them: "E_A=x=y" gives the name
      // E_A and the value x=y. Without one the whole line is the name and the value is empty. A
      // repeated name keeps its last value.
      const size_t eq = l[i].find('=');
      const std::string name = UnescapeStoredText(std::string_view(l[i]).substr(0, eq));
      const std::string value =
          eq == std::string::npos ? std::string() : UnescapeStoredText(std::string_view(l[i]).substr(eq + 1));
      if (texts) out.strs[name] = value;
      else out.nums[name] = FlagTextToNum(value);
    }
  return i;
}

// A file that reads well but yields no lines counts as a failure, so callers may rely on at least
// one line.
bool ReadSlotLines(int slot, std::vector<std::string>& lines) {
  lines.clear();
  const std::string path = SaveSlotPath(slot);
  return !path.empty() && SaveFilePathAllowed(path) && ReadKeyedTextFile(path, lines) && !lines.empty();
}

// The value lines of the first line equal to key, joined by LF.
bool FindSection(const std::vector<std::string>& lines, const std::string& key, std::string& out) {
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != key) continue;
    const int n = TruncToIntRange(FlagTextToNum(lines[k + 1]));
    std::string value;
    // Bounded by the lines there are as well as by the count, so an overlarge count gives what is
    // present. A count of 0 or less gives an empty value and still returns true.
    for (int j = 0; j < n && k + 3 + j < lines.size(); ++j) {
      if (j > 0) value += '\n';
      value += UnescapeStoredText(lines[k + 3 + j]);
    }
    out = std::move(value);
    return true;
  }
  return false;
}

}  // namespace

bool ParseGameSlotLines(const std::vector<std::string>& l, SaveStateRecord& r, FlagStore* numbers, FlagStore* texts,
                        std::string& error) {
  r.Reset();
  if (l.empty()) {
    error = "the slot holds no line (it is not a save of this game, or it is damaged)";
    return false;
  }
  std::string id;
  // The identifier is looked for anywhere in the lines before other sections are read, so a
  // foreign slot is refused by name and not by a later reading error.
  if (!FindSection(l, "@saveID", id) || id != g_SaveId) {
    error = "the slot is not a save of this game (its identifier is \"" + id + "\")";
    return false;
  }
  // Variables gather here first and reach the caller's stores after the whole walk has succeeded,
  // so a refused slot leaves those stores as they were.
  FlagStore nums, strs;
  SlotReader rd(l);
  size_t k = 0;
  // A key needs a count line after it, so the last line cannot start a section. Lines that match
  // no key, closing lines among them, are passed one at a time.
  while (k + 1 < l.size() && !rd.cutShort) {
    const std::string& key = l[k];
    const int n = rd.Count(k);
    rd.Begin(k);
    // Reads a section whose count is at least 1 and moves k past its values. With a smaller count
    // the field keeps its reset value and k moves by one line.
    auto one = [&](auto&& fn) {
      if (n >= 1) fn();
      k = n >= 1 ? rd.Next() : k + 1;
    };
    if (key == "@saveDate") one([&] { r.saveDate = rd.Text(); });
    else if (key == "@saveName") one([&] { r.saveName = rd.Text(); });
    else if (key == "@evFName") one([&] { r.eventFile = rd.Text(); });
    else if (key == "@evLine") one([&] { r.eventLine = rd.Int(); });
    else if (key == "@eventCallReturnFile" || key == "@eventCallReturnLine") {
      const bool files = key == "@eventCallReturnFile";
      if (files) r.callStackFiles.clear();
      else r.callStackLines.clear();
      // The count comes from the file, so the loop also stops at cutShort: a count of a million
      // over ten lines ends at the first missing value.
      for (int j = 0; j < n && !rd.cutShort; ++j)
        if (files) r.callStackFiles.push_back(rd.Text());
        else r.callStackLines.push_back(rd.Int());
      k = n >= 1 ? rd.Next() : k + 1;
    } else if (key == "@bgm") one([&] {
        r.bgmName = rd.Text();
        r.bgmVolume = rd.Int();
      });
    else if (key == "@DrawWindow") one([&] {
        r.drawWindowType = rd.Text();
        r.drawWindowIndex = rd.Int();
      });
    else if (key == "@histSet") one([&] {
        r.historyAdd = rd.Bool();
        r.historyLock = rd.Bool();
      });
    else if (key == "@bgData") {
      // From here to the check boxes the layout is fixed by the reader's methods, and the count is
      // not consulted.
      rd.Picture(r.background);
      k = rd.Next();
    } else if (key == "@solidData") {
      LayerState s;
      rd.Picture(s);
      // Stricter than Bool(): "1" alone means true here.
      s.eventPart = rd.Take() == "1";
      s.overlay = rd.Text();
      s.events = rd.List();
      r.stands.push_back(std::move(s));
      k = rd.Next();
    } else if (key == "@messData" || key == "@selData" || key == "@plnData" || key == "@btnData") {
      WindowState w;
      rd.Window(w);
      auto& list = key == "@messData" ? r.mesWindows
                   : key == "@selData" ? r.selWindows
                   : key == "@plnData" ? r.plnWindows
                                       : r.btnWindows;
      list.push_back(std::move(w));
      k = rd.Next();
    } else if (key == "@slideData") {
      SlideState s;
      rd.Slide(s);
      r.sliders.push_back(s);
      k = rd.Next();
    } else if (key == "@checkData") {
      CheckState c;
      rd.Window(c);
      c.ticked = rd.Take() != "0";
      r.checks.push_back(std::move(c));
      k = rd.Next();
    } else if (key == "@eventflag_number") k = ReadEntries(l, k, nums, false);
    else if (key == "@eventflag_string") k = ReadEntries(l, k, strs, true);
    else ++k;
  }
  if (rd.cutShort) {
    error = "the slot is cut short (a section ends before its values)";
    return false;
  }
  // Each store gives up one of its two maps, so both pointers may name the same store, as
  // ReadGameData does.
  if (numbers) numbers->nums = std::move(nums.nums);
  if (texts) texts->strs = std::move(strs.strs);
  return true;
}

// The name ends up inside a quoted value of a script command, hence the tests on its characters.
// "theme" at volume 80 gives @[PlayBGM file="theme" time="2" loop="true" volume="80"].
std::string BgmCommandLine(const std::string& name, int volume) {
  int spaces = 0;
  bool plain = !name.empty() && name[0] != '&' && name[0] != '$';
  for (char c : name) {
    if (c == '"' || c == '[' || c == ']' || c == '\'') plain = false;
    if (c == ' ') ++spaces;
  }
  if (!plain || spaces > 1) {
    // An empty name is the normal record of a save made in silence, so it is not reported.
    if (!name.empty()) DebugPrintf("the saved music name \"%s\" is not a file name: the music is stopped\n", name.c_str());
    return "@[StopBGM  time=\"2\"]";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "\" time=\"2\" loop=\"true\" volume=\"%d\"]", volume);
  return "@[PlayBGM file=\"" + name + buf;
}

bool WriteGameData(int slot) {
  const std::string path = SaveSlotPath(slot);
  if (path.empty()) {
    DebugPrintf("WriteGameData: slot %d refused: slots run from 0 to %d\n", slot, kSaveSlotMax);
    return false;
  }
  if (!SaveFilePathAllowed(path)) return false;
  // What an earlier save killed in the middle of its write left beside the slot goes now.
  sys::RemoveLeftoverTemporaries(path);
  // The music is taken at the moment of writing, not at the checkpoint, and replaces what the
  // record held even if the write then fails.
  if (g_BgmPlaying) {
    g_SaveRecord.bgmName = g_CurrentBgmName;
    g_SaveRecord.bgmVolume = g_CurrentBgmVolume;
  } else {
    g_SaveRecord.bgmName.clear();
    g_SaveRecord.bgmVolume = 100;
  }
  // One store serves both pointers, since numbers and texts are separate maps in it. Without an
  // engine both are null and the two variable sections come out empty.
  FlagStore* live = g_EventMain ? &g_EventMain->flags.EventFlags() : nullptr;
  g_SaveRecord.eventNumbers = live;
  g_SaveRecord.eventTexts = live;
  if (!WriteKeyedTextFile(path, BuildGameSlotText(g_SaveRecord))) {
    DebugPrintf("WriteGameData: %s could not be written; the slot is as it was\n", path.c_str());
    return false;
  }
  return true;
}

bool ReadGameData(int slot, SaveStateRecord& record, std::string* error) {
  std::string why;
  std::vector<std::string> lines;
  const std::string path = SaveSlotPath(slot);
  std::error_code ec;
  // The first test that fails names the reason and skips the rest. A file_size that fails returns
  // a huge number, which passes the "<= 4" test, so the error code is checked after it.
  if (path.empty()) why = "slots run from 0 to 999";
  else if (!std::filesystem::exists(path, ec)) why = "there is no such slot";
  else if (!SaveFilePathAllowed(path)) why = "a link leads out of the game folder";
  else if (std::filesystem::file_size(path, ec) <= 4 || ec) why = "the slot is empty";
  else if (!ReadKeyedTextFile(path, lines)) why = "the slot cannot be read";
  // Both kinds of variables are parsed into this local store, so a failed read does not disturb
  // the game's own.
  FlagStore fresh;
  if (why.empty() && ParseGameSlotLines(lines, record, &fresh, &fresh, why)) {
    FlagStore* live = g_EventMain ? &g_EventMain->flags.EventFlags() : nullptr;
    // The store is replaced, not merged: a variable set now but absent from the slot is gone after
    // the load. This comes before the music command, which therefore runs with the loaded
    // variables in place.
    if (live) *live = std::move(fresh);
    // The record must point at the engine's store, because the local one ends with this function.
    record.eventNumbers = live;
    record.eventTexts = live;
    if (g_EventMain) g_EventMain->ExecCommandLine(BgmCommandLine(record.bgmName, record.bgmVolume));
    return true;
  }
  DebugPrintf("ReadGameData: slot %d refused: %s\n", slot, why.c_str());
  if (error) *error = why;
  return false;
}

bool SaveGameData(int slot, bool saveUpdate) {
  DebugPrintf("\x83\x5A\x81\x5B\x83\x75\x81\x49\x81\x49\n");  // セーブ！！
  bool ok = true;
  // These variables must be set before WriteGameData, which writes the event variables as they
  // stand; set later, they would miss the slot. States are stored as 1 or -1, and the If levels as
  // "t" or "f", three variables a level.
  if (C_EventMain* e = g_EventMain) {
    e->flags.SetEventFlagNum("E_PROGFLAG_HIST_WRITE", e->history.add ? 1 : -1);
    e->flags.SetEventFlagNum("E_PROGFLAG_HIST_LOCK", e->historyLock ? 1 : -1);
    e->flags.SetEventFlagNum("E_PROGFLAG_SAVE_UPDATE", saveUpdate ? 1 : -1);
    char name[32];
    for (int k = 0; k < IfStack::kLevels; ++k) {
      const IfLevel& level = e->ifStack.levels[k];
      std::snprintf(name, sizeof name, "E_PRG_IF_STAT%d", k);
      e->flags.SetEventFlagStr(name, level.open ? "t" : "f");
      std::snprintf(name, sizeof name, "E_PRG_IF_STRT%d", k);
      e->flags.SetEventFlagStr(name, level.taken ? "t" : "f");
      std::snprintf(name, sizeof name, "E_PRG_IF_FINI%d", k);
      e->flags.SetEventFlagStr(name, level.done ? "t" : "f");
    }
    e->flags.SetEventFlagNum("E_PRG_IF_NST", e->ifStack.depth);
  }
  // A negative slot skips the slot file, but the variables above are still set and the system data
  // is still written.
  if (slot >= 0) ok = WriteGameData(slot);
  // The system data goes with every save, whatever became of the slot.
  if (!WriteSystemData()) {
    DebugPrintf("SaveGameData: the system data could not be written\n");
    ok = false;
  }
  return ok;
}

// True means that the slot gave lines, not that the key was found; without the key, out keeps what
// the caller put there.
bool ReadSaveSlotValue(int slot, const std::string& key, std::string& out) {
  std::vector<std::string> lines;
  if (!ReadSlotLines(slot, lines)) return false;
  FindSection(lines, key, out);
  return true;
}

// Tests for presence alone, so a damaged slot still counts as existing.
bool SaveSlotFileExists(int slot) {
  const std::string path = SaveSlotPath(slot);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool ReadSaveSlotText(int slot, std::string& out) {
  std::vector<std::string> lines;
  if (!ReadSlotLines(slot, lines)) return false;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] != "@messData") continue;
    SlotReader rd(lines);
    rd.Begin(k);
    WindowState w;
    rd.Window(w);
    // A window cut off by the end of the file is refused before out is written.
    if (rd.cutShort) return false;
    out = std::move(w.text);
    return true;
  }
  return false;
}

bool ReadSaveSlotPreview(int slot, std::string& out, int maxChars) {
  std::string text;
  if (!ReadSaveSlotText(slot, text)) return false;
  // The cast comes before the doubling, so a large maxChars cannot overflow an int. Zero or less
  // leaves no room, and a text that is not empty then becomes the dots alone.
  const size_t room = maxChars > 0 ? 2 * static_cast<size_t>(maxChars) : 0;
  if (text.size() <= room) {
    out = std::move(text);
    return true;
  }
  // With maxChars 10 the room is 20 bytes; if a two-byte character starts at the 20th, 19 bytes
  // are kept before the dots.
  out = text.substr(0, WholeCharacterPrefix(text, room)) + kPreviewEllipsis;
  return true;
}

// Goes by the files' modification times, not by the save date stored inside, so copying or
// touching a slot file can change the answer.
int FindNewestSaveSlot() {
  std::optional<std::filesystem::file_time_type> best;
  int result = -1;
  for (int slot = 0; slot < kSaveSlotsListed; ++slot) {
    std::error_code ec;
    const std::string path = SaveSlotPath(slot);
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const auto t = std::filesystem::last_write_time(path, ec);
    // A file whose time cannot be read is passed over, and the search goes on.
    if (ec) continue;
    // The strict comparison keeps the earlier find when times are equal, which makes the lower
    // slot win.
    if (!best || *best < t) {
      best = t;
      result = slot;
    }
  }
  return result;
}
