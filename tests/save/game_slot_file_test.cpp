// The game slots: a record written and read back field for field, the two window forms,
// the music line a load runs, a save killed in the middle of its write, slots that are
// damaged, foreign or cut short, and the queries of the save and load menus.

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "platform/file_replace.h"
#include "platform/open_log.h"
#include "save/game_slot_file.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "support/killed_write.h"
#include "support/temp_dir.h"
#include "support/system_data_fixture.h"

namespace {

// Builds slot records, writes them to disk and checks what a load or a menu query gives back. Most
// tests fill the global g_SaveRecord and the live "E_" stores, call WriteGameData or SaveGameData,
// and then read the slot into a local record, some after editing the file's lines or bytes. A
// successful ReadGameData also replaces the live stores and issues a music command, which the
// tests find in commands. So tests that check the stores empty or alter them between write and
// read; otherwise leftovers of the write would pass for loaded values. GameSlotTest resets the
// shared globals around each test.
WindowState MakeWindow(const std::string& text, bool noLayout) {
  WindowState w;
  w.x = -320.5f;
  w.y = 200;
  w.width = 800;
  w.height = 180;
  w.texOffsetU = 0.25f;
  w.texScaleV = 0.5f;
  w.colour = 0xFFFFFFFFu;
  w.SetName("win_a.png");
  w.used = w.shown = true;
  w.noTextLayout = noLayout;
  // Without text layout these fields keep their defaults, and ExpectSameWindow still compares
  // them, so a load must leave them at the defaults too.
  if (!noLayout) {
    w.textLeft = 10;
    w.textTop = 20;
    w.textRight = 30;
    w.textBottom = 40;
    w.fontSize = 24;
    w.fontWeight = 700;
    w.SetFontFace("ＭＳ ゴシック");
    w.fontType = 2;
    w.charInterval = 0.05f;
    w.charSpacing = 1;
    w.lineSpacing = 6;
  }
  w.text = text;
  // These strings carry "=", ";" and quotes on purpose: a stored list has to keep such characters
  // inside an item and must not split the item there.
  w.events = {"a.evt?*one", "b;c=d.evt?*two"};
  w.clickCommands = {"@[Jump file=\"x.evt\"]"};
  w.panelOwned = true;
  w.callFlag = false;
  w.enabled = true;
  w.upper = false;
  return w;
}

// Uses EXPECT rather than ASSERT, so one call reports every compared field that differs instead of
// stopping at the first.
void ExpectSameWindow(const WindowState& a, const WindowState& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.texOffsetU, b.texOffsetU);
  EXPECT_EQ(a.texScaleV, b.texScaleV);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.used, b.used);
  EXPECT_EQ(a.shown, b.shown);
  EXPECT_EQ(a.noTextLayout, b.noTextLayout);
  EXPECT_EQ(a.textLeft, b.textLeft);
  EXPECT_EQ(a.textRight, b.textRight);
  EXPECT_EQ(a.textTop, b.textTop);
  EXPECT_EQ(a.textBottom, b.textBottom);
  EXPECT_EQ(a.fontSize, b.fontSize);
  EXPECT_EQ(a.fontWeight, b.fontWeight);
  EXPECT_EQ(a.fontFace, b.fontFace);
  EXPECT_EQ(a.fontType, b.fontType);
  EXPECT_EQ(a.charInterval, b.charInterval);
  EXPECT_EQ(a.charSpacing, b.charSpacing);
  EXPECT_EQ(a.lineSpacing, b.lineSpacing);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.clickCommands, b.clickCommands);
  EXPECT_EQ(a.panelOwned, b.panelOwned);
  EXPECT_EQ(a.callFlag, b.callFlag);
  EXPECT_EQ(a.enabled, b.enabled);
  EXPECT_EQ(a.upper, b.upper);
}

