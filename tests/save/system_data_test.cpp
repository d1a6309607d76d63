// "sysdata.d": what the writer puts in it, what the reader takes back into the live
// stores (the sound player's masters, the read marks, the seen lists, the "S_"
// variables), the identity gate, and a writer killed in the middle of its write.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "platform/open_log.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "support/killed_write.h"
#include "support/system_data_fixture.h"

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class SystemDataTest : public SystemDataFixture {
 protected:
  std::vector<std::string> FileLines() {
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadKeyedTextFile(SystemDataPath(), lines));
    return lines;
  }
  // The section's lines from its key to its "}" (TABs already dropped by the reader).
  std::vector<std::string> Section(const std::string& key) {
    const auto lines = FileLines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == key) {
        std::vector<std::string> out;
        int depth = 0;
        for (size_t j = i; j < lines.size(); ++j) {
          out.push_back(lines[j]);
          if (lines[j] == "{") ++depth;
          if (lines[j] == "}" && --depth == 0) return out;
        }
        return out;
      }
    return {};
  }
};

TEST_F(SystemDataTest, TheWriterPutsEverySectionInOrder) {
  g_SoundPlayer->BgmVolume(0).master = 70;
  g_SoundPlayer->SeVolume(29).master = 5;
  engine->flags.SetSystemFlagNum("S_Half", 0.5);
  engine->flags.SetSystemFlagNum("S_Tiny", 1e-7);
  engine->flags.SetSystemFlagStr("S_Name", "abc");
  ASSERT_TRUE(WriteSystemData());

  EXPECT_EQ(Section("@saveID"), (std::vector<std::string>{"@saveID", "1", "{", "TARVEN_trial3", "}"}));
  EXPECT_EQ(Section("@bgmvolume"), (std::vector<std::string>{"@bgmvolume", "1", "{", "70", "}"}));
  const auto se = Section("@sevolume");
  ASSERT_EQ(se.size(), 34u);
  EXPECT_EQ(se[1], "30");
  EXPECT_EQ(se[3], "100");
  EXPECT_EQ(se[32], "5");
  // No read marks yet: no "already"; the 78 seen lists of the gallery are always there.
  EXPECT_TRUE(Section("@already").empty());
  const auto pictures = Section("@already_picture");
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures[1], "78");
  EXPECT_EQ(Section("@sysflag_number"),
            (std::vector<std::string>{"@sysflag_number", "2", "{", "S_Half=0.500000", "S_Tiny=0.000000", "}"}));
  EXPECT_EQ(Section("@sysflag_string"), (std::vector<std::string>{"@sysflag_string", "1", "{", "S_Name=abc", "}"}));

  // The order of the sections as the file holds them.
  std::vector<std::string> keys;
  for (const auto& l : FileLines())
    if (l.size() > 1 && l[0] == '@' && !std::isdigit(static_cast<unsigned char>(l[1]))) keys.push_back(l);  // not a group
  EXPECT_EQ(keys, (std::vector<std::string>{"@saveID", "@bgmvolume", "@sevolume", "@already_picture", "@sysflag_number",
                                            "@sysflag_string"}));

  // With no seen lists at all that section goes too, and empty stores still have theirs.
  engine->gallery.SeenLists().clear();
  S().nums.clear();
  S().strs.clear();
  ASSERT_TRUE(WriteSystemData());
  EXPECT_TRUE(Section("@already_picture").empty());
  EXPECT_EQ(Section("@sysflag_number"), (std::vector<std::string>{"@sysflag_number", "0", "{", "}"}));
  EXPECT_EQ(Section("@sysflag_string"), (std::vector<std::string>{"@sysflag_string", "0", "{", "}"}));
}

TEST_F(SystemDataTest, EverythingComesBackAfterARestart) {
  g_SoundPlayer->BgmVolume(0).master = 30;
  for (int s = 0; s < kSeSlotCount; ++s) g_SoundPlayer->SeVolume(s).master = s;
  engine->EditReadMarks().files["ev=1.evt"]["*top"] = 12;
  engine->EditReadMarks().files["ev=1.evt"]["}odd"] = 3;
  engine->EditReadMarks().files["b.evt"]["*a"] = 7;
  engine->gallery.SeenLists()[0] = {0xdeadbeefu, 1};
  engine->gallery.SeenLists()[77] = {0xffffffffu};
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"S_Amp", "&S_Half"}, {"S_Dollar", "$S_Name"}, {"S_Lines", "one\ntwo\r\nthree"}, {"S_List", "a;b;"},
      {"S_Eq", "k=v=w"},    {"S_Tab", "a\tb"},       {"S_Brace", "}x"},                  {"S_Empty", ""},
      {"S_Kana", "\x83\x41\x83\x43"}};
  for (const auto& [n, v] : texts) engine->flags.SetSystemFlagStr(n, v);
  engine->flags.SetSystemFlagNum("S_Half", 0.5);
  engine->flags.SetSystemFlagStr("S_Name", "name");
  ASSERT_TRUE(WriteSystemData());

  // A restart: every store back to what a new run has.
  const auto marks = engine->GetReadMarks().files;
  const auto lists = engine->gallery.SeenLists();
  const FlagStore before = S();
  engine->EditReadMarks().files.clear();
  engine->gallery.SeenLists().assign(78, {});
  S() = FlagStore{};
  g_SoundPlayer->BgmVolume(0).master = 100;
  for (int s = 0; s < kSeSlotCount; ++s) g_SoundPlayer->SeVolume(s).master = 100;

  ASSERT_TRUE(LoadSystemData());
  EXPECT_EQ(g_SoundPlayer->BgmVolume(0).master, 30);
  for (int s = 0; s < kSeSlotCount; ++s) EXPECT_EQ(g_SoundPlayer->SeVolume(s).master, s);
  EXPECT_EQ(engine->GetReadMarks().files, marks);
  EXPECT_EQ(engine->gallery.SeenLists(), lists);
  EXPECT_EQ(S().nums, before.nums);
  EXPECT_EQ(S().strs, before.strs) << "texts come back as written, not as the variables they name";
}

