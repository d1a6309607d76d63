// The scene's game save and the slot queries its menus use: the save record comes from
// the last checkpoint with the engine's save name, the slot and the system data are
// written, and a slot that is missing or damaged is reported as such, never ending the game.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/globals.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/null_device.h"
#include "save/game_slot_file.h"
#include "save/system_data.h"
#include "scene/base_scene.h"
#include "support/engine_state.h"
#include "support/event_main_fixture.h"
#include "support/null_device.h"

namespace {

class SceneSaveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scope_ = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    g_TextureFact = new C_TextureFact();
    testsupport::ResetScreenState(1280, 720);
    std::filesystem::create_directory(g_SaveFolder);
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    base = std::make_unique<C_BaseScene>(kSceneSandBox);
  }
  void TearDown() override {
    base.reset();
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    g_SaveRecord.eventNumbers = g_SaveRecord.eventTexts = nullptr;
    delete g_TextureFact;
    g_TextureFact = nullptr;
    scope_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<C_BaseScene> base;

 private:
  std::unique_ptr<testsupport::NullDeviceScope> scope_;
};

TEST_F(SceneSaveTest, ASaveWritesTheCheckpointWithTheSaveNameAndTheMenusReadIt) {
  g_Checkpoint.eventFile = "story03.evt";
  g_Checkpoint.eventLine = 9;
  WindowState w;
  w.text = "\x82\xcd\x82\xb6\x82\xdf";  // はじめ
  g_Checkpoint.mesWindows = {w};
  engine->saveName = "第三話";
  ASSERT_TRUE(base->SaveGameData(4));
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));
  EXPECT_EQ(g_SaveRecord.saveDate.size(), 20u);

  std::string out;
  EXPECT_TRUE(base->SaveSlotExists(4));
  ASSERT_EQ(base->ReadSaveSlotValue(4, "@saveName", out), 0);
  EXPECT_EQ(out, "第三話");
  ASSERT_EQ(base->ReadSaveSlotValue(4, "@evFName", out), 0);
  EXPECT_EQ(out, "story03.evt");
  ASSERT_EQ(base->GetSaveSlotText(4, out), 0);
  EXPECT_EQ(out, "\x82\xcd\x82\xb6\x82\xdf");
  ASSERT_EQ(base->GetSaveSlotPreview(4, out, 2), 0);
  EXPECT_EQ(out, "\x82\xcd\x82\xb6\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44") << "two characters, then the dots";
}

TEST_F(SceneSaveTest, MissingAndDamagedSlotsAreReportedToTheMenus) {
  std::ofstream(SaveSlotPath(6), std::ios::binary) << std::string(64, 'z');  // no line in it
  for (int slot : {5, 6, 1000, -1}) {
    SCOPED_TRACE(slot);
    std::string out = "untouched";
    EXPECT_EQ(base->ReadSaveSlotValue(slot, "@saveName", out), -1);
    EXPECT_EQ(base->GetSaveSlotText(slot, out), -1);
    EXPECT_EQ(base->GetSaveSlotPreview(slot, out, 20), -1);
    EXPECT_EQ(out, "untouched");
  }
  EXPECT_FALSE(base->SaveSlotExists(5));
  EXPECT_TRUE(base->SaveSlotExists(6)) << "the file is there; the menus show it as unreadable";
  EXPECT_FALSE(base->SaveGameData(1000)) << "a slot the file names cannot hold";
}

}  // namespace