// Fixture for tests that go through the process-wide record and music globals. Its own reset runs
// after the base set-up and before the base tear-down, so the base fixture's state exists for as
// long as these resets run.
class GameSlotTest : public SystemDataFixture {
 protected:
  void SetUp() override {
    SystemDataFixture::SetUp();
    g_SaveRecord.Reset();
    g_BgmPlaying = false;
  }
  void TearDown() override {
    g_SaveRecord.Reset();
    // g_SaveRecord outlives the test, so these two pointers are cleared by hand here and cannot go
    // on pointing at something a finished test owned.
    g_SaveRecord.eventNumbers = g_SaveRecord.eventTexts = nullptr;
    g_BgmPlaying = false;
    SystemDataFixture::TearDown();
  }
  // Returns a reference to the engine's own store, so E() = FlagStore{} empties the live variables
  // in place.
  FlagStore& E() { return engine->flags.EventFlags(); }

  // A record with something in every field and list.
  static SaveStateRecord FullRecord() {
    SaveStateRecord r;
    r.saveDate = "2026/03/01/ 09:05:07";
    // The "=" and ";" have to be escaped in the file; the name must still come back unchanged.
    r.saveName = "第三話=はじまり;";
    r.eventFile = "story03.evt";
    r.eventLine = 42;
    r.callStackFiles = {"main.evt", "sub.evt"};
    r.callStackLines = {7, 19};
    r.drawWindowType = "MES";
    r.drawWindowIndex = 1;
    r.historyAdd = false;
    r.historyLock = true;
    r.background.SetName("bg01.png");
    r.background.x = 640;
    r.background.used = r.background.shown = true;
    LayerState s;
    s.SetName("chara_a.sldt");
    s.eventPart = true;
    s.overlay = "face_a.png,1,2,";
    s.events = {"touch.evt?*head"};
    // The second stand is a default one: an unused entry must keep its place in the list, or the
    // entries after it would move to other indexes.
    r.stands = {s, LayerState{}};
    r.mesWindows = {MakeWindow("一行目\n二行目", false), MakeWindow("a\nb", true)};
    r.selWindows = {WindowState{}};
    r.plnWindows = {MakeWindow("", true)};
    r.btnWindows = {MakeWindow("btn", false)};
    SlideState sl;
    sl.x = 1;
    sl.orientation = 1;
    sl.knobWidth = 16;
    sl.minimum = -5;
    sl.maximum = 100;
    sl.value = 55;
    sl.baseColour = 0xFF00FF00u;
    sl.knobActiveColour = 0xFFFFFFFFu;
    sl.shown = true;
    r.sliders = {sl};
    CheckState c;
    // Assigns only the WindowState part of the check record; ticked is not touched by this and is
    // set on its own below.
    static_cast<WindowState&>(c) = MakeWindow("check", false);
    c.ticked = true;
    r.checks = {c};
    return r;
  }

  // Gives the slot's lines unscrambled, split at CR LF and without TABs. A failed read is an
  // EXPECT because ASSERT cannot be used in a function that returns a value; the caller then goes
  // on with whatever lines it got.
  std::vector<std::string> SlotLines(int slot) {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadKeyedTextFile(SaveSlotPath(slot), lines));
    return lines;
  }
  // Puts a CR LF after each line, the last one included, because the reader drops bytes that no CR
  // LF ends. The TABs lost in SlotLines need not be restored, as the reader ignores them. The
  // ASSERT leaves only this helper, not the calling test.
  void WriteLines(int slot, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    ASSERT_TRUE(WriteKeyedTextFile(SaveSlotPath(slot), text));
  }
};

TEST_F(GameSlotTest, SlotNamesAreThreeDigitsAndOnlyZeroTo999) {
  EXPECT_EQ(SaveSlotPath(0), std::string(g_SaveFolder) + "/gamedata000.d");
  EXPECT_EQ(SaveSlotPath(119), std::string(g_SaveFolder) + "/gamedata119.d");
  EXPECT_EQ(SaveSlotPath(999), std::string(g_SaveFolder) + "/gamedata999.d");
  // A larger number would alias a lower slot (10007 onto 007); a negative one names none.
  for (int slot : {-1, 1000, 10007}) {
    SCOPED_TRACE(slot);
    // An empty path is how a number outside 0 to 999 is reported; the write, the read and the
    // existence query below must all turn it down as well.
    EXPECT_EQ(SaveSlotPath(slot), "");
    EXPECT_FALSE(WriteGameData(slot));
    SaveStateRecord r;
    std::string why;
    EXPECT_FALSE(ReadGameData(slot, r, &why));
    EXPECT_NE(why, "");
    EXPECT_FALSE(SaveSlotFileExists(slot));
  }
  // The refused writes must not have created anything, under the slot's name or any other.
  EXPECT_TRUE(std::filesystem::is_empty(g_SaveFolder));
}

