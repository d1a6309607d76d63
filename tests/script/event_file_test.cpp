/*
 * Checks how event script text becomes a list of lines and whether those lines still carry their
 * text unharmed when Lua runs them. Translate() shows the translator's raw output, while
 * RunAndCapture() goes further, expanding the text marker and executing each line with a
 * replacement text function that records what it receives. The remaining tests cover which file
 * names are accepted, what loading does to the caller's list, and long input.
 */
#include "script/event_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/line_flow.h"
#include "core/lua_state.h"

namespace {

using Lines = std::vector<std::string>;

// Code-page-932 characters used below. The second byte of the first three is "\".
#define SO "\x83\x5C"   // katakana so
#define HYO "\x95\x5C"  // "table"
#define DASH "\x81\x5C" // horizontal bar
// The characters are separate literals because a hex escape swallows every hex digit after it:
// written in one literal, "\xA0" followed by the letter b would be read as a single longer number.
// Adjacent literals are joined only after their escapes have been read.
#define A "\x82\xA0"    // hiragana a
#define I "\x82\xA2"    // hiragana i
// Opens a translated paragraph. The translator writes only the end of the call, the closing quote
// and parenthesis; ExpandTextMarker later puts the beginning in place of the marker.
#define MARK "@*!text!*@"

Lines Translate(const std::string& text) {
  Lines lines;
  TranslateEventScript(text, lines);
  return lines;
}

}  // namespace

