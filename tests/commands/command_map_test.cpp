/*
 * Follows a command line from its text to its handler: the line is split into tokens, the first
 * token is looked up in a CommandMap, and the handler gets the whole list. An unknown name is
 * reported to the debug output, while a line without tokens passes in silence. The later tests
 * hold the command table against the map in both directions and fill a map from it through a
 * binder.
 */
#include "commands/command_map.h"

#include <optional>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/debug_out.h"
#include "support/debug_capture.h"

namespace {

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    debugCapture_.emplace(debug);
    // The handler stores its tokens in the fixture, so a test can tell from calls whether and with
    // what Wait ran.
    map.Register("Wait", [this](const CommandTokens& t) {
      calls.push_back(t);
      return true;
    });
  }
  // Ends the capture while the vector it was given still exists.
  void TearDown() override { debugCapture_.reset(); }

  CommandMap map;
  std::vector<CommandTokens> calls;
  std::vector<std::string> debug;
  std::optional<testsupport::DebugCapture> debugCapture_;
};

TEST_F(Dispatch, AKnownNameCallsItsHandlerWithTheTokens) {
  EXPECT_EQ(DispatchCommandLine("@[Wait time=\"100\"]", {"a.evt", 3}, map), DispatchResult::kHandled);
  ASSERT_EQ(calls.size(), 1u);
  // The name is the first token, and the quotes are gone from the value: time="100" arrives as
  // time=100.
  EXPECT_EQ(calls[0], (CommandTokens{"Wait", "time=100"}));
  EXPECT_TRUE(debug.empty());
}

TEST_F(Dispatch, AnUnknownNameReachesTheDebugOutput) {
  // "ﾌｧｲﾙ：%s\n行：%d\nｺﾏﾝﾄﾞ：%s" in code page 932.
  const std::string file = "\xCC\xA7\xB2\xD9\x81\x46";
  const std::string line = "\x8D\x73\x81\x46";
  const std::string command = "\xBA\xCF\xDD\xC4\xDE\x81\x46";
  struct Case {
    const char* text;
    const char* name;
  };
  const Case cases[] = {
      {"@[wait time=\"100\"]", "wait"},  // names are case-sensitive
      {"@[Waits]", "Waits"},
      {"@[ Wait]", ""},  // a space after "@[" leaves an empty name
  };
  for (const auto& c : cases) {
    // Emptied for each case, since exactly one message per unknown name is expected.
    debug.clear();
    EXPECT_EQ(DispatchCommandLine(c.text, {"\x83\x65\x83\x58\x83\x67.evt", 12}, map),
              DispatchResult::kUnknownCommand);
    ASSERT_EQ(debug.size(), 1u) << c.text;
    EXPECT_EQ(debug[0], file + "\x83\x65\x83\x58\x83\x67.evt\n" + line + "12\n" + command + c.name + "\n");
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dispatch, ALineWithoutTokensDoesNothingQuietly) {
  // Without the closing bracket even the known name Wait gives no token. That differs from a space
  // after the opening, which gives an empty name and is reported as unknown.
  for (const char* text : {"@[Wait", "", "@["}) {
    EXPECT_EQ(DispatchCommandLine(text, {"a.evt", 1}, map), DispatchResult::kNoToken) << text;
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(debug.empty());
}

TEST_F(Dispatch, AHandlerMayDispatchFurtherLines) {
  // The handler dispatches through the same map that is running it, so a lookup has to work while
  // another call is in progress. Returning false still ends in kHandled.
  map.Register("Outer", [this](const CommandTokens&) {
    DispatchCommandLine("@[Wait time=\"5\"]", {"a.evt", 1}, map);
    return false;  // the result is not used
  });
  EXPECT_EQ(DispatchCommandLine("@[Outer]", {"a.evt", 1}, map), DispatchResult::kHandled);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0][1], "time=5");
}

