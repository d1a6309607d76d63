// The parts of the line runner that need no scene: label search, conditions, the If and
// loop stacks, the skipping of untaken branches, the text call prefix and the read marks.
// The engine object owns the state records and drives them line by line.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Labels --------------------------------------------------------------------------------

// The first line, from index 0 on, that equals the label as a whole line; a name without
// its leading "*" gets one. -1 when there is none.
int FindLabel(const std::vector<std::string>& lines, std::string_view name);

// The nearest label line before `line` (searching line - 1 down to 0): its text and index,
// or an empty text and 0 when there is none.
std::pair<std::string, int> FindEnclosingLabel(const std::vector<std::string>& lines, int line);

// Conditions ----------------------------------------------------------------------------

// "==", "!=", ">", "<", ">=", "<=".
bool IsCompareOperator(std::string_view op);
// Numbers: "==" and "!=" allow 0.001 of difference, since script values pass through
// "%f" texts and sums of fractions; the orderings compare exactly. Other operators fail.
bool CompareNumCond(double left, double right, std::string_view op);
// Texts: byte for byte; orderings by the first differing byte taken as unsigned, a text
// that ends first being smaller. Other operators fail.
bool CompareStrCond(const std::string& left, const std::string& right, std::string_view op);

// The compare jumps: with one of the six operators, the label for a true comparison when
// it holds, else the one for a false comparison, looked up in the lines; the result is the
// new current line (the label's index minus 1, so that the runner's advance runs the label
// line next). Nothing when the operator is not one of the six or the label is missing.
// (Clearing the If stack afterwards is the caller's part.)
std::optional<int> CompareJumpNumTarget(const std::vector<std::string>& lines, double left, double right,
                                        std::string_view op, std::string_view labelTrue,
                                        std::string_view labelFalse);
std::optional<int> CompareJumpStrTarget(const std::vector<std::string>& lines, const std::string& left,
                                        const std::string& right, std::string_view op,
                                        std::string_view labelTrue, std::string_view labelFalse);

// Lines ---------------------------------------------------------------------------------

// "ScEnd()" or "@[Stop]" exactly: the script's end request.
bool IsEndRequestLine(std::string_view line);

// What the runner does with a line, tested in this order (a text paragraph, once its
// marker is expanded, is a Lua line):
enum class LineKind {
  kEmpty,       // nothing
  kEndRequest,  // "ScEnd()" or "@[Stop]"
  kLabel,       // first byte "*": becomes the current label
  kIgnored,     // first byte "!": a line the runner passes over
  kCommand,     // begins "@[": a command tag
  kLua,         // anything else: one Lua statement on the line thread
};
LineKind ClassifyLine(std::string_view line);

// Replaces every text marker of a translated paragraph by the call of the text function
// on the default text target: ScSetTextWindow( "MES", 0, "...
std::string ExpandTextMarker(std::string_view line, std::string_view windowType, int page);

// The If stack ----------------------------------------------------------------------------

// One level of nested If blocks.
struct IfLevel {
  uint8_t open = 0;   // an If at this level is active
  uint8_t taken = 0;  // a branch of it has been chosen
  uint8_t done = 0;   // the chosen branch has ended: the rest up to Endif is skipped
};

struct IfStack {
  static constexpr int kLevels = 7;
  int depth = -1;  // -1 when empty
  IfLevel levels[kLevels];

  void Clear();
  // Whether this level's condition is to be evaluated at all: at the outermost level, or
  // when the enclosing level has chosen the branch that holds this block.
  bool EnclosingTaken() const { return depth == 0 || (depth > 0 && levels[depth - 1].taken); }

  // The command steps. `holds` is evaluated only when the condition counts, so that the
  // conditions of skipped blocks have no effect. An If beyond the seventh level reuses
  // the seventh record.
  template <class Cond>
  void If(Cond holds) {
    depth = depth + 1 < kLevels ? depth + 1 : kLevels - 1;
    levels[depth] = IfLevel{1, 0, 0};
    if (EnclosingTaken() && holds()) levels[depth].taken = 1;
  }
  template <class Cond>
  void ElseIf(Cond holds) {
    if (depth < 0 || !EnclosingTaken()) return;
    if (levels[depth].taken)
      levels[depth].done = 1;
    else if (holds())
      levels[depth].taken = 1;
  }
  void Else();
  void Endif();
};

// Where the runner resumes when it stands inside an If level that must be skipped:
// from `from` on, the line that closes a finished branch ("@[Endif]" of this level, nested
// "@[If" ... "@[Endif]" blocks passed over), or, when no branch is chosen yet, the next
// line holding "@[If", "@[Endif]", "@[ElseIf" or "@[Else]". Returns `from` when the level
// needs no skip (empty stack, level not open, or a branch taken and still running), and
// the line count when the stop line is missing (the script then ends).
int FindIfSkipStop(const std::vector<std::string>& lines, int from, const IfStack& ifs);

// The loop stack --------------------------------------------------------------------------

struct LoopStack {
  static constexpr int kLevels = 4;
  int counts[kLevels] = {};
  int lines[kLevels] = {};
  int depth = -1;

  void Clear();
  // Records the count and the line of the Loop. False (nothing pushed) when four loops
  // are open already.
  bool Push(int count, int currentLine);
  // One EndLoop: when the innermost count is still above 0 after counting down, the
  // current line goes back to the Loop line (the runner's advance then enters the body
  // again) and the result is true; else the loop is popped. Nothing when no loop is open.
  bool End(int& currentLine);
};

// Read marks ------------------------------------------------------------------------------

// The farthest offset after each label that the player has reached, per file, so that
// skip mode can pass over text already read.
struct ReadMarks {
  std::map<std::string, std::map<std::string, int>> files;

  void Update(const std::string& file, const std::string& label, int offset);
  bool IsAlreadyRead(const std::string& file, const std::string& label, int offset) const;
};

// The call stack ----------------------------------------------------------------------------

// Calling files and return lines, always pushed and popped together.
struct CallStack {
  // Checkpoints and save files carry at most this many entries; a deeper stack is saved
  // as empty.
  static constexpr size_t kMaxSaved = 99;

  std::vector<std::string> files;
  std::vector<int> returnLines;
  int callDepth = 0;   // the number of entries
  int menuDepth = -1;  // the call depth at which the open menu call was pushed; -1 when none

  CallStack() { files.reserve(kMaxSaved); }
  void Push(const std::string& file, int returnLine);
  // The last entry, removed; false (nothing changed) when the stack is empty.
  bool Pop(std::string& file, int& returnLine);
  // What a checkpoint carries: the entries when there are 1 to 99 of them, else none.
  void SaveView(std::vector<std::string>& outFiles, std::vector<int>& outLines) const;
  // From a loaded save: taken when 1 to 99 entries come in pairs, else the stack is emptied.
  void Restore(const std::vector<std::string>& inFiles, const std::vector<int>& inLines);
};
