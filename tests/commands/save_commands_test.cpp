// The save and load commands on a scene with real slot files in a scratch game folder:
// the save and its confirmation, the slot texts of the menus (missing, written, foreign
// and damaged slots), the newest slot, the thumbnail written beside a slot, the load's
// call stack and line, and a save killed in the middle of its slot and thumbnail.
#include "commands/save_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/flag_reader.h"
#include "core/globals.h"
#include "core/thumbnail.h"
#include "gfx2d/dialog_set.h"
#include "platform/file_replace.h"
#include "save/game_slot_file.h"
#include "save/keyed_text_file.h"
#include "save/save_state_record.h"
#include "save/system_data.h"
#include "scene/base_scene.h"
#include "support/event_main_fixture.h"
#include "support/killed_write.h"

namespace {

// The scene base with its load and checkpoint recorded: what the commands ask of them.
struct RecordingScene : C_BaseScene {
  RecordingScene() : C_BaseScene(kSceneSandBox) {}
  // A load of a slot in loadable puts the script on line 1 of "loaded.evt".
  void LoadGameData(int slot) override {
    loads.push_back(slot);
    if (g_EventMain && g_EventMain->InStep()) loadedInStep = true;
    if (slot == loadable && g_EventMain) {
      g_EventMain->LoadScriptAtLine("loaded.evt", this, 1);
    }
  }
  int loadable = -1;
  bool loadedInStep = false;
  void UpdateCheckpoint() override { ++checkpoints; }
  std::vector<int> loads;
  int checkpoints = 0;
};

constexpr const char* kDate = "2008/06/01/ 12:34:56";

class SaveCommandsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directory(g_SaveFolder);
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    g_ThumbBitmap.clear();
    g_ThumbBitmapSize = 0;
    engine->SetScene(&rec);
  }
  void TearDown() override {
    engine->SetScene(nullptr);
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    g_SaveRecord.eventNumbers = g_SaveRecord.eventTexts = nullptr;
    g_ThumbBitmap.clear();
    g_ThumbBitmapSize = 0;
    EngineTest::TearDown();
  }
  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    ScriptFlagsReader reader(engine->flags);
    CommandHandler h = BindCommandNamed(SaveCommandRows(), t.empty() ? "" : t[0], {engine.get(), &reader});
    EXPECT_TRUE(h) << line;
    return h && h(t);
  }
  std::string Temp(const char* name) { return engine->flags.GetTempFlagStr(name); }
  // A slot of this game (or, with another identifier, of another) with a known date and
  // the first message window's text.
  void WriteSlot(int slot, const std::string& text, const std::string& id = "") {
    SaveStateRecord r;
    r.saveDate = kDate;
    r.saveName = "name" + std::to_string(slot);
    WindowState w;
    w.text = text;
    r.mesWindows = {w};
    std::string built = BuildGameSlotText(r);
    if (!id.empty()) {
      const size_t at = built.find(g_SaveId);
      ASSERT_NE(at, std::string::npos);
      built.replace(at, g_SaveId.size(), id);
    }
    ASSERT_TRUE(WriteKeyedTextFile(SaveSlotPath(slot), built));
  }

  // Starts the file on the recording scene, as the scene's own jump does.
  void StartOnScene(const std::string& file, const std::string& label) {
    engine->ClearWaits();
    engine->StartEvent(file, label, &rec);
    engine->Update();
  }

  RecordingScene rec;
};

TEST_F(SaveCommandsTest, SaveDataSavesAtOnceOrAsksFirstAndKeepsTheSlotOfAnOpenQuestion) {
  g_Checkpoint.eventFile = "story.evt";
  engine->saveName = "chapter";
  EXPECT_FALSE(Run("@[SaveData]")) << "no slot: nothing is saved";
  EXPECT_FALSE(std::filesystem::exists(SystemDataPath()));
  EXPECT_TRUE(Run("@[SaveData number=\"4\"]"));
  std::string name;
  ASSERT_TRUE(ReadSaveSlotValue(4, "@saveName", name));
  EXPECT_EQ(name, "chapter");
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));
  EXPECT_FALSE(Run("@[SaveData number=\"1000\"]")) << "a slot the file names cannot hold is reported";
  EXPECT_FALSE(Run("@[SaveData number=\"10007\"]"));
  EXPECT_FALSE(std::filesystem::exists(SaveSlotPath(7)));

  // With the dialog the slot waits for the answer; a second request while the player is
  // answering the first leaves the first question's slot.
  C_DialogSet* dialog = rec.windows.dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Run("@[SaveData number=\"5\" dialog=\"true\"]"));
  EXPECT_EQ(dialog->saveOpen, 1);
  EXPECT_EQ(dialog->pendingSlot, 5);
  EXPECT_FALSE(Run("@[SaveData number=\"6\" dialog=\"TRUE\"]"));
  EXPECT_EQ(dialog->pendingSlot, 5);
  EXPECT_FALSE(std::filesystem::exists(SaveSlotPath(5))) << "nothing is saved before the answer";
}

