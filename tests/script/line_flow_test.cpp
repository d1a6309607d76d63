/*
 * Checks the rules by which an event script moves from line to line: labels, conditions, nested If
 * and Loop blocks, jumps, calls and read marks. Most tests call one helper with a table of cases.
 * MiniRunner joins FindIfSkipStop, IfStack and LoopStack into a working loop: it finds the next
 * line to handle, lets that line change the stacks, then steps on by one. Because of that step,
 * helpers that move the position give the line before the one to run next.
 */
#include "script/line_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

TEST(LineFlow, FindLabel) {
  const Lines lines = {"x=1", "*start ", "*a", "@[Wait]", "*a", "*start", "*"};
  struct Case { const char* name; int want; };
  const Case cases[] = {
      {"a", 2}, {"*a", 2},             // the first of two equal label lines
      {"start", 5},                    // "*start " (trailing space) is not the label
      {"st", -1}, {"missing", -1},
      {"", 6},                         // the bare "*" line
      {"x=1", -1},                     // only label lines carry the "*"
  };
  // Label lines are compared whole, so "st" does not match "*start", and the name may be given
  // with or without its star.
  for (const auto& c : cases) EXPECT_EQ(FindLabel(lines, c.name), c.want) << c.name;
}

TEST(LineFlow, FindEnclosingLabel) {
  const Lines lines = {"x", "*one", "y", "", "*two", "z"};
  struct Case { int line; const char* label; int at; };
  const Case cases[] = {
      {0, "", 0}, {1, "", 0}, {2, "*one", 1}, {4, "*one", 1}, {5, "*two", 4}, {6, "*two", 4}, {99, "*two", 4},
  };
  for (const auto& c : cases) {
    auto [label, at] = FindEnclosingLabel(lines, c.line);
    EXPECT_EQ(label, c.label) << c.line;
    EXPECT_EQ(at, c.at) << c.line;
  }
}

TEST(LineFlow, CompareNumCond) {
  struct Case { double l, r; const char* op; bool want; };
  const Case cases[] = {
      {1.0005, 1.0, "==", true},  {1.0005, 1.0, ">=", true}, {1.0, 1.0005, ">=", false},
      {1.002, 1.0, "==", false},  {1.002, 1.0, "!=", true},  {1.0005, 1.0, "!=", false},
      {1.0005, 1.0, ">", true},   {1.0, 1.0005, "<", true},  {2, 2, "<=", true}, {2, 2, "<", false},
      {1, 1, "=", false},         {1, 1, "", false},         {1, 1, "=>", false},
  };
  // The tolerance belongs to "==" and "!=": a difference of 0.0005 counts as equal and 0.002 does
  // not. The ordering operators compare exactly, so 1.0 >= 1.0005 fails although the two count as
  // equal. An unknown operator gives false.
  for (const auto& c : cases) EXPECT_EQ(CompareNumCond(c.l, c.r, c.op), c.want) << c.l << c.op << c.r;
}

TEST(LineFlow, CompareStrCond) {
  struct Case { const char* l; const char* r; const char* op; bool want; };
  const Case cases[] = {
      {"abc", "abc", "==", true}, {"abc", "abd", "!=", true}, {"ab", "abc", "<", true},
      {"abc", "ab", ">", true},   {"b", "abc", ">", true},    {"a", "a", ">=", true}, {"a", "a", "<=", true},
      {"\x82\xA0", "z", ">", true},  // bytes order as unsigned: a double-byte character sorts after ASCII
      {"A", "a", "==", false},    {"a", "a", "=", false},
  };
  // The first differing byte decides before length does, so "b" is greater than "abc"; a text that
  // is the start of another is the smaller one.
  for (const auto& c : cases) EXPECT_EQ(CompareStrCond(c.l, c.r, c.op), c.want) << c.l << c.op << c.r;
}

