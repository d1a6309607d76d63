/*
 * Feeds small Lua chunks to the sub quest reader and checks the definition, the sorted list and
 * the flag reset that come out of them. A chunk only sets globals; the reader turns them into a
 * SubQuestDef, and the list functions gather those from the file names held in the package and
 * loose file indexes. The list and both indexes are globals shared by the tests, so a test that
 * fills an index empties it again before it ends, or its entries would show up in the next one.
 */
#include "script/sub_quest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "script/flag_store.h"
#include "core/package_index.h"
#include "core/lua_state.h"

TEST(SubQuest, ParseQuestCondition) {
  struct Case { const char* text; const char* name; const char* op; double value; };
  const Case cases[] = {
      {"E_Quest1 >= 2", "E_Quest1", ">=", 2},
      {"\tE_a\t== 1.5 ", "E_a", "==", 1.5},
      {"E_a<5==3", "E_a<5", "==", 3},  // "==" is tried before "<"
      {"E_b!=x", "E_b", "!=", 0},
      {"E_c<-1", "E_c", "<", -1},
      {"E_d>3", "E_d", ">", 3},
      {"E_e", "E_e", "", 0},  // no operator: never holds
  };
  for (const auto& c : cases) {
    std::string name, op;
    // A start value that no case expects, so a parse that leaves it unwritten fails even where the
    // result is 0, as for "E_e" and "E_b!=x".
    double value = -99;
    ParseQuestCondition(c.text, name, op, value);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(op, c.op) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

namespace {
// Each call gets a fresh Lua state, so globals of one chunk cannot leak into the next. The reader
// must leave the Lua stack as it found it, and the definition must own its strings because it is
// used after the state is closed.
SubQuestDef Read(const char* chunk, const char* file, bool& kept, std::set<std::string> existing = {}) {
  lua_State* L = NewDataLuaState();
  EXPECT_EQ(luaL_dostring(L, chunk), 0) << chunk;
  SubQuestDef def;
  kept = ReadSubQuestDef(L, file, [&](const char* n) { return existing.count(n) != 0; }, def);
  EXPECT_EQ(lua_gettop(L), 0);
  lua_close(L);
  return def;
}
}  // namespace

TEST(SubQuest, ReadsTheDefinitionGlobals) {
  bool kept = false;
  SubQuestDef d = Read(
      "g_UniqueID = 7 g_Type = 0 g_STARTDAY = 10 g_ENDDAY = 25 g_PERIOD = 3 g_NAME = 'Q' g_SETUMEI = 'desc' "
      "g_STARTFILE = 's.evt' g_STARTLABEL = '*go' g_ENDFILE = 'e.evt' "
      "g_APPEARFLAG = { 'E_a >= 1', 'E_b==0' } g_ABLEFLAG = { 'E_c < 2' } "
      "g_CLEARFLAG = { 'E_done' } g_ERASEFLAG = { 'E_gone' } g_EVENTSCRIPT = { 's.evt' }",
      "quest01.sqinit.lua", kept, {"s.evt"});
  // Kept although only 's.evt' is in the existing set: naming 'e.evt' as the end file does not
  // make it a needed file.
  ASSERT_TRUE(kept);
  EXPECT_EQ(d.uniqueId, 7);
  EXPECT_EQ(d.type, 0);
  EXPECT_EQ(d.startDay, 10);
  // 25 - 10 = 15, not the 3 given as g_PERIOD.
  EXPECT_EQ(d.period, 15);  // the end day wins over the period
  EXPECT_EQ(d.name, "Q");
  EXPECT_EQ(d.description, "desc");
  EXPECT_EQ(d.startLabel, "*go");
  EXPECT_EQ(d.endFile, "e.evt");
  EXPECT_EQ(d.endLabel, "");
  // Built from the file name with ".sqinit.lua" cut off, not from g_UniqueID or g_NAME.
  EXPECT_EQ(d.newMarkFlag, "E_ChkNew_Sub_quest01");
  EXPECT_EQ(d.appearNames, (std::vector<std::string>{"E_a", "E_b"}));
  EXPECT_EQ(d.appearOps, (std::vector<std::string>{">=", "=="}));
  EXPECT_EQ(d.appearValues, (std::vector<double>{1, 0}));
  EXPECT_EQ(d.ableNames, std::vector<std::string>{"E_c"});
  EXPECT_EQ(d.clearFlags, std::vector<std::string>{"E_done"});
  EXPECT_EQ(d.eraseFlags, std::vector<std::string>{"E_gone"});

  // With no globals set the type is 1, which shows that the 0 above was really read.
  SubQuestDef defaults = Read("", "x.sqinit.lua", kept);
  ASSERT_TRUE(kept);
  EXPECT_EQ(defaults.type, 1);
  EXPECT_EQ(defaults.period, -1);
  EXPECT_EQ(defaults.startDay, 0);
  EXPECT_TRUE(defaults.name.empty());

  Read("g_MAPDATA = { 'map.x' }", "y.sqinit.lua", kept);
  EXPECT_FALSE(kept);  // a needed file is missing
}

TEST(SubQuest, ResetWithNoDefinitionFilesLeavesAnEmptyList) {
  g_SubQuestList.push_back(SubQuestDef{});
  ScriptFlags flags;
  flags.SetEventFlagNum("E_keep", 1);
  ResetSubquestFlags(flags);
  EXPECT_TRUE(g_SubQuestList.empty());
  EXPECT_EQ(flags.GetFlagNum("E_keep"), 1.0);
}

TEST(SubQuest, ListSortedByIdAndVariablesReset) {
  // Definition files as the indexes list them; the runner stands in for reading them.
  std::map<std::string, std::string> files = {
      {"b.sqinit.lua", "g_UniqueID = 7 g_NAME = 'seven' g_APPEARFLAG = { 'E_seen >= 1' } g_CLEARFLAG = { 'E_clear' }"},
      {"a.sqinit.lua", "g_UniqueID = 3 g_NAME = 'three' g_ERASEFLAG = { 'E_erase' }"},
      {"c.sqinit.lua", "g_UniqueID = 3 g_NAME = 'three again'"},
      {"_off.sqinit.lua", "g_UniqueID = 1 g_NAME = 'never read'"},
      {"other.lua", "g_UniqueID = 0 g_NAME = 'not a definition'"},
  };
  for (const auto& f : files) g_LooseFileIndex[f.first] = f.first;
  auto run = [&](lua_State* L, const char* name) {
    auto it = files.find(name);
    return it != files.end() && luaL_dostring(L, it->second.c_str()) == 0 ? 0 : -1;
  };
  ScriptFlags flags;
  // All start at 5, so a 0 afterwards can only come from the reset. E_ChkNew_Sub_a belongs to
  // a.sqinit.lua by its file name, and no definition names E_other.
  for (const char* n : {"E_seen", "E_clear", "E_erase", "E_ChkNew_Sub_a", "E_other"}) flags.SetEventFlagNum(n, 5);
  ResetSubquestFlags(flags, run);
  g_LooseFileIndex.clear();

  std::vector<std::string> names;
  for (const SubQuestDef& d : g_SubQuestList) names.push_back(d.name);
  // The ids 3, 7, 3 of a, b and c sort to 3, 3, 7, and the equal ones stay in file name order.
  EXPECT_EQ(names, (std::vector<std::string>{"three", "three again", "seven"}));
  for (const char* n : {"E_seen", "E_clear", "E_erase", "E_ChkNew_Sub_a"}) EXPECT_EQ(flags.GetFlagNum(n), 0.0) << n;
  EXPECT_EQ(flags.GetFlagNum("E_other"), 5.0);
  g_SubQuestList.clear();
}

// A patch lying loose beside the archive that packs the same definition is one quest.
TEST(SubQuest, ADefinitionBothPackagedAndLooseIsListedOnce) {
  g_PackageIndex["q.sqinit.lua"] = PackageEntry{};
  g_LooseFileIndex["q.sqinit.lua"] = "q.sqinit.lua";
  int reads = 0;
  auto run = [&](lua_State* L, const char*) {
    ++reads;
    return luaL_dostring(L, "g_UniqueID = 4 g_NAME = 'once'");
  };
  LoadSubQuestDefinitions(run);
  // Emptied before the checks, since a failing ASSERT leaves the test at once and would skip it.
  g_PackageIndex.clear();
  g_LooseFileIndex.clear();
  EXPECT_EQ(reads, 1);
  ASSERT_EQ(g_SubQuestList.size(), 1u);
  EXPECT_EQ(g_SubQuestList[0].name, "once");
  g_SubQuestList.clear();
}

TEST(SubQuest, ScriptFunctionRebuildsTheList) {
  g_SubQuestList.push_back(SubQuestDef{});
  lua_State* L = NewScriptLuaState();
  RegisterSubQuestScriptFunctions(L);
  ASSERT_EQ(luaL_dostring(L, "g_r = ScResetSubquestFlag()"), 0);
  lua_getglobal(L, "g_r");
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  lua_close(L);
  EXPECT_TRUE(g_SubQuestList.empty());  // no definition files in this game folder
}