TEST_F(SaveCommandsTest, TheSlotTextsOfTheMenus) {
  WriteSlot(1, "short");
  // 50 bytes of two-byte characters: the preview keeps 20 characters, then the dots.
  std::string fifty;
  for (int i = 0; i < 25; ++i) fifty += "\x82\xa0";  // あ
  WriteSlot(2, fifty);
  WriteSlot(3, "", "ANOTHER_GAME");
  std::ofstream(SaveSlotPath(4), std::ios::binary) << std::string(64, 'z');  // gives no line
  WriteSlot(5, "");

  const std::string dots = "\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44";
  struct Case {
    const char* line;
    std::string expected;
  } cases[] = {
      {"@[GetSaveDateData number=\"1\" vovoder=\"T_out\"]", "2008/06/01 12:34:56"},
      {"@[GetSaveDateData number=\"1\" vovoder=\"T_out\" linebreak=\"TRUE\"]", "2008/06/01 12:34:56"},
      {"@[GetSaveDateData number=\"1\" vovoder=\"T_out\" linebreak=\"true\"]", "2008/06/01\n12:34:56\n\n[short]\nshort"},
      {"@[GetSaveDateData number=\"2\" vovoder=\"T_out\" linebreak=\"true\"]",
       "2008/06/01\n12:34:56\n\n[" + fifty + "]\n" + fifty.substr(0, 40) + dots},
      {"@[GetSaveDateData number=\"5\" vovoder=\"T_out\" linebreak=\"true\"]", "2008/06/01\n12:34:56\n\n\n"},
      {"@[GetSaveDateData number=\"3\" vovoder=\"T_out\"]", "2008/06/01 12:34:56"},
      {"@[GetSaveDateData number=\"4\" vovoder=\"T_out\"]", kUnreadableSlotText},
      {"@[GetSaveDateData number=\"9\" vovoder=\"T_out\"]", "NULL"},
      {"@[GetSaveDateData number=\"1004\" vovoder=\"T_out\"]", "NULL"},
      {"@[GetSaveName number=\"1\" vovoder=\"T_out\"]", "name1"},
      {"@[GetSaveName number=\"3\" vovoder=\"T_out\"]", "NULL"},  // another game's
      {"@[GetSaveName number=\"4\" vovoder=\"T_out\"]", "NULL"},
      {"@[GetSaveName number=\"9\" vovoder=\"T_out\"]", "NULL"},
  };
  for (const Case& c : cases) {
    engine->flags.SetTempFlagStr("T_out", "before");
    EXPECT_TRUE(Run(c.line)) << c.line;
    EXPECT_EQ(Temp("T_out"), c.expected) << c.line;
  }
  // Without a slot number or a variable the queries store nothing.
  engine->flags.SetTempFlagStr("T_out", "before");
  EXPECT_FALSE(Run("@[GetSaveDateData vovoder=\"T_out\"]"));
  EXPECT_FALSE(Run("@[GetSaveName number=\"1\"]"));
  EXPECT_EQ(Temp("T_out"), "before");
  // The result is temporary whatever the name says.
  EXPECT_TRUE(Run("@[GetSaveName number=\"1\" vovoder=\"E_name\"]"));
  EXPECT_EQ(engine->flags.GetTempFlagStr("E_name"), "name1");
  EXPECT_EQ(engine->flags.GetEventFlagStr("E_name"), "");
}

