/*
 * Follows a command line from its written form to the values a command reads. SplitCommandLine
 * cuts the line into the name and raw attribute pieces. SplitAttribute and ReadAttributes then
 * divide a piece at its separator and put a variable's text where the value begins with a variable
 * mark. Because the cut comes first, that text cannot form new pieces. FindCp932 is checked on its
 * own, since a two-byte character may hold a mark as its second byte. Most tests are tables of
 * inputs with the exact result expected.
 */
#include "commands/command_tokens.h"

#include <gtest/gtest.h>

#include "commands/flag_reader.h"
#include "script/flag_store.h"

namespace {

// One line with the pieces it must give; what is printed when they differ, and an empty want means
// that the line gives no pieces at all.
struct TokenCase {
  const char* what;
  std::string line;
  CommandTokens want;
};

TEST(CommandTokens, LinesAreCutAsScriptsWriteThem) {
  // A piece counts only once something ends it: "@[Wait time=\"1\"" lacks the closing ], so time=1
  // is lost and Wait alone remains. Braces protect spaces for one pair per line: in "a={1, 2}
  // b={3, 4}" the first pair closes up to {1,2}, while the second is cut at its space into "b={3,"
  // and "4}".
  const TokenCase cases[] = {
      {"plain attribute", "@[Wait time=\"100\"]", {"Wait", "time=100"}},
      {"spaces around =", "@[Wait time = \"100\"]", {"Wait", "time=100"}},
      {"doubled spaces", "@[Wait    time=\"1\"    page=\"2\"   ]", {"Wait", "time=1", "page=2"}},
      {"no attribute", "@[WaitClick]", {"WaitClick"}},
      {"unquoted values", "@[Wait time=100 page=2]", {"Wait", "time=100", "page=2"}},
      {"one space in quotes kept",
       "@[SetFont fontname=\"MS Gothic\" size=\"20\"]",
       {"SetFont", "fontname=MS Gothic", "size=20"}},
      {"a second space cuts the value",
       "@[SetFont fontname=\"MS P Gothic\" size=\"20\"]",
       {"SetFont", "fontname=MS P", "Gothic", "size=20"}},
      {"single quotes stay in the value", "@[SetSaveName name='abc']", {"SetSaveName", "name='abc'"}},
      {"single quotes protect one space too", "@[X a='b c']", {"X", "a='b c'"}},
      {"spaces inside braces vanish", "@[X list={1, 2, 3}]", {"X", "list={1,2,3}"}},
      {"only the first brace pair", "@[X a={1, 2} b={3, 4}]", {"X", "a={1,2}", "b={3,", "4}"}},
      {"] inside a quoted value cuts it", "@[X name=\"Items[3]\" b=\"1\"]", {"X", "name=Items[3 ", "b=1"}},
      {"] inside a bare value cuts it", "@[X name=Items[3] b=1]", {"X", "name=Items[3", "b=1"}},
      {"case is kept", "@[wait TIME=\"1\"]", {"wait", "TIME=1"}},
      {"space after @[ gives an empty name", "@[ Wait]", {"", "Wait"}},
      {"no closing ] drops the last piece", "@[Wait time=\"1\"", {"Wait"}},
      {"nothing left", "@[Wait", {}},
      {"empty line", "", {}},
      {"a token without =", "@[X flag]", {"X", "flag"}},
      {"empty quotes", "@[X a=\"\" b=\"1\"]", {"X", "a=", "b=1"}},
      {"written @@@ is not a space", "@[X a=\"@@@\"]", {"X", "a=@@@"}},
      {"@[ inside is removed too", "@[X a=\"b@[c\"]", {"X", "a=bc"}},
      {"variable reference stays for the reader", "@[X a=\"&T_A\" b=$T_B]", {"X", "a=&T_A", "b=$T_B"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.what;
}

// Two-byte characters whose second byte equals one of the tag's marks: ゾ is 83 5D (']'),
// ポ is 83 7C and ボ 83 7B ('{' ), ヂ 83 61, a full-width space 81 40 ('@'), 83 7D ('}').
TEST(CommandTokens, TwoByteCharactersNeverBreakTheLine) {
  // A lead byte takes the next byte with it only if that byte can be a second byte. The ] (5D)
  // can, so in "@[X a=\x83]" it is swallowed, the line has no closing mark and a is dropped; a
  // quote (22) or a space (20) cannot, so both keep their meaning. The literal "\x83\x7D" "1" is
  // in two parts because a hex escape would otherwise take the 1 as another digit.
  const TokenCase cases[] = {
      {"second byte ]", "@[DrawName name=\"\x83\x5D\x83\x5D\"]", {"DrawName", "name=\x83\x5D\x83\x5D"}},
      {"second byte ] unquoted", "@[DrawName name=\x83\x5D b=1]", {"DrawName", "name=\x83\x5D", "b=1"}},
      {"after another two-byte character", "@[X a=\"\x82\xA0\x83\x5D\"]", {"X", "a=\x82\xA0\x83\x5D"}},
      {"two in a row", "@[X a=\"\x83\x5D\x83\x5D]\"]", {"X", "a=\x83\x5D\x83\x5D "}},
      {"second byte @ before [", "@[X a=\"\x81\x40[b\"]", {"X", "a=\x81\x40[b"}},
      {"second byte } inside braces", "@[X a={\x83\x7D 1} b=\"c d\"]", {"X", "a={\x83\x7D" "1}", "b=c d"}},
      {"second byte { before braces", "@[X a=\x83\x7B b={1, 2}]", {"X", "a=\x83\x7B", "b={1,2}"}},
      {"one-byte katakana stay single", "@[X a=\xB1]", {"X", "a=\xB1"}},
      {"a lone lead byte takes the ] as its second byte", "@[X a=\x83]", {"X"}},
      {"lead byte at the very end", "@[X a=1 \x83", {"X", "a=1"}},
      {"a stray lead byte keeps the quote after it", "@[X a=\"\x83\" b=\"c d\"]", {"X", "a=\x83", "b=c d"}},
      {"a stray lead byte keeps the space after it", "@[X a=\x83 b=1]", {"X", "a=\x83", "b=1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.want) << c.what;
}

TEST(CommandTokens, FindSkipsSecondBytes) {
  // Byte 1 is also 5D, but it belongs to the character begun by 83, so the answer is the real ] at
  // 2.
  EXPECT_EQ(FindCp932("\x83\x5D]", "]"), 2u);
  EXPECT_EQ(FindCp932("a\x83\x5D", "]"), std::string::npos);
  // The third argument is where the search starts; the result still counts from the start of the
  // text, so the = at 1 is passed over and 3 is returned.
  EXPECT_EQ(FindCp932("a=b=c", "=", 2), 3u);
  EXPECT_EQ(FindCp932("\xB1]", "]"), 1u);
}

// Members are set up in the order declared, so flags must stay above vars, which is built on it.
class AttributeReader : public ::testing::Test {
 protected:
  ScriptFlags flags;
  ScriptFlagsReader vars{flags};
};

TEST_F(AttributeReader, SplitAttributeSplitsAtTheFirstSeparatorAndReadsVariables) {
  flags.SetTempFlagNum("T_N", 7);
  flags.SetTempFlagStr("T_S", "hello");
  flags.SetEventFlagStr("E_J", "\x83\x5D\x82\xA0");
  struct Case {
    const char* token;
    const char* sep;
    const char* key;
    const char* value;
  };
  // Only the right side is looked up: "&T_A>=3" keeps "&T_A" as its key, while "3==&T_N" gives
  // "7.000000". Numbers come back as text with six decimals, and either mark reads either kind of
  // variable.
  const Case cases[] = {
      {"time=100", "=", "time", "100"},
      {"a=b=c", "=", "a", "b=c"},
      {"flag", "=", "flag", ""},
      {"=x", "=", "", "x"},
      {"a=", "=", "a", ""},
      {"v=&T_N", "=", "v", "7.000000"},
      {"v=$T_N", "=", "v", "7.000000"},
      {"v=&T_S", "=", "v", "hello"},
      {"v=$E_J", "=", "v", "\x83\x5D\x82\xA0"},
      {"v=&T_Missing", "=", "v", ""},
      {"v=&", "=", "v", ""},
      {"v=x&T_N", "=", "v", "x&T_N"},  // only a leading mark names a variable
      {"&T_A>=3", ">=", "&T_A", "3"},
      {"3==&T_N", "==", "3", "7.000000"},
  };
  for (const auto& c : cases) {
    auto [key, value] = SplitAttribute(c.token, c.sep, vars);
    EXPECT_EQ(key, c.key) << c.token;
    EXPECT_EQ(value, c.value) << c.token;
  }
}

// A variable's text is put in after the line has been cut, into the one value that names
// it: whatever the text holds, the command gets the same attributes.
TEST_F(AttributeReader, AVariableNeverAddsOrChangesOtherAttributes) {
  const char* hostile[] = {
      "x\" page=\"9",   "a] type=SEL", "p q r", "type=SEL page=3", "\"]@[ExitGame]",
      "x\" evil=\"1\"]", "{a, b}",     "&T_Other", "\x83\x5D page=5",
  };
  // Gives "&T_Other" something to resolve to, so a second lookup of an inserted text would show up
  // as "other".
  flags.SetTempFlagStr("T_Other", "other");
  for (const char* text : hostile) {
    flags.SetTempFlagStr("T_V", text);
    for (const char* line : {"@[SetWindow file=&T_V page=\"2\"]", "@[SetWindow file=\"$T_V\" page=2]"}) {
      CommandTokens tokens = SplitCommandLine(line);
      ASSERT_EQ(tokens.size(), 3u) << line;
      // Three pieces give two attributes, because the first piece is the command's name and is
      // passed over.
      std::vector<Attribute> attrs = ReadAttributes(tokens, vars);
      ASSERT_EQ(attrs.size(), 2u) << text;
      EXPECT_EQ(attrs[0].key, "file");
      EXPECT_EQ(attrs[0].value, text);  // whole, and not read again as a reference
      EXPECT_EQ(attrs[1].key, "page");
      EXPECT_EQ(attrs[1].value, "2");
    }
  }
}

TEST_F(AttributeReader, AttributesComeInTheOrderWritten) {
  flags.SetTempFlagNum("T_P", 4);
  // Both page attributes are returned, without merging, and a piece without = becomes a key with
  // an empty value.
  auto attrs = ReadAttributes(SplitCommandLine("@[X page=\"1\" flag page=&T_P]"), vars);
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0].key, "page");
  EXPECT_EQ(attrs[0].value, "1");
  EXPECT_EQ(attrs[1].key, "flag");
  EXPECT_EQ(attrs[1].value, "");
  EXPECT_EQ(attrs[2].value, "4.000000");  // a later page overrides the earlier one
}

TEST(CommandTokens, VariableNameValueDropsOneLeadingMark) {
  EXPECT_EQ(VariableNameValue("T_Result"), "T_Result");
  EXPECT_EQ(VariableNameValue("&T_Result"), "T_Result");
  EXPECT_EQ(VariableNameValue("$$T_Result"), "$T_Result");
  EXPECT_EQ(VariableNameValue(""), "");
}

TEST(CommandTokens, NoVariablesReadsNothing) {
  auto [key, value] = SplitAttribute("a=&T_X", "=", NoVariables());
  EXPECT_EQ(key, "a");
  EXPECT_EQ(value, "");
  EXPECT_EQ(NoVariables().GetFlagNum("T_X"), 0.0);
}

}  // namespace