TEST(LineFlow, TextMarkerAndEndRequest) {
  // The marker stands for the opening of the call only; the closing quote and bracket come from
  // the line itself.
  EXPECT_EQ(ExpandTextMarker("@*!text!*@abc<n>\")", "MES", 0), "ScSetTextWindow( \"MES\", 0, \"abc<n>\")");
  EXPECT_EQ(ExpandTextMarker("@*!text!*@a\") @*!text!*@b\")", "SEL", 12),
            "ScSetTextWindow( \"SEL\", 12, \"a\") ScSetTextWindow( \"SEL\", 12, \"b\")");
  EXPECT_EQ(ExpandTextMarker("x = 1", "MES", 0), "x = 1");
  // A quote in the window name is escaped, since it would otherwise end the Lua string early.
  EXPECT_EQ(ExpandTextMarker("@*!text!*@a\")", "M\"S", 1), "ScSetTextWindow( \"M\\\"S\", 1, \"a\")");
  EXPECT_TRUE(IsEndRequestLine("ScEnd()"));
  EXPECT_TRUE(IsEndRequestLine("@[Stop]"));
  EXPECT_FALSE(IsEndRequestLine("ScEnd() "));
  EXPECT_FALSE(IsEndRequestLine("@[Stop] "));
}

namespace {

// A small runner over If/ElseIf/Else/Endif and Loop/EndLoop lines, as the engine runs
// them: conditions are written "@[If 1]" (holds) or "@[If 0]"; every other line is
// recorded when it runs.
struct MiniRunner {
  Lines lines;
  IfStack ifs;
  LoopStack loops;
  // Counted because a skipped ElseIf or nested If must not evaluate its condition, which the
  // recorded lines alone would not show.
  int conditionsEvaluated = 0;
  std::vector<std::string> ran;

  void Run() {
    int current = 0;
    int n = static_cast<int>(lines.size());
    while (current < n) {
      // Skipping comes before a line is handled, so lines in a branch not taken are neither acted
      // on nor recorded. The skip can run past the last line, hence the second check against n.
      current = FindIfSkipStop(lines, current, ifs);
      if (current >= n) break;
      const std::string& l = lines[current];
      auto cond = [&] {
        ++conditionsEvaluated;
        return l.find(" 1]") != std::string::npos;
      };
      if (l.rfind("@[If", 0) == 0) ifs.If(cond);
      else if (l.rfind("@[ElseIf", 0) == 0) ifs.ElseIf(cond);
      else if (l == "@[Else]") ifs.Else();
      else if (l == "@[Endif]") ifs.Endif();
      else if (l.rfind("@[Loop ", 0) == 0) loops.Push(std::stoi(l.substr(7)), current);
      else if (l == "@[EndLoop]") loops.End(current);
      else ran.push_back(l);
      // Applies after EndLoop too: End sets current to the Loop line, and this step moves on to
      // the first line of the body, so the Loop line does not push again.
      ++current;
    }
  }
};

}  // namespace

TEST(LineFlow, IfBranchesAndSkips) {
  struct Case { const char* what; Lines lines; std::vector<std::string> ran; int evaluated; };
  const Case cases[] = {
      {"taken If skips its Else with nested blocks",
       {"@[If 1]", "a", "@[Else]", "b", "@[If 1]", "c", "@[If 1]", "d", "@[Endif]", "@[Endif]", "e", "@[Endif]", "f"},
       {"a", "f"}, 1},
      {"failed If: nested If not evaluated, Else runs",
       {"@[If 0]", "a", "@[If 1]", "b", "@[Else]", "c", "@[Endif]", "d", "@[Else]", "e", "@[Endif]", "f"},
       {"e", "f"}, 1},
      {"ElseIf chain takes the first that holds",
       {"@[If 0]", "a", "@[ElseIf 0]", "b", "@[ElseIf 1]", "c", "@[ElseIf 1]", "d", "@[Else]", "e", "@[Endif]", "f"},
       {"c", "f"}, 3},
      {"taken If ends at its ElseIf without evaluating it",
       {"@[If 1]", "a", "@[ElseIf 1]", "b", "@[Endif]", "c"}, {"a", "c"}, 1},
      {"nested taken inside taken",
       {"@[If 1]", "@[If 0]", "a", "@[Else]", "b", "@[Endif]", "c", "@[Endif]"}, {"b", "c"}, 2},
      {"missing Endif: the skip runs to the end", {"@[If 0]", "a", "b"}, {}, 1},
  };
  for (const auto& c : cases) {
    MiniRunner r;
    r.lines = c.lines;
    r.Run();
    EXPECT_EQ(r.ran, c.ran) << c.what;
    EXPECT_EQ(r.conditionsEvaluated, c.evaluated) << c.what;
    // Without its Endif the block stays open, so the check for an empty stack does not apply to
    // this case.
    if (c.what != std::string("missing Endif: the skip runs to the end")) {
      EXPECT_EQ(r.ifs.depth, -1) << c.what;
    }
  }
}

