// The command rows as the engine registers them: every row of the table reaches the map,
// the rows without a handler are the commands not built yet and say so when used, and the
// attribute readers of each group keep the order of the line (a later value of a key wins,
// a refused value refuses the command) through the real dispatcher.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "commands/command_binding.h"
#include "commands/command_map.h"
#include "gfx2d/window_layer.h"
#include "platform/debug_out.h"
#include "scene/base_scene.h"
#include "script/event_main.h"
#include "script/window_registry.h"

namespace {

class CommandRows : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::SetDebugSink([this](const std::string& t) { debug.push_back(t); });
    engine.SetScene(&scene);
    InstallCommandDispatcher(engine);
  }
  void TearDown() override {
    g_CommandMap.Clear();  // its handlers point at this engine
    engine.SetScene(nullptr);
    sys::SetDebugSink(nullptr);
  }
  DispatchResult Run(const std::string& line) { return DispatchCommandLine(line, {"rows.evt", 1}); }
  C_WindowLayer* W(const char* type, int page = 0) { return FindWindow(scene.windows, type, page); }
  int DebugLinesWith(const std::string& part) const {
    int n = 0;
    for (const std::string& d : debug) n += d.find(part) != std::string::npos;
    return n;
  }

  C_BaseScene scene;
  C_EventMain engine;
  std::vector<std::string> debug;
};

TEST_F(CommandRows, EveryRowReachesTheMapWithItsHandler) {
  EXPECT_EQ(g_CommandMap.Size(), kCommandCount);
  EXPECT_TRUE(MissingCommands(g_CommandMap).empty());
  EXPECT_TRUE(UnlistedCommands(g_CommandMap).empty());
  for (const CommandRow& row : CommandTable()) EXPECT_NE(row.run, nullptr) << row.name << " in " << CommandGroupName(row.group);
}

TEST_F(CommandRows, ACommandNotBuiltYetSaysSoAndTheScriptRunsOn) {
  const CommandRow unbuilt = {"NotBuiltYet", CommandGroup::kSoundAndState};
  CommandMap map;
  map.Register(unbuilt.name, BindCommandRow(unbuilt, CommandContext{&engine, nullptr}));
  EXPECT_EQ(DispatchCommandLine("@[NotBuiltYet type=\"SEL\" page=\"0\"]", {"rows.evt", 1}, map),
            DispatchResult::kHandled);
  EXPECT_EQ(debug, (std::vector<std::string>{"command NotBuiltYet: not available yet\n"}));
}

TEST_F(CommandRows, ALaterValueOfAKeyOverridesAnEarlierOne) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"MES\" page=\"1\"]");
  engine.SetFlagNum("T_ms", 40);
  engine.SetFlagStr("T_colour", "00123456");
  engine.SetFlagNum("T_count", 3);
  ASSERT_EQ(g_SoundPlayer, nullptr);  // the sound commands read their attributes and stop there
  const std::string overlong(300, 'a');
  struct Case {
    const char* group;
    std::string line;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"flow", "@[Wait time=\"500\" time=\"&T_ms\"]", [&] { EXPECT_EQ(engine.waits.waitMs, 40); }},
      {"flow", "@[Wait time=\"&T_ms\" time=\"16\"]", [&] { EXPECT_EQ(engine.waits.waitMs, 16); }},
      {"line runner", "@[Loop count=\"1\" count=\"$T_count\"]",
       [&] { EXPECT_EQ(engine.loopStack.counts[engine.loopStack.depth], 3); }},
      {"message windows", "@[SetWindowColor type=\"MES\" page=\"0\" page=\"1\" color=\"FF0000\" color=\"$T_colour\"]",
       [&] {
         EXPECT_EQ(W("MES", 1)->Front()->colour, 0x00123456u);
         EXPECT_NE(W("MES", 0)->Front()->colour, 0x00123456u);
       }},
      {"message windows", "@[SetFontMargin marginW=\"9\" marginH=\"4\" marginW=\"5\"]",
       [&] {
         EXPECT_EQ(W("MES")->charSpacing, 5);
         EXPECT_EQ(W("MES")->lineSpacing, 4);
       }},
      // A later file name that fits replaces a refused one; a refused one given last refuses.
      {"sound", "@[PlayBGM file=\"" + overlong + "\" file=\"a.ogg\"]", [&] { EXPECT_EQ(DebugLinesWith("file"), 0); }},
      {"sound", "@[PlayBGM file=\"a.ogg\" file=\"" + overlong + "\"]", [&] { EXPECT_EQ(DebugLinesWith("file"), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + ": " + c.line.substr(0, 80));
    debug.clear();
    EXPECT_EQ(Run(c.line), DispatchResult::kHandled);
    c.check();
  }
}

TEST_F(CommandRows, AnOverlongValueRefusesTheCommandWhereverItStands) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  C_WindowLayer* mes = W("MES");
  const std::string longType(13, 'T');  // one past the 12 characters a type holds
  const std::string longText(256, 'x');  // one past the 255 a text field holds
  struct Case {
    std::string line;
    std::vector<const char*> keys;  // the attributes the debug lines name, in order
  };
  const Case cases[] = {
      // A type too long marks the target refused; a later one that fits does not lift it.
      {"@[ShowWindow type=\"" + longType + "\" type=\"MES\" visible=\"false\"]", {"type"}},
      {"@[ShowWindow type=\"MES\" type=\"" + longType + "\" visible=\"false\"]", {"type"}},
      // ... and the reading goes on, so a text too long after it is reported as well.
      {"@[SetWindow type=\"" + longType + "\" file=\"" + longText + "\" file=\"" + longText + "\"]",
       {"type", "file"}},
      // A text too long stops the reading: the first refused value is the only one reported.
      {"@[SetFont fontname=\"" + longText + "\" size=\"12\" fontname=\"" + longText + "\"]", {"fontname"}},
      {"@[ChangeScene type=\"3D\" map=\"" + longText + "\" map=\"m.map\"]", {"map"}},
      {"@[ChangeScene type=\"3D\" map=\"m.map\" map=\"" + longText + "\"]", {"map"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 60));
    debug.clear();
    mes->shown = 1;
    const int32_t fontSize = mes->fontSize;
    EXPECT_EQ(Run(c.line), DispatchResult::kHandled);
    EXPECT_EQ(mes->shown, 1);
    EXPECT_EQ(mes->fontSize, fontSize);
    EXPECT_EQ(engine.GetFlagStr("T_BattleMapFile"), "");
    ASSERT_EQ(debug.size(), c.keys.size());
    for (size_t i = 0; i < debug.size(); ++i)
      EXPECT_NE(debug[i].find(std::string("of ") + c.keys[i] + " is longer than"), std::string::npos) << debug[i];
  }
}

}  // namespace
