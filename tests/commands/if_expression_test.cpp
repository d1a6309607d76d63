#include "commands/if_expression.h"

#include <gtest/gtest.h>

#include "commands/flag_reader.h"
#include "script/flag_store.h"

namespace {

class IfExpression : public ::testing::Test {
 protected:
  void SetUp() override {
    flags.SetTempFlagNum("T_A", 3.0004);
    flags.SetTempFlagNum("T_B", 3.002);
    flags.SetTempFlagNum("T_Three", 3);
    flags.SetTempFlagStr("T_Name", "abc");
    flags.SetTempFlagStr("T_Seven", "7");
    flags.SetTempFlagStr("T_J", "\x83\x7D");  // a character whose second byte is "}"
    flags.SetTempFlagStr("T_Ref", "&T_Three");
    flags.SetEventFlagNum("E_Day", 12);
  }
  ScriptFlags flags;
  ScriptFlagsReader vars{flags};
};

TEST_F(IfExpression, ComparisonsOfNumbersAndTexts) {
  struct Case {
    const char* exp;
    bool holds;
  };
  const Case cases[] = {
      // Numbers: equality allows 0.001, the orderings are exact.
      {"{&T_A}==3", true},
      {"{&T_B}==3", false},
      {"{&T_B}!=3", true},
      {"{&T_A}!=3", false},
      {"{&T_A}>=3", true},
      {"{&T_A}>3", true},
      {"{&T_A}<=3", false},
      {"3<{&T_A}", true},
      {"{&E_Day}>=12", true},
      {"{&T_Missing}==0", true},
      {"-1<0", true},
      {"+2>1", true},
      {"1.5==1.5004", true},
      // A right side with "&" or "$" is the variable's text, read again as a side.
      {"{&T_A}<&T_B", true},
      {"{&T_A}==&T_A", true},
      {"5<$T_Seven", true},
      {"{&T_Three}==$T_Ref", true},  // its text "&T_Three" is read as a side: the number 3
      // Texts compare byte by byte, unsigned; a prefix is the smaller.
      {"{$T_Name}=='abc'", true},
      {"{$T_Name}==abc", true},
      {"{$T_Name}!=abd", true},
      {"abc<abd", true},
      {"ab<abc", true},
      {"b>=a", true},
      {"a>=b", false},
      {"b>=b", true},  // ">=" is the operator, not ">" or "="
      {"\x82\xA0>z", true},
      {"{$T_Missing}==", true},
      {"{$T_J}==\x83\x7D", true},  // the "}" inside the character is kept
      // A text against a number: the text is read as a number.
      {"{$T_Name}>=5", false},
      {"{$T_Seven}>=5", true},
      {"{$T_Name}==0", true},
      {"'12'==12", true},
  };
  for (const auto& c : cases) {
    std::optional<bool> r = EvaluateIfExpression(c.exp, vars);
    ASSERT_TRUE(r.has_value()) << c.exp;
    EXPECT_EQ(*r, c.holds) << c.exp;
  }
}

TEST_F(IfExpression, HowEachSideIsRecognised) {
  struct Case {
    const char* side;
    bool isText;
    double number;
    const char* text;
  };
  const Case cases[] = {
      {"&T_A", false, 3.0004, ""},   {"$T_A", true, 0, "3.000400"}, {"'a'b'", true, 0, "ab"},
      {"12.5x", false, 12.5, ""},    {"-3", false, -3, ""},         {"+0.5", false, 0.5, ""},
      {"-x", true, 0, "-x"},         {".5", true, 0, ".5"},         {"T_A", true, 0, "T_A"},
      {"", true, 0, ""},             {"\x82\x50", true, 0, "\x82\x50"},
  };
  for (const auto& c : cases) {
    IfOperand o = ClassifyIfOperand(c.side, vars);
    EXPECT_EQ(o.isText, c.isText) << c.side;
    if (c.isText)
      EXPECT_EQ(o.text, c.text) << c.side;
    else
      EXPECT_DOUBLE_EQ(o.number, c.number) << c.side;
  }
}

TEST_F(IfExpression, OperatorChoiceAndNoValue) {
  struct Case {
    const char* exp;
    const char* op;
  };
  const Case cases[] = {
      {"a>=b", ">="}, {"a<=b", "<="}, {"a==b", "=="}, {"a!=b", "!="}, {"a>b", ">"}, {"a<b", "<"},
      {"a<b==c", "=="},  // the first operator of the list that occurs anywhere
      {"a=b", ""},       {"ab", ""},   {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindIfOperator(c.exp), c.op) << c.exp;
  EXPECT_FALSE(EvaluateIfExpression("a=b", vars).has_value());
  EXPECT_FALSE(EvaluateIfExpression("", vars).has_value());

  auto c = ParseIfExpression("a<b==c", vars);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->left.text, "a<b");
  EXPECT_EQ(c->right.text, "c");
  EXPECT_TRUE(c->BothTexts());
}

TEST_F(IfExpression, FromTheCommandTokens) {
  flags.SetTempFlagStr("T_Exp", "{&T_A}==3");
  struct Case {
    const char* line;
    std::optional<bool> want;
  };
  const Case cases[] = {
      {"@[If exp=\"{&T_A}==3\"]", true},
      {"@[If exp=\"{&T_A}==3\" exp=\"nothing\"]", true},  // the last with an operator
      {"@[If exp=\"1==2\" exp=\"1==1\"]", true},
      {"@[If exp=\"1==1\" exp=\"1==2\"]", false},
      {"@[If exp=\"{ &T_A }==3\"]", true},  // spaces in braces vanish
      // Outside the braces the quoted value keeps its first space, and the name read is
      // then "T_A " (a variable never written): 0 == 3.
      {"@[If exp=\"{&T_A} == 3\"]", false},
      {"@[If exp=&T_Exp]", true},             // a whole value from a variable
      {"@[If]", std::nullopt},
      {"@[If exp=\"nothing\"]", std::nullopt},
      {"@[If Exp=\"1==1\"]", std::nullopt},  // keys are exact
      {"@[If exp=&T_A==3]", std::nullopt},   // without braces the whole value is read as a variable
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateIfTokens(SplitCommandLine(c.line), vars), c.want) << c.line;

  auto cmp = ParseIfTokens(SplitCommandLine("@[CompareJump exp=\"{$T_Name}=='abc'\" label_true=\"*a\"]"), vars);
  ASSERT_TRUE(cmp);
  EXPECT_TRUE(cmp->BothTexts());
  EXPECT_TRUE(cmp->Holds());
  cmp = ParseIfTokens(SplitCommandLine("@[CompareJump exp=\"{$T_Seven}>6.5\"]"), vars);
  ASSERT_TRUE(cmp);
  EXPECT_FALSE(cmp->BothTexts());
  EXPECT_DOUBLE_EQ(cmp->LeftNumber(), 7.0);
  EXPECT_DOUBLE_EQ(cmp->RightNumber(), 6.5);
}

}  // namespace