TEST(LineFlow, IfBeyondSevenLevelsReusesTheLast) {
  IfStack ifs;
  // Depth is the index of the innermost block, -1 when none is open. Seven levels fill 0 to 6, so
  // the eighth and ninth If leave it at 6.
  for (int i = 0; i < 9; ++i) ifs.If([] { return true; });
  EXPECT_EQ(ifs.depth, 6);
  ifs.Endif();
  EXPECT_EQ(ifs.depth, 5);
  ifs.Clear();
  EXPECT_EQ(ifs.depth, -1);
  EXPECT_EQ(ifs.levels[0].open, 0);
  // Else and ElseIf on an empty stack do nothing.
  ifs.Else();
  ifs.ElseIf([] { return true; });
  ifs.Endif();
  EXPECT_EQ(ifs.depth, -1);
}

TEST(LineFlow, LoopsRunTheirBody) {
  struct Case { int count; int times; };
  // The body comes before the EndLoop line that decides about another pass, so counts of 0 and -2
  // still run it once.
  const Case cases[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
  for (const auto& c : cases) {
    MiniRunner r;
    r.lines = {"@[Loop " + std::to_string(c.count) + "]", "body", "@[EndLoop]", "after"};
    r.Run();
    std::vector<std::string> want(c.times, "body");
    want.push_back("after");
    EXPECT_EQ(r.ran, want) << c.count;
    EXPECT_EQ(r.loops.depth, -1);
  }
  // Nested loops multiply.
  MiniRunner nested;
  nested.lines = {"@[Loop 2]", "@[Loop 3]", "x", "@[EndLoop]", "@[EndLoop]"};
  nested.Run();
  EXPECT_EQ(nested.ran.size(), 6u);
}

TEST(LineFlow, FifthNestedLoopIsNotPushed) {
  LoopStack loops;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(loops.Push(2, 10 + i));
  EXPECT_FALSE(loops.Push(5, 20));
  int line = 30;
  EXPECT_TRUE(loops.End(line));  // acts on the fourth loop
  EXPECT_EQ(line, 13);
  EXPECT_FALSE(loops.End(line));
  EXPECT_EQ(loops.depth, 2);
  LoopStack empty;
  line = 7;
  EXPECT_FALSE(empty.End(line));
  EXPECT_EQ(line, 7);
}

TEST(LineFlow, ReadMarksRememberTheFarthestOffset) {
  ReadMarks marks;
  // Offsets 0 to 5 leave the mark at 5. An offset counts as read only below the mark, so 4 is read
  // and 5 is not.
  for (int offset = 0; offset <= 5; ++offset) marks.Update("a.evt", "*start", offset);
  marks.Update("a.evt", "*start", 2);  // a later, shorter pass does not lower the mark
  struct Case { const char* file; const char* label; int offset; bool read; };
  const Case cases[] = {
      {"a.evt", "*start", 0, true}, {"a.evt", "*start", 4, true}, {"a.evt", "*start", 5, false},
      {"a.evt", "*start", 6, false}, {"a.evt", "*other", 0, false}, {"b.evt", "*start", 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(marks.IsAlreadyRead(c.file, c.label, c.offset), c.read) << c.file << c.label << c.offset;
}

TEST(LineFlow, CompareJumpTargets) {
  const Lines lines = {"x", "*yes", "a", "*no", "b"};
  EXPECT_EQ(CompareJumpNumTarget(lines, 1, 2, ">", "yes", "*no"), 2);  // runs "*no" next
  EXPECT_EQ(CompareJumpNumTarget(lines, 2, 1, ">", "yes", "no"), 0);
  EXPECT_EQ(CompareJumpNumTarget(lines, 1, 1.0005, "==", "*yes", "*no"), 0);
  // An unknown operator, or a chosen label that is not in the lines, gives no target at all, which
  // is not the same as taking the false branch.
  EXPECT_EQ(CompareJumpNumTarget(lines, 1, 2, "=>", "yes", "no"), std::nullopt);
  EXPECT_EQ(CompareJumpNumTarget(lines, 1, 2, "<", "missing", "no"), std::nullopt);
  EXPECT_EQ(CompareJumpStrTarget(lines, "b", "a", ">", "yes", "no"), 0);
  EXPECT_EQ(CompareJumpStrTarget(lines, "a", "a", "!=", "yes", "no"), 2);
  EXPECT_EQ(CompareJumpStrTarget(lines, "a", "a", "", "yes", "no"), std::nullopt);
}

TEST(LineFlow, ClassifyLine) {
  struct Case { const char* line; LineKind kind; };
  const Case cases[] = {
      {"", LineKind::kEmpty},           {"ScEnd()", LineKind::kEndRequest}, {"@[Stop]", LineKind::kEndRequest},
      {"ScEnd() ", LineKind::kLua},     {"*start", LineKind::kLabel},       {"!skip", LineKind::kIgnored},
      {"@[Wait time=\"1\"]", LineKind::kCommand}, {"@x", LineKind::kLua},   {"x = 1", LineKind::kLua},
      {"ScSetTextWindow( \"MES\", 0, \"a\")", LineKind::kLua},
  };
  // End requests are matched whole, so "ScEnd() " with its space goes to Lua, and an "@" without a
  // bracket after it is no command.
  for (const auto& c : cases) EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
}

TEST(LineFlow, CallStackAndWhatSavesCarry) {
  CallStack stack;
  std::string file;
  int line = -5;
  EXPECT_FALSE(stack.Pop(file, line));  // a return with nothing to return to changes nothing
  EXPECT_EQ(line, -5);
  stack.Push("a.evt", 10);
  stack.Push("b.evt", 20);
  EXPECT_EQ(stack.callDepth, 2);
  std::vector<std::string> files;
  std::vector<int> lines;
  stack.SaveView(files, lines);
  EXPECT_EQ(files, (std::vector<std::string>{"a.evt", "b.evt"}));
  EXPECT_EQ(lines, (std::vector<int>{10, 20}));
  ASSERT_TRUE(stack.Pop(file, line));
  EXPECT_EQ(file, "b.evt");
  EXPECT_EQ(line, 20);
  EXPECT_EQ(stack.callDepth, 1);

  // Empty and 100-entry stacks are carried as empty; a restore takes 1 to 99 pairs only.
  CallStack deep;
  // The vectors still hold the two entries saved above, so this also shows that SaveView clears
  // them.
  deep.SaveView(files, lines);
  EXPECT_TRUE(files.empty());
  for (int i = 0; i < 100; ++i) deep.Push("f.evt", i);
  deep.SaveView(files, lines);
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(lines.empty());

  CallStack restored;
  restored.Restore({"x.evt", "y.evt", "z.evt"}, {1, 2, 3});
  EXPECT_EQ(restored.callDepth, 3);
  // A refused restore also drops what the stack held: the three entries from before are gone.
  restored.Restore({"x.evt", "y.evt"}, {1});  // unpaired, as a damaged save might hold
  EXPECT_EQ(restored.callDepth, 0);
  restored.Restore(std::vector<std::string>(100, "f.evt"), std::vector<int>(100, 0));
  EXPECT_EQ(restored.callDepth, 0);
}