TEST_F(SaveCommandsTest, TheNewestSlotAndAnotherGamesSlot) {
  EXPECT_TRUE(Run("@[CheckNewSaveData vovoder=\"T_n\" vovoder_page=\"T_page\"]"));
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_n"), -1);
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_page"), 0) << "-1 / 10 truncates to 0";
  WriteSlot(12, "");
  EXPECT_TRUE(Run("@[CheckNewSaveData vovoder=\"T_n\" vovoder_page=\"T_page\"]"));
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_n"), 12);
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_page"), 1);

  WriteSlot(3, "", "ANOTHER_GAME");
  WriteLines("menu.evt", {"*start", "@[Wait]", "*other", "@[Wait]"});
  StartOnScene("menu.evt", "*start");
  struct Case {
    const char* line;
    bool jumps;
  } cases[] = {
      {"@[CheckOtherSaveData number=\"12\" label=\"*other\"]", false},
      {"@[CheckOtherSaveData number=\"3\" label=\"*other\"]", true},
      {"@[CheckOtherSaveData number=\"40\" label=\"*other\"]", true},  // no slot counts as another game's
      {"@[CheckOtherSaveData number=\"4000\" label=\"*other\"]", true},
      {"@[CheckOtherSaveData number=\"3\"]", false},  // nowhere to go
  };
  const int start = engine->FindLabel("*start"), other = engine->FindLabel("*other");
  ASSERT_GE(start, 0);
  ASSERT_GT(other, start);
  for (const Case& c : cases) {
    engine->currentLine = start;
    Run(c.line);
    EXPECT_EQ(engine->currentLine, c.jumps ? other : start) << c.line;
  }
}