// Joined lines leave empty strings behind so that later lines keep their index: in the long string
// over three lines, "x=1" is still entry 3. Lines that start with a slash are the exception; they
// vanish and later ones move up.
TEST(EventFile, TranslatesLinesAndKeepsTheirIndices) {
  // The input is a std::string because one case holds a zero byte, and its length 7 has to be
  // given explicitly to get past it.
  struct Case { const char* what; std::string in; Lines want; };
  // In joined text a line adds "<n>", except text on the line that opens [[ and text on the line
  // that closes it. In the last case SO ends in a backslash byte, so another is added after it;
  // Lua reads the pair as one backslash and the character is whole again.
  const Case cases[] = {
      {"plain lines, CRLF", "a=1\r\n@[Wait time=\"5\"]\r\n*start\r\n", {"a=1", "@[Wait time=\"5\"]", "*start"}},
      {"last piece without a line feed is not a line", "a=1\nb=2", {"a=1"}},
      {"empty file", "", {}},
      {"empty lines stay", "\n\na\n", {"", "", "a"}},
      {"slash line dropped, later lines move up", "a\n//remark\nb\n", {"a", "b"}},
      {"indented slash line stays", "  /x\n", {"/x"}},
      {"tabs become spaces, indentation goes", "\t \tx\t=\t1\n", {"x = 1"}},
      {"remark after ; leaves the trailing space", "@[Wait time=\"1\"] ; remark\n", {"@[Wait time=\"1\"] "}},
      {"label with remark keeps the space", "*start ;x\n", {"*start "}},
      {"-- cuts, then ;", "x = 1 -- note ; more\ny = \"a;b\"\n", {"x = 1 ", "y = \"a"}},
      {"function header", "function lbl_start()\n\tScEnd()\nend\n", {"*lbl_start", "ScEnd()", "end"}},
      {"function header with arguments", "function lbl_two(a, b)\n", {"*lbl_two"}},
      {"anonymous function", "f = function() end\n", {"*) end"}},
      {"function without parenthesis", "function name\n", {"*name"}},
      {"function ending the line", "x = function\n", {"*"}},
      {"long string over three lines",
       "ScFoo([[\n" A "\n" I "]])\nx=1\n",
       {"ScFoo(\"" A "<n>" I "\")", "", "", "x=1"}},
      {"long string: text after [[ and tabs in joined lines",
       "ScFoo([[" A "\n\t  " I " -- cut\n]])\n",
       {"ScFoo(\"" A "  " I " <n>\")", "", ""}},
      {"long string joins slash lines", "f([[\n/x\n]])\n", {"f(\"/x<n>\")", "", ""}},
      {"long string closed on its own line", "f([[ab]], [[c]])\nx=1\n", {"f(\"ab\", \"c\")", "x=1"}},
      {"file ends inside a long string", "f([[\n" A "\n", {"f(\"" A "<n>", ""}},
      {"paragraph followed by a command",
       A "\n" I "\n@[WaitClick]\n",
       {MARK A "<n>" I "<n>\")", "", "@[WaitClick]"}},
      {"tab before the text continues the paragraph", A "\n\t" I "\nx\n", {MARK A "<n>" I "<n>\")", "", "x"}},
      {"empty, space, < and half-width lines close it",
       A "\n\n" I "\n " A "\n" I "\n<tag>\nh\n",
       {MARK A "<n>\")", "", MARK I "<n>\")", MARK A "<n>" I "<n>\")", "", MARK "<tag><n>\")", "h"}},
      {"a slash line closes it and is dropped", A "\n/x\nb\n", {MARK A "<n>\")", "b"}},
      {"paragraph at the end of the file is closed", "x\n" A "\n" I "\n", {"x", MARK A "<n>" I "<n>\")", ""}},
      {"paragraph remark cut", A " ;note\n", {MARK A " <n>\")"}},
      {"text ends at a zero byte", std::string("a\nb\n\0c\n", 7), {"a", "b"}},
      {"quote and backslash bytes escaped in text",
       SO "\"" HYO "\\\n",
       {MARK SO "\\" "\\\"" HYO "\\" "\\\\" "<n>\")"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate(c.in), c.want) << c.what;
}

namespace {

// A global, because a plain Lua C function is handed nothing but the state and has no other place
// here to leave its result.
std::string g_shown;

// The text is the third argument, after the window type and page. It is taken with its length and
// copied, since Lua may free its own string after the call.
int CaptureText(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 3, &n);
  g_shown.assign(s, n);
  return 0;
}

// Translates one file, expands the text marker as the runner does, runs every line in a
// script state and gives the texts the text function received, in order.
std::vector<std::string> RunAndCapture(const std::string& file) {
  std::vector<std::string> shown;
  lua_State* L = NewScriptLuaState();
  lua_register(L, "ScSetTextWindow", CaptureText);
  for (const std::string& line : Translate(file)) {
    // Empty entries are the slots left by joined lines; they hold no code and add nothing to the
    // result.
    if (line.empty()) continue;
    std::string code = ExpandTextMarker(line, "MES", 0);
    // Without this, a line that does not call the text function would report the text of the line
    // before it.
    g_shown.clear();
    bool ok = LoadLuaText(L, code.data(), code.size(), "=line") == 0 && lua_pcall(L, 0, 0, 0) == 0;
    // The message after << is evaluated only when the check fails, which is also the only time an
    // error text is on the stack. The pop must therefore come after it.
    EXPECT_TRUE(ok) << code << ": " << lua_tostring(L, -1);
    if (!ok) lua_pop(L, 1);
    shown.push_back(g_shown);
  }
  lua_close(L);
  return shown;
}

}  // namespace

TEST(EventFile, DoubleByteTextReachesTheTextFunctionUnchanged) {
  // Characters whose second byte is "\" and texts holding quotes (voice tags, quoted
  // speech) would break or garble a plain string literal.
  struct Case { const char* what; std::string file; std::vector<std::string> want; };
  // In the third case the file holds a backslash followed by n, and the two must arrive as two
  // characters, not as a line feed. The first two cases would lose a byte or the closing quote if
  // trail bytes were left unescaped.
  const Case cases[] = {
      {"paragraph with trail-byte backslashes",
       SO HYO DASH "\x94\x5C\x8F\x5C\x97\x5C\n" A "\n",
       {SO HYO DASH "\x94\x5C\x8F\x5C\x97\x5C<n>" A "<n>"}},
      {"a character ending the line (its \\ would escape the quote)", SO "\n", {SO "<n>"}},
      {"quotes and an ASCII backslash", "<voice buf=\"1\" file=\"v.ogg\">" A "\\n\"\n",
       {"<voice buf=\"1\" file=\"v.ogg\">" A "\\n\"<n>"}},
      {"long string with the same bytes", "ScSetTextWindow(\"MES\", 0, [[" SO "\"\n" HYO "\\]])\n",
       {SO "\"" HYO "\\"}},
      {"one-line long string", "ScSetTextWindow(\"MES\", 0, [[" DASH "\"]])\n", {DASH "\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(RunAndCapture(c.file), c.want) << c.what;
}

TEST(EventFile, GameFolderNames) {
  struct Case { const char* name; bool ok; };
  // Both slashes count as separators, and ".." is refused only as a whole path part, so "a..b.evt"
  // passes while "a\\..\\x.evt" does not.
  const Case cases[] = {
      {"0first.evt", true}, {"event/sce_01_02.evt", true}, {"event\\a.evt", true}, {"a..b.evt", true},
      {"", false}, {"/etc/passwd", false}, {"\\x.evt", false}, {"C:\\x.evt", false},
      {"../x.evt", false}, {"a/../../x.evt", false}, {"a\\..\\x.evt", false}, {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGameFolderName(c.name), c.ok) << c.name;
}

TEST(EventFile, LoadsFromTheGameFolderOnly) {
  namespace fs = std::filesystem;
  // Loose files are found relative to the game folder, which is the working directory.
  fs::path dir = fs::current_path() / "script_test_files";
  fs::create_directories(dir);
  {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // load. Binary mode keeps the line feeds as written.
    std::ofstream(dir / "t.evt", std::ios::binary) << "*start\n" A "\nScEnd()\n";
  }
  // The old entry shows that a successful load replaces the list; after a failed one the list must
  // be empty, so stale lines cannot be run.
  Lines lines = {"old"};
  EXPECT_TRUE(LoadEventScript("script_test_files/t.evt", lines));
  EXPECT_EQ(lines, (Lines{"*start", MARK A "<n>\")", "ScEnd()"}));

  EXPECT_FALSE(LoadEventScript("script_test_files/missing.evt", lines));
  EXPECT_TRUE(lines.empty());
  // Even an existing file is refused under a name that climbs out or is absolute.
  lines = {"old"};
  EXPECT_FALSE(LoadEventScript("script_test_files/../script_test_files/t.evt", lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(LoadEventScript((dir / "t.evt").string(), lines));
  fs::remove_all(dir);
}

TEST(EventFile, LargeFilesAreReadWhole) {
  // Nothing of a long script is cut off: its last line is still there.
  std::string file;
  // Counts the lines written. The loop stops at 307200 bytes with n = 31831, so the last line must
  // be "x = 31830".
  int n = 0;
  while (file.size() < 300 * 1024) file += "x = " + std::to_string(n++) + "\n";
  Lines lines = Translate(file);
  ASSERT_EQ(static_cast<int>(lines.size()), n);
  EXPECT_EQ(lines.back(), "x = " + std::to_string(n - 1));
}