TEST_F(Dispatch, RegisteringAgainReplacesAndAnEmptyHandlerIsUnknown) {
  int second = 0;
  map.Register("Wait", [&](const CommandTokens&) { return ++second, true; });
  DispatchCommandLine("@[Wait]", {}, map);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(calls.empty());
  // An empty handler takes a place in the map but is dispatched as unknown. The size is 2, Wait
  // and Empty, because registering Wait again replaced the first entry.
  map.Register("Empty", CommandHandler());
  EXPECT_EQ(DispatchCommandLine("@[Empty]", {}, map), DispatchResult::kUnknownCommand);
  EXPECT_EQ(map.Size(), 2u);
  map.Clear();
  EXPECT_EQ(map.Size(), 0u);
}

TEST(CommandTable, HoldsEveryCommandOnceInItsGroup) {
  auto table = CommandTable();
  ASSERT_EQ(table.size(), kCommandCount);
  std::set<std::string> names;
  std::map<CommandGroup, int> perGroup;
  for (const auto& e : table) {
    EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    // These characters are part of the line syntax, so a name that held one could not be written
    // in a script.
    EXPECT_EQ(std::string(e.name).find_first_of(" =\"[]"), std::string::npos) << e.name;
    ++perGroup[e.group];
  }
  EXPECT_EQ(names.size(), 144u);
  const std::map<CommandGroup, int> want = {
      {CommandGroup::kInterpreter, 1},    {CommandGroup::kLineFlow, 3},     {CommandGroup::kFlow, 24},
      {CommandGroup::kMessageWindow, 22}, {CommandGroup::kControl, 25},     {CommandGroup::kStandChara, 24},
      {CommandGroup::kPlainPicture, 10},  {CommandGroup::kSoundAndState, 35},
  };
  // Comparing whole maps also catches a group that is not listed; the wanted counts add up to the
  // 144 names above.
  EXPECT_EQ(perGroup, want);
  for (const auto& [group, n] : want) EXPECT_STRNE(CommandGroupName(group), "");
}

TEST(CommandTable, MissingCommandsNamesWhatTheMapLacks) {
  CommandMap map;
  for (const auto& e : CommandTable()) map.Register(e.name, [](const CommandTokens&) { return true; });
  EXPECT_TRUE(MissingCommands(map).empty());
  map.Clear();
  for (const auto& e : CommandTable())
    if (std::string(e.name) != "If" && std::string(e.name) != "PlaySE")
      map.Register(e.name, [](const CommandTokens&) { return true; });
  EXPECT_EQ(MissingCommands(map), (std::vector<std::string>{"If", "PlaySE"}));
  EXPECT_TRUE(UnlistedCommands(map).empty());
  // The opposite direction: names the map holds but the table lacks. Case matters, so wait is
  // reported.
  map.Register("Stop", [](const CommandTokens&) { return true; });
  map.Register("wait", [](const CommandTokens&) { return true; });
  EXPECT_EQ(UnlistedCommands(map), (std::vector<std::string>{"Stop", "wait"}));
}

TEST(CommandTable, FillRegistersWhatTheBinderGives) {
  CommandMap map;
  map.Register("Old", [](const CommandTokens&) { return true; });
  std::vector<std::string> seen;
  auto unbound = FillCommandMap(map, [&](const CommandTableEntry& e) -> CommandHandler {
    // An empty handler tells FillCommandMap to leave the row out and return its name.
    if (e.group == CommandGroup::kLineFlow) return {};
    // The name is copied into the handler, which runs after the binder has returned.
    return [&seen, name = std::string(e.name)](const CommandTokens&) {
      seen.push_back(name);
      return true;
    };
  });
  EXPECT_EQ(unbound, (std::vector<std::string>{"Else", "Endif", "EndLoop"}));
  EXPECT_EQ(map.Size(), kCommandCount - 3);
  EXPECT_FALSE(map.Contains("Old"));  // emptied first
  EXPECT_EQ(DispatchCommandLine("@[PlayBGM file=\"a.ogg\"]", {}, map), DispatchResult::kHandled);
  EXPECT_EQ(seen, (std::vector<std::string>{"PlayBGM"}));
}

}  // namespace