TEST_F(SystemDataTest, TheGateReadsOnlyThisGamesFile) {
  const std::vector<std::string> body = {"@sysflag_number", "1", "{", "S_Read=1.000000", "}"};
  struct Case {
    const char* name;
    std::vector<std::string> head;
    bool crlf;
    bool read;
  };
  const Case cases[] = {
      {"this game's identifier", {"@saveID", "1", "{", "TARVEN_trial3", "}"}, true, true},
      {"another identifier", {"@saveID", "1", "{", "TARVEN_trial2", "}"}, true, false},
      {"identifier with a trailing blank", {"@saveID", "1", "{", "TARVEN_trial3 ", "}"}, true, false},
      {"no identifier section", {}, true, false},
      {"no CR LF anywhere", {"@saveID", "1", "{", "TARVEN_trial3", "}"}, false, false},
  };
  for (const Case& c : cases) {
    S() = FlagStore{};
    S().SetNum("S_Kept", 2);
    std::vector<std::string> lines = c.head;
    lines.insert(lines.end(), body.begin(), body.end());
    std::string text;
    for (const auto& l : lines) text += l + (c.crlf ? "\r\n" : "\n");
    ASSERT_TRUE(WriteKeyedTextFile(SystemDataPath(), text));
    EXPECT_EQ(LoadSystemData(), c.read) << c.name;
    EXPECT_EQ(S().HasNum("S_Read"), c.read) << c.name;
    EXPECT_EQ(S().HasNum("S_Kept"), !c.read) << c.name << ": a file not read changes nothing";
  }
  // The identifier is a setting: a game of another identifier reads only its own files.
  g_SaveId = "OTHER";
  EXPECT_FALSE(LoadSystemData());
  std::filesystem::remove(SystemDataPath());
  EXPECT_FALSE(LoadSystemData());
  EXPECT_FALSE(ReadSystemData());
}

TEST_F(SystemDataTest, TheReaderTakesSectionsAsFarAsTheyGo) {
  // Five seen lists give the gallery all 78, the rest empty.
  WriteFile({"@already_picture", "5", "{", "@0", "1", "{", "a", "}", "@1", "0", "{", "}", "@2", "2", "{", "1", "FFFFFFFF",
             "}", "@3", "0", "{", "}", "@4", "1", "{", "10", "}", "}"});
  ASSERT_TRUE(ReadSystemData());
  const auto& lists = engine->gallery.SeenLists();
  ASSERT_EQ(lists.size(), 78u);
  EXPECT_EQ(lists[0], std::vector<uint32_t>{0xa});
  EXPECT_EQ(lists[2], (std::vector<uint32_t>{1, 0xffffffffu}));
  EXPECT_EQ(lists[4], std::vector<uint32_t>{0x10});
  for (size_t i = 5; i < 78; ++i) EXPECT_TRUE(lists[i].empty()) << i;
  EXPECT_EQ(engine->gallery.GetAlreadyPicture(2, 1), -1) << "all bits set reads as no picture";
  EXPECT_EQ(engine->gallery.GetAlreadyPicture(4, 0), 0x10);
  EXPECT_EQ(engine->gallery.GetAlreadyPicture(78, 0), -1);

  // 32 effect volumes: the first 30 are the slots', the rest are read over.
  std::vector<std::string> se = {"@sevolume", "32", "{"};
  for (int i = 0; i < 32; ++i) se.push_back(std::to_string(i + 40));
  se.insert(se.end(), {"}", "@bgmvolume", "1", "{", "55", "}"});
  WriteFile(se);
  ASSERT_TRUE(ReadSystemData());
  for (int s = 0; s < kSeSlotCount; ++s) EXPECT_EQ(g_SoundPlayer->SeVolume(s).master, s + 40);
  EXPECT_EQ(g_SoundPlayer->BgmVolume(0).master, 55) << "the section after the extra values is still read";

  // A map line without "=" is all name; a number read from it is 0, a text empty.
  WriteFile({"@sysflag_number", "2", "{", "S_NoValue", "S_One=1.000000", "}", "@sysflag_string", "1", "{", "S_Bare",
             "}"});
  ASSERT_TRUE(ReadSystemData());
  EXPECT_TRUE(S().HasNum("S_NoValue"));
  EXPECT_EQ(S().GetNum("S_NoValue"), 0.0);
  EXPECT_EQ(S().GetNum("S_One"), 1.0);
  ASSERT_TRUE(S().HasStr("S_Bare"));
  EXPECT_EQ(S().GetStr("S_Bare"), "");

  // A count that promises more groups than there are does not take the next section
  // for one; a file cut short inside a group ends the read there.
  WriteFile({"@already", "3", "{", "@a.evt", "{", "*x=4", "}", "}", "@sysflag_string", "1", "{", "S_After=yes", "}"});
  ASSERT_TRUE(ReadSystemData());
  EXPECT_EQ(engine->GetReadMarks().files.size(), 1u);
  EXPECT_EQ(engine->GetReadMarks().files.at("a.evt").at("*x"), 4);
  EXPECT_EQ(S().GetStr("S_After"), "yes");
  WriteFile({"@already", "1", "{", "@cut.evt", "{", "*y=2"});
  ASSERT_TRUE(ReadSystemData());
  EXPECT_EQ(engine->GetReadMarks().files.at("cut.evt").at("*y"), 2);
  WriteFile({"@sevolume", "30", "{", "1"});
  ASSERT_TRUE(ReadSystemData());
  EXPECT_EQ(g_SoundPlayer->SeVolume(0).master, 1);
}