TEST_F(GameSlotTest, ARecordComesBackFieldForField) {
  const SaveStateRecord full = FullRecord();
  g_SaveRecord = full;
  E().SetNum("E_Day", 3.25);
  E().SetStr("E_Who", "名前=a;b");
  // The music is taken from these globals at the moment of writing, not from the record:
  // FullRecord sets no music, yet the loaded record must hold bgm03.ogg at volume 80.
  g_BgmPlaying = true;
  g_CurrentBgmName = "bgm03.ogg";
  g_CurrentBgmVolume = 80;
  ASSERT_TRUE(WriteGameData(4));

  E() = FlagStore{};
  // A variable the slot does not know. The load must replace the stores and not merge into them,
  // so the count checked at the end is 1 (E_Day) and not 2.
  E().SetNum("E_Stale", 1);
  SaveStateRecord r;
  ASSERT_TRUE(ReadGameData(4, r));
  EXPECT_EQ(r.saveDate, full.saveDate);
  EXPECT_EQ(r.saveName, full.saveName);
  EXPECT_EQ(r.eventFile, full.eventFile);
  EXPECT_EQ(r.eventLine, 42);
  EXPECT_EQ(r.callStackFiles, full.callStackFiles);
  EXPECT_EQ(r.callStackLines, full.callStackLines);
  EXPECT_EQ(r.bgmName, "bgm03.ogg");
  EXPECT_EQ(r.bgmVolume, 80);
  EXPECT_EQ(r.drawWindowIndex, 1);
  EXPECT_FALSE(r.historyAdd);
  EXPECT_TRUE(r.historyLock);
  EXPECT_EQ(r.background.name, "bg01.png");
  EXPECT_EQ(r.background.x, 640);
  ASSERT_EQ(r.stands.size(), 2u);
  EXPECT_TRUE(r.stands[0].eventPart);
  EXPECT_EQ(r.stands[0].overlay, "face_a.png,1,2,");
  EXPECT_EQ(r.stands[0].events, full.stands[0].events);
  // The default stand is still there as an entry with an empty name.
  EXPECT_EQ(r.stands[1].name, "");
  ASSERT_EQ(r.mesWindows.size(), 2u);
  ASSERT_EQ(r.selWindows.size(), 1u);
  ASSERT_EQ(r.plnWindows.size(), 1u);
  ASSERT_EQ(r.btnWindows.size(), 1u);
  for (size_t i = 0; i < 2; ++i) ExpectSameWindow(r.mesWindows[i], full.mesWindows[i]);
  ExpectSameWindow(r.selWindows[0], full.selWindows[0]);
  ExpectSameWindow(r.plnWindows[0], full.plnWindows[0]);
  ExpectSameWindow(r.btnWindows[0], full.btnWindows[0]);
  ASSERT_EQ(r.sliders.size(), 1u);
  EXPECT_EQ(r.sliders[0].orientation, 1);
  EXPECT_EQ(r.sliders[0].knobWidth, 16);
  EXPECT_EQ(r.sliders[0].minimum, -5);
  EXPECT_EQ(r.sliders[0].value, 55);
  EXPECT_EQ(r.sliders[0].baseColour, 0xFF00FF00u);
  EXPECT_EQ(r.sliders[0].knobActiveColour, 0xFFFFFFFFu);
  EXPECT_TRUE(r.sliders[0].shown);
  ASSERT_EQ(r.checks.size(), 1u);
  ExpectSameWindow(r.checks[0], full.checks[0]);
  EXPECT_TRUE(r.checks[0].ticked);
  // The live "E_" stores are the slot's, whole.
  EXPECT_EQ(E().nums.size(), 1u);
  EXPECT_EQ(E().GetNum("E_Day"), 3.25);
  EXPECT_EQ(E().GetStr("E_Who"), "名前=a;b");
  ASSERT_FALSE(commands.empty());
  // The load itself issues the command that resumes the saved music, with the file and volume from
  // the slot.
  EXPECT_EQ(commands.back(), "@[PlayBGM file=\"bgm03.ogg\" time=\"2\" loop=\"true\" volume=\"80\"]");
}

