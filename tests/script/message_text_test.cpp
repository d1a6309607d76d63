/*
 * Checks how a message text is prepared for its window: flag values put in for references, the
 * voice tag cut out, and the text recorded in the history. The parts are tested singly first; the
 * last test runs PrepareWindowText, which joins them and treats "MES" differently from "SEL". The
 * digit mapping and the playing of a voice are passed in as functions, so the tests use a fixed
 * mapping and a list in place of the platform.
 */
#include "script/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/flag_store.h"

namespace {

// Full-width digits and point, as the platform mapping gives them; other bytes unchanged.
std::string FakeFullWidth(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      out += '\x82';
      // The second bytes run on from 0x4F for '0', so '2' becomes 0x82 0x51.
      out += static_cast<char>(0x4F + (c - '0'));
    } else if (c == '.') {
      out += "\x81\x44";
    } else {
      out += c;
    }
  }
  return out;
}

#define FW1 "\x82\x50"
#define FW2 "\x82\x51"
#define FW0 "\x82\x4F"
#define FWDOT "\x81\x44"
// Kept as a literal of its own: written directly before "Ann" in one literal, the escape \xA0
// would take in the A as another hex digit.
#define A "\x82\xA0"

}  // namespace

TEST(MessageText, EmbedVariables) {
  ScriptFlags flags;
  flags.SetTempFlagNum("T_n", 12);
  flags.SetEventFlagStr("E_name", "Ann");
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"<%dT_n>", FW1 FW2},
      {"x<%sT_n>y", "x" FW1 FW2 FWDOT FW0 FW0 FW0 FW0 FW0 FW0 "y"},
      {A "<%sE_name>" A, A "Ann" A},
      {"<%dT_missing>!", "!"},
      {"<%dT_n> and <%dT_n", FW1 FW2 " and <%dT_n"},
      {"<%dT_n <%dT_n>", ""},  // the name runs to the first ">": "T_n <%dT_n" is not set
      {"<%>", ""},
      {"no references", "no references"},
  };
  // "%d" gives the number without decimals and "%s" its six-decimal text, so 12 becomes 2 or 9
  // full-width characters. A reference to an unset flag leaves nothing behind.
  for (const auto& c : cases) EXPECT_EQ(EmbedVariables(c.in, flags, FakeFullWidth), c.want) << c.in;
  // A value that looks like a reference is not read again.
  flags.SetTempFlagStr("T_loop", "<%sT_loop>");
  EXPECT_EQ(EmbedVariables("<%sT_loop>", flags, [](const std::string& s) { return s; }), "<%sT_loop>");
}

TEST(MessageText, VoiceTagParse) {
  struct Case { const char* tag; int slot; const char* file; };
  const Case cases[] = {
      {"<voice buf='3' file='v001.ogg'>", 3, "v001.ogg"},
      {"<voice file='a.ogg' buf='12'>", 12, "a.ogg"},
      {"<voice file='a.ogg'>", -1, "a.ogg"},
      {"<voice buf='-2'>", -2, ""},
      {"<voice buf='x'>", 0, ""},
      {"<voice buf='123456'>", -1, ""},  // more than 5 characters: refused
      {"<voice buf=3>", -1, ""},
      {"<voice buf='1' file='", 1, ""},
  };
  // A missing buf gives -1, one that is not a number gives 0, and an unclosed file value is left
  // empty.
  for (const auto& c : cases) {
    VoiceTag v = VoiceTag::Parse(c.tag);
    EXPECT_EQ(v.slot, c.slot) << c.tag;
    EXPECT_EQ(v.file, c.file) << c.tag;
  }
  // The longest file name taken is 63 characters; 64 give an empty name, not a shortened one.
  std::string longName(64, 'f');
  EXPECT_EQ(VoiceTag::Parse("<voice buf='1' file='" + longName + "'>").file, "");
  EXPECT_EQ(VoiceTag::Parse("<voice buf='1' file='" + longName.substr(1) + "'>").file, longName.substr(1));
}

TEST(MessageText, CutVoiceTag) {
  struct Case { const char* in; const char* text; const char* tag; };
  const Case cases[] = {
      {"<voice buf='1' file='a.ogg'><n>" A "<n>", A "<n>", "<voice buf='1' file='a.ogg'>"},
      {"<voice buf='1'>" A "<n>", A "<n>", "<voice buf='1'>"},  // the text on the tag's line stays whole
      {A "<voice buf='1'><n>", A, "<voice buf='1'>"},
      {"<voice buf='1'", "<voice buf='1'", ""},
      {A "<n>", A "<n>", ""},
  };
  // The "<n>" directly behind the tag goes with it, so a line holding only the tag leaves no blank
  // line; a tag without its ">" is not cut.
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(CutVoiceTag(text), c.tag) << c.in;
    EXPECT_EQ(text, c.text) << c.in;
  }
}

TEST(MessageText, HistoryEntriesAndLimit) {
  MessageHistory h;
  h.AddHistory("ignored", "", true);  // recording is off
  EXPECT_TRUE(h.texts.empty());
  EXPECT_TRUE(h.pending.empty());
  h.add = true;
  h.AddHistory("one", "", false);
  h.AddHistory("two", "<voice buf='1'>", true);
  // "one" was added with false, so it waited and joined "two" in a single entry.
  ASSERT_EQ(h.texts.size(), 1u);
  EXPECT_EQ(h.texts[0], "one<n>two<n>");
  EXPECT_EQ(h.voices[0], "<voice buf='1'>");
  for (int i = 0; i < 120; ++i) h.AddHistory(std::to_string(i), "", true);
  EXPECT_EQ(h.texts.size(), MessageHistory::kMaxEntries);
  EXPECT_EQ(h.voices.size(), MessageHistory::kMaxEntries);
  // 121 entries were made in all; dropping the oldest 21, the joined one and "0" to "19", leaves
  // 100 with "20" in front.
  EXPECT_EQ(h.texts.front(), "20<n>");
  EXPECT_EQ(h.texts.back(), "119<n>");
}

TEST(MessageText, PrepareWindowText) {
  ScriptFlags flags;
  flags.SetTempFlagNum("T_n", 2);
  MessageHistory history;
  history.add = true;
  std::vector<std::string> played;
  auto play = [&](const std::string& tag) { played.push_back(tag); };
  const std::string voiced = "<voice buf='3' file='v.ogg'><n>" A "<%dT_n><n>";

  // Other windows keep the tag, play nothing and record nothing.
  EXPECT_EQ(PrepareWindowText("SEL", 0, voiced, flags, FakeFullWidth, history, play),
            "<voice buf='3' file='v.ogg'><n>" A "\x82\x51<n>");
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(history.texts.empty());

  // The 1 keeps the entry open, so "first" reaches the history together with the next text, whose
  // 0 closes it.
  EXPECT_EQ(PrepareWindowText("MES", 1, "first", flags, FakeFullWidth, history, play), "first");
  EXPECT_EQ(PrepareWindowText("MES", 0, voiced, flags, FakeFullWidth, history, play), A "\x82\x51<n>");
  EXPECT_EQ(played, std::vector<std::string>{"<voice buf='3' file='v.ogg'>"});
  ASSERT_EQ(history.texts.size(), 1u);
  EXPECT_EQ(history.texts[0], "first<n>" A "\x82\x51<n><n>");
  EXPECT_EQ(history.voices[0], "<voice buf='3' file='v.ogg'>");
}
