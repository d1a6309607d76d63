/*
 * Searches a script held as a vector of lines and keeps the small records that decide which line
 * runs next. Positions are plain line indexes, and a compare jump checks its operator, compares
 * the two values and then looks up the chosen label. The If stack is changed by the command steps,
 * while FindIfSkipStop merely reads it, so the line it stops at must still be run for the stack to
 * move on. The loop, read-mark and call records each keep their own state and do not depend on one
 * another.
 */
#include "script/line_flow.h"

#include <cmath>
#include <limits>

#include "script/event_file.h"

int FindLabel(const std::vector<std::string>& lines, std::string_view name) {
  std::string label;
  // "start" and "*start" both search for "*start". An empty name becomes "*" alone and so matches
  // a line holding nothing else.
  if (name.empty() || name[0] != '*') label = "*";
  label += name;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == label) return static_cast<int>(i);
  return -1;
}

std::pair<std::string, int> FindEnclosingLabel(const std::vector<std::string>& lines, int line) {
  // A line past the end is pulled back to the line count, so the search starts at the last line.
  // Index 0 is also a valid label position, so a caller tells "none" by the empty text.
  if (line > static_cast<int>(lines.size())) line = static_cast<int>(lines.size());
  for (int i = line - 1; i >= 0; --i)
    if (!lines[i].empty() && lines[i][0] == '*') return {lines[i], i};
  return {std::string(), 0};
}

bool IsCompareOperator(std::string_view op) {
  return op == "==" || op == "!=" || op == ">" || op == "<" || op == ">=" || op == "<=";
}

bool CompareNumCond(double left, double right, std::string_view op) {
  // The tolerance makes 1.0005 equal to 1.0, yet ">" compares exactly, so "==" and ">" both hold
  // for that pair.
  if (op == "==") return std::fabs(left - right) <= 0.001;
  if (op == "!=") return std::fabs(left - right) > 0.001;
  if (op == ">") return left > right;
  if (op == "<") return left < right;
  if (op == ">=") return left >= right;
  if (op == "<=") return left <= right;
  return false;
}

bool CompareStrCond(const std::string& left, const std::string& right, std::string_view op) {
  // std::string compares through char_traits<char>, which orders bytes as unsigned.
  int c = left.compare(right);
  if (op == "==") return c == 0;
  if (op == "!=") return c != 0;
  if (op == ">") return c > 0;
  if (op == "<") return c < 0;
  if (op == ">=") return c >= 0;
  if (op == "<=") return c <= 0;
  return false;
}

namespace {
std::optional<int> JumpTarget(const std::vector<std::string>& lines, bool holds, std::string_view labelTrue,
                              std::string_view labelFalse) {
  int at = FindLabel(lines, holds ? labelTrue : labelFalse);
  // A missing label needs its own empty result, because a label at index 0 gives the target -1.
  if (at < 0) return std::nullopt;
  return at - 1;
}
}  // namespace

std::optional<int> CompareJumpNumTarget(const std::vector<std::string>& lines, double left, double right,
                                        std::string_view op, std::string_view labelTrue,
                                        std::string_view labelFalse) {
  // CompareNumCond also returns false for an unknown operator, which without this check would be
  // taken as a jump to labelFalse.
  if (!IsCompareOperator(op)) return std::nullopt;
  return JumpTarget(lines, CompareNumCond(left, right, op), labelTrue, labelFalse);
}

std::optional<int> CompareJumpStrTarget(const std::vector<std::string>& lines, const std::string& left,
                                        const std::string& right, std::string_view op,
                                        std::string_view labelTrue, std::string_view labelFalse) {
  if (!IsCompareOperator(op)) return std::nullopt;
  return JumpTarget(lines, CompareStrCond(left, right, op), labelTrue, labelFalse);
}

bool IsEndRequestLine(std::string_view line) { return line == "ScEnd()" || line == "@[Stop]"; }

LineKind ClassifyLine(std::string_view line) {
  if (line.empty()) return LineKind::kEmpty;
  // This test must come before the "@[" test, or "@[Stop]" would be classed as a command.
  if (IsEndRequestLine(line)) return LineKind::kEndRequest;
  if (line[0] == '*') return LineKind::kLabel;
  if (line[0] == '!') return LineKind::kIgnored;
  if (line.size() >= 2 && line[0] == '@' && line[1] == '[') return LineKind::kCommand;
  return LineKind::kLua;
}

std::string ExpandTextMarker(std::string_view line, std::string_view windowType, int page) {
  std::string prefix = "ScSetTextWindow( \"";
  AppendLuaStringBody(prefix, windowType);  // a type name from a command never breaks the call
  prefix += "\", ";
  prefix += std::to_string(page);
  prefix += ", \"";
  std::string out;
  out.reserve(line.size() + prefix.size());
  size_t from = 0;
  for (;;) {
    // The search runs on the source line and not on the output, so marker text inside the inserted
    // prefix is not expanded again.
    size_t m = line.find(kTextMarker, from);
    if (m == std::string_view::npos) break;
    out.append(line.substr(from, m - from));
    out += prefix;
    from = m + kTextMarker.size();
  }
  out.append(line.substr(from));
  return out;
}

