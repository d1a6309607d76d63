/*
 * Checks the flag store directly, without Lua: conversion between numbers and texts, the choice of
 * family from the name prefix, the rewriting of array indexes, and the setters that write only
 * when a flag is absent. A name holds either a number or a text, and reads convert to the kind
 * asked for. The scripts' setter and the general reads rewrite the index in a name, so differently
 * written indexes reach the same entry. Each test builds its own ScriptFlags, so no state passes
 * between tests.
 */
#include "script/flag_store.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FlagText, NumbersReadAsSixDecimalTexts) {
  struct Case { double value; const char* want; };
  const Case cases[] = {
      {5, "5.000000"}, {2.5, "2.500000"}, {-0.25, "-0.250000"}, {0, "0.000000"},
      {1234567.1234567, "1234567.123457"}, {1e-7, "0.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FlagNumToText(c.value), c.want) << c.value;
  // Huge values keep all their digits instead of being cut at some buffer.
  std::string big = FlagNumToText(1e300);
  // 1e300 has 301 digits before the point; the point and six decimals add 7.
  EXPECT_EQ(big.size(), 301u + 7u);
  EXPECT_EQ(big.substr(big.size() - 7), ".000000");
}

TEST(FlagText, TextsReadAsTheirLeadingDecimalNumber) {
  struct Case { const char* text; double want; };
  const Case cases[] = {
      {"7x", 7}, {"  -3.5abc", -3.5}, {"+2", 2}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"2e", 2},
      {"abc", 0}, {"", 0}, {"-", 0}, {".", 0}, {"0x10", 0}, {"inf", 0}, {"nan", 0},
      {"\x82\x50", 0},  // a full-width digit is not a number
  };
  // Parsing stops at the first byte that no longer fits a decimal number: "2e" keeps 2 because its
  // exponent has no digits, and "0x10" gives the 0 before the x.
  for (const auto& c : cases) EXPECT_EQ(FlagTextToNum(c.text), c.want) << c.text;
}

TEST(FlagStore, OneEntryPerNameAndConversionsOnRead) {
  ScriptFlags f;
  f.SetScriptFlag("T_a", 5.0);
  EXPECT_EQ(f.GetFlagStr("T_a"), "5.000000");
  f.SetScriptFlag("T_a", std::string("7x"));
  EXPECT_EQ(f.GetFlagNum("T_a"), 7.0);
  EXPECT_FALSE(f.TempFlags().HasNum("T_a"));  // the text replaced the number
  EXPECT_TRUE(f.TempFlags().HasStr("T_a"));
  f.SetTempFlagNum("T_a", 1.0);
  EXPECT_FALSE(f.TempFlags().HasStr("T_a"));
  // A missing flag reads as 0 or empty and is not created by the read.
  EXPECT_EQ(f.GetFlagNum("E_missing"), 0.0);
  EXPECT_EQ(f.GetFlagStr("E_missing"), "");
  EXPECT_FALSE(f.IsFlagExist("E_missing"));
}

TEST(FlagStore, PrefixChoosesTheFamily) {
  struct Case { const char* name; ScriptFlags::Family family; bool strictSetterWrites; };
  const Case cases[] = {
      {"E_Day", ScriptFlags::kEvent, true},  {"S_Volume", ScriptFlags::kSystem, true},
      {"T_x", ScriptFlags::kTemp, true},     {"plain", ScriptFlags::kTemp, false},
      {"e_lower", ScriptFlags::kTemp, false}, {"X_other", ScriptFlags::kTemp, false},
      {"E", ScriptFlags::kTemp, false},      {"ES_", ScriptFlags::kTemp, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptFlags::FamilyOf(c.name), c.family);
    ScriptFlags f;
    f.SetScriptFlag(c.name, 2.0);  // the scripts' setter takes any name
    EXPECT_EQ(f.Store(c.family).GetNum(c.name), 2.0);
    for (auto other : {ScriptFlags::kTemp, ScriptFlags::kEvent, ScriptFlags::kSystem})
      if (other != c.family) {
        // Looks into the other two families as well, since finding the value in the right one does
        // not show that nothing was written elsewhere.
        EXPECT_FALSE(f.Store(other).HasNum(c.name));
      }
    // SetFlagNum and SetFlagStr drop a name without a known prefix: "plain" stays absent here,
    // although SetScriptFlag above stored it as temporary. The text goes to a second name so that
    // it cannot replace the number.
    ScriptFlags g;
    g.SetFlagNum(c.name, 3.0);
    g.SetFlagStr(std::string(c.name) + "s", "t");
    EXPECT_EQ(g.IsFlagExist(c.name), c.strictSetterWrites);
    EXPECT_EQ(g.IsFlagExist(std::string(c.name) + "s"), c.strictSetterWrites);
  }
}

TEST(FlagStore, ScriptSetterFollowsAmpersandAndDollar) {
  ScriptFlags f;
  f.SetScriptFlag("T_src", 2.5);
  // "&" stores the source's value as a number, 2.5, and "$" stores it as a text, "2.500000", so
  // the same source leaves entries of different kinds.
  f.SetScriptFlag("E_num", std::string("&T_src"));
  EXPECT_TRUE(f.EventFlags().HasNum("E_num"));
  EXPECT_EQ(f.GetFlagNum("E_num"), 2.5);
  f.SetScriptFlag("E_txt", std::string("$T_src"));
  EXPECT_TRUE(f.EventFlags().HasStr("E_txt"));
  EXPECT_EQ(f.GetFlagStr("E_txt"), "2.500000");
  f.SetScriptFlag("E_plain", std::string("hello"));
  EXPECT_EQ(f.GetEventFlagStr("E_plain"), "hello");
}