TEST_F(SystemDataTest, OneValueIsReadByItsKey) {
  WriteFile({"@pair", "2", "{", "first", "second", "}", "@one", "1", "{", "a%3Db", "}"});
  std::string out = "untouched";
  EXPECT_TRUE(ReadSystemValue("@missing", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(ReadSystemValue("@pair", out));
  EXPECT_EQ(out, "first\nsecond");
  EXPECT_TRUE(ReadSystemValue("@one", out));
  EXPECT_EQ(out, "a=b");
  WriteFile({});
  EXPECT_FALSE(ReadSystemValue("@pair", out)) << "a file without a line";
}

// A link planted in the save folder, or in its place, must not take the game's reads or
// writes out of the game folder.
TEST_F(SystemDataTest, LinksOutOfTheGameFolderAreRefused) {
  testsupport::TempDir outside("orvanta-outside");
  const std::string text = "@saveID\r\n1\r\n{\r\n\t" + g_SaveId + "\r\n}\r\n@sysflag_string\r\n1\r\n{\r\n\tS_Secret=x\r\n}\r\n";
  ASSERT_TRUE(WriteKeyedTextFile(outside / "sysdata.d", text));
  // The file a link: not read, not written.
  std::filesystem::create_symlink(outside / "sysdata.d", SystemDataPath());
  EXPECT_FALSE(LoadSystemData());
  EXPECT_FALSE(ReadSystemData());
  std::string out;
  EXPECT_FALSE(ReadSystemValue("@saveID", out));
  EXPECT_FALSE(S().HasStr("S_Secret"));
  EXPECT_FALSE(WriteSystemData());
  // The folder a link: nothing is written there.
  std::filesystem::remove(SystemDataPath());
  std::filesystem::remove(g_SaveFolder);
  std::filesystem::remove(outside / "sysdata.d");
  std::filesystem::create_directory_symlink(outside.path(), g_SaveFolder);
  EXPECT_FALSE(WriteSystemData());
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
}

// The writer killed in the middle of its write leaves a file that is either the old one
// or the new one, whole, never torn. The child tells the parent when a write of it
// begins (the file layer's open record), and the parent kills it at once: the file is
// some megabytes, so the kill lands while its bytes are still going out.
TEST_F(SystemDataTest, AWriterKilledWhileWritingLeavesTheFileReadable) {
  engine->flags.SetSystemFlagStr("S_Gen", "previous");
  ASSERT_TRUE(WriteSystemData());
  ASSERT_TRUE(KillWhileWriting(
      [&] {
        constexpr int kPads = 20000;
        for (int i = 0; i < kPads; ++i)
          engine->flags.SetSystemFlagStr("S_Pad" + std::to_string(i), std::string(250, 'p'));
        engine->flags.SetSystemFlagStr("S_Gen", "next");
      },
      [] { WriteSystemData(); }));

  S() = FlagStore{};
  ASSERT_TRUE(LoadSystemData()) << "the file is still this game's system data";
  EXPECT_EQ(FilesIn(g_SaveFolder), std::vector<std::string>{"sysdata.d"}) << "the killed write's temporary file went";
  const std::string gen = S().GetStr("S_Gen");
  if (gen == "previous") EXPECT_EQ(S().strs.size(), 1u);
  else EXPECT_EQ(S().strs.size(), 20001u) << "the new file is whole";
  EXPECT_TRUE(gen == "previous" || gen == "next") << gen;
}

}  // namespace