void IfStack::Clear() {
  depth = -1;
  for (IfLevel& l : levels) l = IfLevel{};
}

void IfStack::Else() {
  if (depth < 0) return;
  // After If(false) the level is {1, 0, 0} and Else takes its branch. After If(true) it is {1, 1,
  // 0} and Else sets done, which makes the rest up to Endif skippable. In a block whose enclosing
  // level took no branch, Else changes nothing.
  if (levels[depth].taken)
    levels[depth].done = 1;
  else if (EnclosingTaken())
    levels[depth].taken = 1;
}

void IfStack::Endif() {
  if (depth < 0) return;
  levels[depth] = IfLevel{};
  --depth;
}

namespace {
bool Has(const std::string& line, std::string_view what) { return line.find(what) != std::string::npos; }
}  // namespace

int FindIfSkipStop(const std::vector<std::string>& lines, int from, const IfStack& ifs) {
  if (ifs.depth < 0 || !ifs.levels[ifs.depth].open) return from;
  const IfLevel& level = ifs.levels[ifs.depth];
  if (level.taken && !level.done) return from;
  int n = static_cast<int>(lines.size());
  if (from < 0) from = 0;
  // The branch has ended, so just this level's own "@[Endif]" counts. For the lines "@[If",
  // "@[Endif]", "@[Endif]" the nesting goes 1, 0 and the third line is returned. "@[ElseIf" does
  // not contain "@[If" and leaves the count alone.
  if (level.taken) {
    int nested = 0;
    for (int i = from; i < n; ++i) {
      if (Has(lines[i], "@[If")) ++nested;
      if (Has(lines[i], "@[Endif]")) {
        if (nested == 0) return i;
        --nested;
      }
    }
    return n;
  }
  // No branch is chosen yet, so a nested "@[If" is a stop too: running it opens a level of its own
  // for its "@[Endif]" to close.
  for (int i = from; i < n; ++i) {
    const std::string& l = lines[i];
    if (Has(l, "@[If") || Has(l, "@[Endif]") || Has(l, "@[ElseIf") || Has(l, "@[Else]")) return i;
  }
  return n;
}

void LoopStack::Clear() {
  for (int i = 0; i < kLevels; ++i) counts[i] = lines[i] = 0;
  depth = -1;
}

bool LoopStack::Push(int count, int currentLine) {
  if (depth + 1 >= kLevels) return false;
  ++depth;
  counts[depth] = count;
  lines[depth] = currentLine;
  return true;
}

bool LoopStack::End(int& currentLine) {
  if (depth < 0) return false;
  // Stops the countdown at the smallest int, where one more step would overflow. A count of 3 goes
  // back at 2 and at 1 and pops at 0; a count of 0 or below pops at the first EndLoop.
  if (counts[depth] > std::numeric_limits<int>::min()) --counts[depth];
  if (counts[depth] > 0) {
    currentLine = lines[depth];
    return true;
  }
  --depth;
  return false;
}

void ReadMarks::Update(const std::string& file, const std::string& label, int offset) {
  auto& labels = files[file];
  auto it = labels.find(label);
  // The mark never moves back here: offsets 5, 3, 8 leave 5, 5, 8.
  if (it == labels.end())
    labels.emplace(label, offset);
  else if (it->second < offset)
    it->second = offset;
}

bool ReadMarks::IsAlreadyRead(const std::string& file, const std::string& label, int offset) const {
  auto f = files.find(file);
  if (f == files.end()) return false;
  auto l = f->second.find(label);
  // The marked offset itself does not count as read: with a mark of 8, offset 7 is read and 8 is
  // not.
  return l != f->second.end() && offset < l->second;
}

void CallStack::Push(const std::string& file, int returnLine) {
  files.push_back(file);
  returnLines.push_back(returnLine);
  // callDepth is taken from the vector's size after each change, so the two cannot drift apart
  // here.
  callDepth = static_cast<int>(files.size());
}

bool CallStack::Pop(std::string& file, int& returnLine) {
  if (files.empty() || returnLines.empty()) return false;
  file = files.back();
  returnLine = returnLines.back();
  files.pop_back();
  returnLines.pop_back();
  callDepth = static_cast<int>(files.size());
  return true;
}

void CallStack::SaveView(std::vector<std::string>& outFiles, std::vector<int>& outLines) const {
  outFiles.clear();
  outLines.clear();
  // The outputs are cleared first, so 99 entries are copied whole while 100 leave both vectors
  // empty.
  if (files.empty() || files.size() > kMaxSaved || files.size() != returnLines.size()) return;
  outFiles = files;
  outLines = returnLines;
}

void CallStack::Restore(const std::vector<std::string>& inFiles, const std::vector<int>& inLines) {
  files.clear();
  returnLines.clear();
  if (!inFiles.empty() && inFiles.size() <= kMaxSaved && inFiles.size() == inLines.size()) {
    files = inFiles;
    returnLines = inLines;
  }
  callDepth = static_cast<int>(files.size());
}