TEST(FlagStore, NormalizeFlagName) {
  ScriptFlags f;
  // These values cover the index conversion: 2.9 and -0.5 lose their fraction and give 2 and 0,
  // 1e30 is held at 2147483647, and the text "4 apples" is read as its leading 4.
  f.SetTempFlagNum("T_i", 2.9);
  f.SetTempFlagNum("T_n", -0.5);
  f.SetTempFlagNum("T_big", 1e30);
  f.SetTempFlagStr("T_s", "4 apples");
  struct Case { const char* name; const char* want; };
  const Case cases[] = {
      {"A[03]", "A[3]"},          {"A[3]", "A[3]"},         {"A[&T_i]", "A[2]"},
      {"A[&T_n]", "A[0]"},        {"A[&T_s]", "A[4]"},      {"A[&T_none]", "A[0]"},
      {"A[ 2]", "A[0]"},          {"A[-2]", "A[0]"},        {"A[x]", "A[0]"},
      {"A[12abc]", "A[12]"},      {"A[123456789]", "A[123456789]"},
      {"A[1234567890]", "A[1234567890]"},  // ten bytes inside: not an index
      {"A[]", "A[]"},             {"A[3", "A[3"},           {"A3]", "A3]"},
      {"A]3[", "A]3["},           {"A[1][02]", "A[1][02]"}, {"A[01]x[02]", "A[1]x[02]"},
      {"E_S_Ally_Feel[05]", "E_S_Ally_Feel[5]"},
      {"A[&T_big]", "A[2147483647]"},
  };
  // The name is rewritten in place, hence the copy. One call changes the first bracket pair only,
  // so "A[01]x[02]" becomes "A[1]x[02]".
  for (const auto& c : cases) {
    std::string name = c.name;
    f.NormalizeFlagName(name);
    EXPECT_EQ(name, c.want) << c.name;
  }
}

TEST(FlagStore, ArrayNamesMeetThroughNormalizing) {
  ScriptFlags f;
  f.SetTempFlagNum("T_i", 3);
  f.SetScriptFlag("Items[03]", 9.0);
  EXPECT_EQ(f.GetFlagNum("Items[3]"), 9.0);
  EXPECT_EQ(f.GetFlagNum("Items[&T_i]"), 9.0);
  EXPECT_EQ(f.GetArrayFlagNum("Items", 3), 9.0);
  // The existence test takes the name as written.
  EXPECT_TRUE(f.IsFlagExist("Items[3]"));
  EXPECT_FALSE(f.IsFlagExist("Items[03]"));
}

TEST(FlagStore, CreateArrayFlag) {
  ScriptFlags f;
  f.SetEventFlagStr("E_A[1]", "keep");
  f.CreateArrayFlagNum("E_A", 3, false, 7.0);
  EXPECT_EQ(f.GetFlagNum("E_A[0]"), 7.0);
  EXPECT_EQ(f.GetFlagStr("E_A[1]"), "keep");  // an existing element of either kind stays
  EXPECT_EQ(f.GetFlagNum("E_A[2]"), 7.0);
  EXPECT_FALSE(f.IsFlagExist("E_A[3]"));
  f.CreateArrayFlagNum("E_A", 3, true, 0.0);
  // With overwriting on, the text in E_A[1] gives way to a number, so the element does not keep
  // both kinds.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.EventFlags().HasNum("E_A[" + std::to_string(i) + "]")) << i;
  EXPECT_FALSE(f.EventFlags().HasStr("E_A[1]"));

  f.CreateArrayFlagStr("S_B", 2, false, "x");
  EXPECT_EQ(f.GetSystemFlagStr("S_B[1]"), "x");
  // A count of 0 or below creates nothing, even with overwriting on.
  f.CreateArrayFlagStr("T_C", 0, true, "x");
  f.CreateArrayFlagNum("T_C", -5, true, 1.0);
  EXPECT_TRUE(f.TempFlags().nums.empty());
  EXPECT_TRUE(f.TempFlags().strs.empty());
}

TEST(FlagStore, NotExistSettersLookAtTheirOwnKindOnly) {
  ScriptFlags f;
  f.SetEventFlagNum("E_n", 1.0);
  f.SetEventFlagNumNotExist("E_n", 2.0);
  EXPECT_EQ(f.GetFlagNum("E_n"), 1.0);
  f.SetEventFlagStr("E_t", "text");
  f.SetEventFlagNumNotExist("E_t", 4.0);  // only a text entry: written, text removed
  EXPECT_EQ(f.GetFlagNum("E_t"), 4.0);
  EXPECT_FALSE(f.EventFlags().HasStr("E_t"));
  f.SetSystemFlagStrNotExist("S_s", "a");
  f.SetSystemFlagStrNotExist("S_s", "b");
  EXPECT_EQ(f.GetFlagStr("S_s"), "a");
  // The same rule the other way round: a number alone does not stop the text setter, which
  // replaces it.
  f.SetSystemFlagNum("S_m", 1.0);
  f.SetSystemFlagStrNotExist("S_m", "c");
  EXPECT_EQ(f.GetFlagStr("S_m"), "c");
  EXPECT_FALSE(f.SystemFlags().HasNum("S_m"));
}