TEST_F(SaveCommandsTest, TheThumbnailIsWrittenBesideItsSlotOnlyFromACapture) {
  EXPECT_FALSE(Run("@[ScreenShotSaveThumb number=\"12\"]")) << "nothing captured yet";
  EXPECT_FALSE(std::filesystem::exists(SaveThumbnailPath(12)));
  EXPECT_TRUE(Run("@[GetThumbFileName number=\"12\" vovoder=\"T_thumb\"]"));
  EXPECT_EQ(Temp("T_thumb"), "NULL");

  EXPECT_TRUE(Run("@[ScreenShotAllocThumb]"));
  EXPECT_EQ(rec.thumbnailRequested, 1);

  std::vector<uint32_t> screen(640 * 480, 0xFF336699u);
  for (int rows : {200, 240}) {
    SCOPED_TRACE(rows);
    CaptureThumbnail(screen.data(), 640, 480, rows, 0, 0);
    ASSERT_TRUE(Run("@[ScreenShotSaveThumb number=\"12\"]"));
    std::vector<uint8_t> file;
    ASSERT_TRUE(sys::ReadWholeFile("savedata/gamedata012.bmp", file));
    EXPECT_EQ(file.size(), 54u + 960u * rows);
    EXPECT_EQ(file, g_ThumbBitmap) << "the capture byte for byte";
  }
  EXPECT_TRUE(Run("@[GetThumbFileName number=\"12\" vovoder=\"T_thumb\"]"));
  EXPECT_EQ(Temp("T_thumb"), "savedata/gamedata012.bmp") << "a name inside the game folder";
  // Slot numbers the names cannot hold write nothing, rather than another slot's picture.
  EXPECT_FALSE(Run("@[ScreenShotSaveThumb number=\"1012\"]"));
  EXPECT_FALSE(Run("@[ScreenShotSaveThumb number=\"-1\"]"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(g_SaveFolder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"gamedata012.bmp"});
}

TEST_F(SaveCommandsTest, LoadEmptiesTheCallStackAndRunsTheRestoredLineNext) {
  WriteLines("loaded.evt", {"*start", "@[Wait]", "@[Wait]"});
  rec.loadable = 3;
  engine->callStack.Push("caller.evt", 7);
  engine->lineMoved = 0;
  EXPECT_FALSE(Run("@[LoadData]"));
  EXPECT_EQ(engine->callStack.callDepth, 1) << "no slot: nothing happens";
  EXPECT_TRUE(rec.loads.empty());
  EXPECT_TRUE(Run("@[LoadData number=\"3\"]"));
  EXPECT_EQ(rec.loads, std::vector<int>{3});
  EXPECT_EQ(engine->callStack.callDepth, 0);
  EXPECT_TRUE(engine->callStack.files.empty());
  EXPECT_TRUE(engine->callStack.returnLines.empty());
  EXPECT_EQ(engine->FileName(), "loaded.evt");
  EXPECT_EQ(engine->currentLine, 1) << "the restored line runs next";
}

// A script's load runs once the frame step is over (it runs scripts of its own), and the
// lines after it wait for it. One the scene refused leaves the script where it was, with
// its calls; the script goes on after the line rather than run the load again and again.
TEST_F(SaveCommandsTest, AScriptsLoadFollowsTheStepAndARefusedOneLetsTheScriptGoOn) {
  WriteLines("menu.evt", {"*start", "@[LoadData number=\"4\"]", "ScSetFlag(\"T_after\", 1)", "@[Wait]"});
  engine->SetCommandHandler([this](const std::string& line) {
    if (line.rfind("@[LoadData", 0) != 0) return Command(line);
    Run(line);
    return true;
  });
  engine->callStack.Push("story.evt", 9);
  StartOnScene("menu.evt", "*start");
  EXPECT_EQ(rec.loads, std::vector<int>{4});
  EXPECT_FALSE(rec.loadedInStep);
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_after"), 0) << "the lines after the load wait for it";
  engine->Update();
  EXPECT_EQ(engine->flags.GetTempFlagNum("T_after"), 1);
  EXPECT_EQ(engine->callStack.callDepth, 1) << "the menu can still return to the story";
  EXPECT_EQ(engine->callStack.files, std::vector<std::string>{"story.evt"});
}

TEST_F(SaveCommandsTest, SaveUpdateTurnsCheckpointsOnWithOneAtOnceOrOff) {
  WriteLines("story.evt", {"*start", "@[Wait]", "@[Wait]"});
  StartOnScene("story.evt", "*start");
  engine->currentLine = 2;
  const int before = rec.checkpoints;
  EXPECT_TRUE(Run("@[SaveUpdate active=\"true\"]"));
  EXPECT_EQ(rec.saveUpdate, 1);
  EXPECT_EQ(rec.checkpoints, before + 1);
  EXPECT_EQ(engine->ResumeLine(), 2);
  EXPECT_TRUE(Run("@[SaveUpdate]"));
  EXPECT_EQ(rec.saveUpdate, 0);
  EXPECT_EQ(rec.checkpoints, before + 1);
  EXPECT_TRUE(Run("@[SetSaveName name=\"next\"]"));
  EXPECT_EQ(engine->saveName, "next");
}

// A save killed at any moment of its slot or thumbnail leaves the previous slot and the
// previous thumbnail whole and readable, or the new ones.
TEST_F(SaveCommandsTest, ASaveKilledWhileWritingLeavesThePreviousSlotAndThumbnail) {
  std::vector<uint32_t> screen(640 * 480, 0xFF000000u);
  CaptureThumbnail(screen.data(), 640, 480, 200, 0, 0);
  engine->saveName = "previous";
  ASSERT_TRUE(Run("@[SaveData number=\"0\"]"));
  ASSERT_TRUE(Run("@[ScreenShotSaveThumb number=\"0\"]"));
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(KillWhileWriting(
        [&] {
          for (int i = 0; i < 20000; ++i) engine->flags.SetEventFlagStr("E_Pad" + std::to_string(i), std::string(250, 'p'));
          engine->saveName = "next";
          CaptureThumbnail(screen.data(), 640, 480, 240, 0, 0);
        },
        [&] {
          // The first round is killed in the slot, the second mostly in the thumbnail.
          if (k == 0) Run("@[SaveData number=\"0\"]");
          Run("@[ScreenShotSaveThumb number=\"0\"]");
        }));
    std::string name, why;
    ASSERT_TRUE(ReadSaveSlotValue(0, "@saveName", name));
    EXPECT_TRUE(name == "previous" || name == "next") << name;
    SaveStateRecord r;
    EXPECT_TRUE(ReadGameData(0, r, &why)) << why;
    std::vector<uint8_t> file;
    ASSERT_TRUE(sys::ReadWholeFile(SaveThumbnailPath(0), file));
    EXPECT_TRUE(file.size() == 54u + 960u * 200 || file.size() == 54u + 960u * 240) << file.size();
  }
}

}  // namespace