// The two window forms and their values as the file shows them (TABs dropped by the
// reader): the count line is always 29, the value lines 30 or 28.
TEST_F(GameSlotTest, WindowRecordsHaveTheirTwoForms) {
  // The third holds a break of its own and one written as "<n>" (a message text).
  g_SaveRecord.mesWindows = {MakeWindow("a\nb", false), MakeWindow("x", true), MakeWindow("c<n>d\ne", false)};
  ASSERT_TRUE(WriteGameData(0));
  const auto lines = SlotLines(0);
  std::vector<size_t> keys;
  // Collects where each message window record begins; all positions below are counted from its key
  // line.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "@messData") keys.push_back(i);
  ASSERT_EQ(keys.size(), 3u);
  struct Case {
    size_t key;
    size_t values;
    std::string text;
  } cases[] = {{keys[0], 30, "a<n>b"}, {keys[1], 28, "x"}, {keys[2], 30, "c%3Cn>d<n>e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    // A record is the key line, the count line, "{", the values and "}". Value n is therefore at
    // key + 3 + n, and the closing brace at key + 33 for 30 values or key + 31 for 28.
    EXPECT_EQ(lines[c.key + 1], "29");
    EXPECT_EQ(lines[c.key + 2], "{");
    // Stops before the lines below would index past the end of a file that is shorter than
    // expected.
    ASSERT_LT(c.key + 3 + c.values, lines.size());
    EXPECT_EQ(lines[c.key + 3 + c.values], "}");
    // The colour is written as an unsigned decimal: 0xFFFFFFFF gives 4294967295, not -1.
    EXPECT_EQ(lines[c.key + 3 + 8], "4294967295") << "colour";
    // The text is seventh from the end in both forms: value 23 of 30, or value 21 of 28. A break
    // is stored as "<n>", so a "<n>" typed in the text has its "<" stored as "%3C"; otherwise both
    // would load as breaks.
    EXPECT_EQ(lines[c.key + 3 + c.values - 7], c.text);
  }
  // In the short form value 12 is this word, where the long form has its text layout.
  EXPECT_EQ(lines[keys[1] + 3 + 12], "NOTUSE");
  SaveStateRecord r;
  ASSERT_TRUE(ReadGameData(0, r));
  ASSERT_EQ(r.mesWindows.size(), 3u);
  EXPECT_EQ(r.mesWindows[0].text, "a\nb");
  EXPECT_EQ(r.mesWindows[2].text, "c<n>d\ne") << "each comes back as it was written";
}

// Hand-written slots: a check record whose flag is "2" reads ticked; no music stops it.
TEST_F(GameSlotTest, HandWrittenValuesReadAsTheGameWroteThem) {
  g_SaveRecord.checks = {CheckState{}};
  ASSERT_TRUE(WriteGameData(2));
  auto lines = SlotLines(2);
  size_t key = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "@checkData") key = i;
  // Key 0 doubles as "not found", which works because the file's first line is the key of the
  // slot's identifier.
  ASSERT_GT(key, 0u);
  // A check record is the 30 values of a window followed by its flag, so the flag is value 30
  // counted from 0. Any text other than "1" is of use here; "2" shows that the reader does not
  // compare with 1 alone.
  lines[key + 3 + 30] = "2";
  WriteLines(2, lines);
  SaveStateRecord r;
  ASSERT_TRUE(ReadGameData(2, r));
  ASSERT_EQ(r.checks.size(), 1u);
  EXPECT_TRUE(r.checks[0].ticked);
  // No music was playing at the write, so the name is empty, the volume reads as 100, and the load
  // issues a stop instead of a play.
  EXPECT_EQ(r.bgmName, "");
  EXPECT_EQ(r.bgmVolume, 100);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back(), "@[StopBGM  time=\"2\"]");
}

