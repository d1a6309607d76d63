// The real command map drives the engine's conditional blocks and loops: scripts written
// with @[If], @[ElseIf], @[Else], @[Endif], @[Loop] and @[EndLoop] take the branches their
// variables choose.
#include <gtest/gtest.h>

#include "commands/command_binding.h"
#include "commands/command_map.h"
#include "support/event_main_fixture.h"

namespace {

// Runs scripts with the real command dispatcher in place, so each @[...] line goes through the
// command map to the engine.
class CommandsThroughTheEngine : public EngineTest {
 protected:
  void SetUp() override {
    // The base must run first: it provides the engine that the dispatcher is installed on.
    EngineTest::SetUp();
    InstallCommandDispatcher(*engine);
  }
};

TEST_F(CommandsThroughTheEngine, IfBranchesFollowTheVariables) {
  struct Case { double x; const char* want; };
  // 7 matches neither condition and so reaches the Else. The three results differ, so a T_r left
  // by the previous case cannot pass for the current one.
  const Case cases[] = {{1, "one"}, {2, "two"}, {7, "other"}};
  for (const auto& c : cases) {
    // std::to_string turns 1 into 1.000000, which Lua reads as a number, so the flag compares
    // equal to 1.
    WriteLines("branch.evt", {
                                 "*start",
                                 "ScSetFlag(\"T_x\", " + std::to_string(c.x) + ")",
                                 "@[If exp=\"{&T_x}==1\"]",
                                 "ScSetFlag(\"T_r\", \"one\")",
                                 "@[ElseIf exp=\"{&T_x}==2\"]",
                                 "ScSetFlag(\"T_r\", \"two\")",
                                 "@[Else]",
                                 "ScSetFlag(\"T_r\", \"other\")",
                                 "@[Endif]",
                                 "ScSetFlag(\"T_after\", 1)",
                             });
    Start("branch.evt", "*start");
    EXPECT_EQ(engine->GetFlagStr("T_r"), c.want) << c.x;
    EXPECT_EQ(engine->GetFlagNum("T_after"), 1.0) << c.x;
    // -1 is the empty stack: the Endif has closed the level the If opened, whichever branch ran.
    EXPECT_EQ(engine->ifStack.depth, -1) << c.x;
  }
}

TEST_F(CommandsThroughTheEngine, LoopsRepeatTheirBodyAndNest) {
  // T_inner is zeroed only once, before both loops, so it totals the inner passes over all outer
  // ones: 3 * 2 = 6.
  WriteLines("loop.evt", {
                             "*start",
                             "ScSetFlag(\"T_outer\", 0)",
                             "ScSetFlag(\"T_inner\", 0)",
                             "@[Loop count=\"3\"]",
                             "ScSetFlag(\"T_outer\", ScGetFlagNum(\"T_outer\") + 1)",
                             "@[Loop count=\"2\"]",
                             "ScSetFlag(\"T_inner\", ScGetFlagNum(\"T_inner\") + 1)",
                             "@[EndLoop]",
                             "@[EndLoop]",
                         });
  Start("loop.evt", "*start");
  EXPECT_EQ(engine->GetFlagNum("T_outer"), 3.0);
  EXPECT_EQ(engine->GetFlagNum("T_inner"), 6.0);
}

// The commands that are accepted and do nothing say nothing either, and the script runs on
// past them as past any other line.
TEST_F(CommandsThroughTheEngine, CommandsWithoutEffectLetTheScriptRunOn) {
  // T_done is set on the last line, so it reads 1 only if the runner got past both commands.
  WriteLines("later.evt", {"*start", "@[SP_DispClock]", "@[ESc_TEST value=\"1\"]", "ScSetFlag(\"T_done\", 1)"});
  Start("later.evt", "*start");
  EXPECT_EQ(engine->GetFlagNum("T_done"), 1.0);
  // A report of an unknown command quotes its line, so finding the name in the debug text would
  // mean it was not accepted.
  EXPECT_EQ(debug.find("SP_DispClock"), std::string::npos) << debug;
  EXPECT_EQ(debug.find("ESc_TEST"), std::string::npos) << debug;
}

}  // namespace