TEST_F(GameSlotTest, TheMusicLineNeverTakesAttributesFromTheName) {
  // A quote in the name would close the file attribute, so the third name would bring a volume of
  // its own; a "]" would end the command and let a second one follow. Such names, and one starting
  // with "&", give the stop line, and the volume passed in is then not used.
  const struct {
    std::string name;
    std::string line;
  } cases[] = {
      {"bgm01.ogg", "@[PlayBGM file=\"bgm01.ogg\" time=\"2\" loop=\"true\" volume=\"70\"]"},
      {"", "@[StopBGM  time=\"2\"]"},
      {"a.ogg\" volume=\"0", "@[StopBGM  time=\"2\"]"},
      {"a.ogg]@[Quit]", "@[StopBGM  time=\"2\"]"},
      {"&T_Other", "@[StopBGM  time=\"2\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(BgmCommandLine(c.name, 70), c.line) << c.name;
}

// Slots that are not whole are refused as a whole: the reason is given, the live "E_"
// stores and the music stay, and the menus' queries see no slot.
TEST_F(GameSlotTest, DamagedForeignAndCutShortSlotsAreRefused) {
  g_SaveRecord = FullRecord();
  E().SetNum("E_Saved", 1);
  ASSERT_TRUE(WriteGameData(1));
  // Two copies of the whole slot: good holds readable lines for edits by line, raw the scrambled
  // bytes as they are on disk for a cut by size. Each case starts from one of these or from fresh
  // bytes, so damage does not add up from case to case.
  const auto good = SlotLines(1);
  std::vector<uint8_t> raw;
  ASSERT_TRUE(sys::ReadWholeFile(SaveSlotPath(1), raw));

  // Writes the bytes without scrambling them, replacing the file. The temporary stream closes at
  // the end of the statement, so the bytes are on file before the read.
  auto writeRaw = [](const std::string& bytes) {
    std::ofstream(SaveSlotPath(1), std::ios::binary) << bytes;
  };
  size_t windowKey = 0;
  for (size_t i = 0; i < good.size(); ++i)
    if (good[i] == "@btnData") windowKey = i;
  ASSERT_GT(windowKey, 0u);
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"missing", [] { std::filesystem::remove(SaveSlotPath(1)); }, "no such slot"},
      {"four bytes", [&] { writeRaw("abcd"); }, "empty"},
      {"no line at all", [&] { writeRaw(std::string(300, 'x')); }, "no line"},
      {"half of its bytes",
       [&] { writeRaw(std::string(raw.begin(), raw.begin() + static_cast<long>(raw.size() / 2))); },
       "cut short"},
      {"another game's identifier",
       [&] {
         auto l = good;
         l[3] = "OTHER_game";
         WriteLines(1, l);
       },
       "not a save of this game"},
      {"no identifier",
       [&] {
         auto l = good;
         l[0] = "@nothing";
         WriteLines(1, l);
       },
       "not a save of this game"},
      {"a window record cut inside",
       [&] { WriteLines(1, std::vector<std::string>(good.begin(), good.begin() + static_cast<long>(windowKey) + 12)); },
       "cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // Set after the damage and before the read, so E_Live can survive only if the refused load
    // leaves the stores alone.
    E() = FlagStore{};
    E().SetNum("E_Live", 2);
    commands.clear();
    SaveStateRecord r;
    std::string why;
    EXPECT_FALSE(ReadGameData(1, r, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(E().nums.size(), 1u);
    EXPECT_EQ(E().GetNum("E_Live"), 2);
    EXPECT_TRUE(commands.empty()) << "no music line for a refused slot";
    // A query that fails must not write to its output; this text shows whether it did.
    std::string out = "untouched";
    if (std::string(c.what) == "no line at all" || std::string(c.what) == "four bytes") {
      EXPECT_FALSE(ReadSaveSlotValue(1, "@saveName", out)) << "an unreadable slot, not a reason to end the game";
      EXPECT_FALSE(ReadSaveSlotPreview(1, out, 20));
      EXPECT_EQ(out, "untouched");
    }
  }
}

// What the save and load menus ask of a slot that is missing, empty (written with
// nothing in it) or full.
TEST_F(GameSlotTest, SlotQueriesOnMissingEmptyAndFullSlots) {
  // SetUp has just reset the record, so this slot is valid but has no message window.
  ASSERT_TRUE(WriteGameData(5));  // an empty record
  g_SaveRecord = FullRecord();
  ASSERT_TRUE(WriteGameData(6));
  // "-" is the value the outputs start with, so expecting "-" means the query left them alone.
  // Slot 5 shows the difference between the queries: its name is read successfully as an empty
  // string, while the text query fails for want of a message window. For slot 6 only the first
  // message window's text is expected.
  const struct {
    int slot;
    bool exists;
    bool valueRead;
    std::string name;
    bool hasText;
    std::string text;
  } cases[] = {
      {7, false, false, "-", false, "-"},
      {5, true, true, "", false, "-"},
      {6, true, true, "第三話=はじまり;", true, "一行目\n二行目"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(SaveSlotFileExists(c.slot), c.exists);
    std::string name = "-";
    EXPECT_EQ(ReadSaveSlotValue(c.slot, "@saveName", name), c.valueRead);
    EXPECT_EQ(name, c.name);
    std::string text = "-";
    EXPECT_EQ(ReadSaveSlotText(c.slot, text), c.hasText);
    EXPECT_EQ(text, c.text);
  }
  std::string two;
  // A key with several values gives them in one string, joined by line breaks.
  ASSERT_TRUE(ReadSaveSlotValue(6, "@eventCallReturnFile", two));
  EXPECT_EQ(two, "main.evt\nsub.evt");
}

TEST_F(GameSlotTest, ThePreviewIsCutToWholeCharacters) {
  // The texts are spelled as code page 932 bytes, since the cut is counted in bytes. An argument
  // of 20 allows 40 bytes, and six dots follow only when something was cut: 50 letters give 40 and
  // the dots, 30 letters stay as they are. In the third text the character takes bytes 40 and 41,
  // so it is dropped whole and 39 letters remain.
  const std::string dots = "\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44";  // ．．．．．．
  const std::string fifty(50, 'a');
  const std::string thirty(30, 'b');
  // 39 single bytes and then a two-byte character across the 40-byte cut.
  const std::string across = std::string(39, 'c') + "\x8a\xbf\x8e\x9a";  // 漢字
  const struct {
    std::string text;
    std::string preview;
  } cases[] = {
      {fifty, fifty.substr(0, 40) + dots},
      {thirty, thirty},
      {across, std::string(39, 'c') + dots},
  };
  for (const auto& c : cases) {
    g_SaveRecord.mesWindows = {MakeWindow(c.text, true)};
    ASSERT_TRUE(WriteGameData(8));
    std::string out;
    ASSERT_TRUE(ReadSaveSlotPreview(8, out, 20));
    EXPECT_EQ(out, c.preview);
  }
}

TEST_F(GameSlotTest, TheNewestSlotIsTheLastWrittenAndTheLowerOnATie) {
  EXPECT_EQ(FindNewestSaveSlot(), -1);
  for (int slot : {3, 9, 12}) ASSERT_TRUE(WriteGameData(slot));
  // The times are set by hand, because slots written one after another may get equal or
  // unpredictable file times. With 9 and 12 tied, 9 wins; once slot 3 is an hour later, it wins in
  // turn.
  const auto t = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(SaveSlotPath(3), t - std::chrono::hours(1));
  std::filesystem::last_write_time(SaveSlotPath(9), t);
  std::filesystem::last_write_time(SaveSlotPath(12), t);
  EXPECT_EQ(FindNewestSaveSlot(), 9);
  std::filesystem::last_write_time(SaveSlotPath(3), t + std::chrono::hours(1));
  EXPECT_EQ(FindNewestSaveSlot(), 3);
}

// The save puts the engine's history, save-update and If states into "E_" variables
// before the slot is written, and reports a slot it could not write.
TEST_F(GameSlotTest, TheSaveWritesTheEngineStateAndReportsFailure) {
  // These states reach the slot as variables: add = false becomes -1, the lock stays 1, and the If
  // level {1, 1, 0} becomes "t", "t", "f". Level 0, below the current depth, is written as well.
  engine->history.add = false;
  engine->historyLock = 1;
  engine->ifStack.depth = 1;
  engine->ifStack.levels[1] = IfLevel{1, 1, 0};
  g_SaveRecord.eventFile = "a.evt";
  ASSERT_TRUE(SaveGameData(3, true));
  // Emptied so that the values checked below can only come from the slot.
  E() = FlagStore{};
  SaveStateRecord r;
  ASSERT_TRUE(ReadGameData(3, r));
  EXPECT_EQ(E().GetNum("E_PROGFLAG_HIST_WRITE"), -1);
  EXPECT_EQ(E().GetNum("E_PROGFLAG_HIST_LOCK"), 1);
  EXPECT_EQ(E().GetNum("E_PROGFLAG_SAVE_UPDATE"), 1);
  EXPECT_EQ(E().GetNum("E_PRG_IF_NST"), 1);
  EXPECT_EQ(E().GetStr("E_PRG_IF_STAT1"), "t");
  EXPECT_EQ(E().GetStr("E_PRG_IF_STRT1"), "t");
  EXPECT_EQ(E().GetStr("E_PRG_IF_FINI1"), "f");
  EXPECT_EQ(E().GetStr("E_PRG_IF_STAT0"), "f");
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));

  // Slot -1 is the system data alone; 1000 is refused, the system data still written.
  std::filesystem::remove(SystemDataPath());
  EXPECT_TRUE(SaveGameData(-1, false));
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));
  std::filesystem::remove(SystemDataPath());
  EXPECT_FALSE(SaveGameData(1000, false));
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));
  // A slot whose file cannot be replaced (a folder stands in its place).
  std::filesystem::create_directory(SaveSlotPath(11));
  EXPECT_FALSE(SaveGameData(11, false));
}

// A save killed at the moment its slot starts going out leaves the previous slot, whole
// and readable, or the new one, never a torn file.
TEST_F(GameSlotTest, ASaveKilledWhileWritingLeavesTheOldSlotReadable) {
  E().SetStr("E_Gen", "previous");
  g_SaveRecord.saveName = "previous";
  ASSERT_TRUE(WriteGameData(0));
  ASSERT_TRUE(KillWhileWriting(
      [&] {
        // Adds 20000 values of 250 bytes, about 5 million bytes, so that the write lasts long
        // enough to be interrupted part of the way.
        for (int i = 0; i < 20000; ++i) E().SetStr("E_Pad" + std::to_string(i), std::string(250, 'p'));
        E().SetStr("E_Gen", "next");
        g_SaveRecord.saveName = "next";
      },
      [] { WriteGameData(0); }));

  E() = FlagStore{};
  SaveStateRecord r;
  std::string why;
  ASSERT_TRUE(ReadGameData(0, r, &why)) << why;
  // The generation is stored twice, as a variable and as the record's save name. The two must
  // agree, or the slot would be a mix of both saves. The variable count then shows that nothing is
  // missing: 1 for the old slot, 20001 for the new one.
  const std::string gen = E().GetStr("E_Gen");
  EXPECT_EQ(r.saveName, gen);
  if (gen == "previous") EXPECT_EQ(E().strs.size(), 1u);
  else EXPECT_EQ(E().strs.size(), 20001u) << "the new slot is whole";
  EXPECT_TRUE(gen == "previous" || gen == "next") << gen;
  // The next save clears what the killed one left beside the slot.
  ASSERT_TRUE(WriteGameData(0));
  // Lists the whole folder, so a leftover temporary file under any name would show.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(g_SaveFolder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"gamedata000.d"});
}

// A save folder that is a link out of the game folder is neither written nor read.
TEST_F(GameSlotTest, ASaveFolderLinkedOutOfTheGameIsRefused) {
  testsupport::TempDir outside("orvanta-outside");
  // The real folder has to go first, since the link takes over its path.
  std::filesystem::remove(g_SaveFolder);
  std::filesystem::create_directory_symlink(outside.path(), g_SaveFolder);
  EXPECT_FALSE(WriteGameData(0));
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  g_SaveRecord.saveName = "elsewhere";
  const std::string text = BuildGameSlotText(g_SaveRecord);
  // Puts a valid slot behind the link, using the outside path because WriteGameData refuses the
  // linked one. The reads below therefore fail because of the link and not because the file is
  // absent or damaged.
  ASSERT_TRUE(WriteKeyedTextFile(outside / "gamedata000.d", text));
  SaveStateRecord r;
  EXPECT_FALSE(ReadGameData(0, r));
  std::string name;
  EXPECT_FALSE(ReadSaveSlotValue(0, "@saveName", name));
}

}  // namespace
