// The keyed text format on its own: the scrambling, the line splitting with its bound,
// the escapes that let any stored text come back as written, and the safe replacement
// of a file (a failed write leaves the old file and no stray temporary file).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/settings.h"
#include "save/keyed_text_file.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(KeyedTextFile, ScramblingTouchesWholeWordsOnly) {
  const uint32_t key = 0xA1B2C3D4u;
  struct Case {
    size_t size;
    size_t scrambled;  // bytes changed: the whole words
  };
  // Tail sizes 0 to 3, a file of 3 bytes (no whole word) and one of 10 (two words, two tail bytes).
  const Case cases[] = {{8, 8}, {9, 8}, {10, 8}, {11, 8}, {3, 0}, {0, 0}, {4, 4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> plain(c.size);
    for (size_t i = 0; i < c.size; ++i) plain[i] = static_cast<uint8_t>(0x10 + i);
    std::vector<uint8_t> b = plain;
    ScrambleSaveBytes(b.data(), b.size(), key);
    for (size_t i = 0; i < c.size; ++i) {
      // Little-endian: byte i of a word is XORed with byte i % 4 of the key.
      const uint8_t expect = i < c.scrambled ? static_cast<uint8_t>(plain[i] ^ (key >> (8 * (i % 4)))) : plain[i];
      EXPECT_EQ(b[i], expect) << "size " << c.size << " byte " << i;
    }
    ScrambleSaveBytes(b.data(), b.size(), key);
    EXPECT_EQ(b, plain) << "size " << c.size << ": scrambling twice gives the bytes back";
  }
}

TEST(KeyedTextFile, LinesEndAtCrLfAndAreBounded) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string longLine(3000, 'a');
  // A two-byte character ("ア" in code page 932) across the bound is not cut in half.
  const std::string straddling = std::string(2046, 'b') + "\x83\x41" + "c";
  const Case cases[] = {
      {"no CR LF at all", "@saveID\n1\n", {}},
      {"bytes after the last CR LF", "a\r\nb\r\ntail", {"a", "b"}},
      {"TABs are dropped", "\t@x\r\n\t\tv\r\n", {"@x", "v"}},
      {"a lone CR stays in its line", "a\rb\r\n", {"a\rb"}},
      {"empty lines count", "\r\n\r\n", {"", ""}},
      {"a line over 2047 bytes keeps 2047", longLine + "\r\nnext\r\n", {std::string(2047, 'a'), "next"}},
      {"a character across the bound", straddling + "\r\n", {std::string(2046, 'b')}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    const auto b = Bytes(c.bytes);
    SplitKeyedLines(b.data(), b.size(), lines);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(KeyedTextFile, StoredTextsComeBackAsWritten) {
  const std::string texts[] = {
      "&S_Other", "$S_Other", "line one\nline two", "a;b;", "key=value", "tab\there", "cr\r\nlf",
      "100%", "%41 is not A", "@looks like a key", "{", "}closing", "", "\x83\x41\x83\x43\x83\x45",
      "\x95\x5C" "=\x82\xA0",  // a character whose second byte is "\\", then "=" and another
  };
  for (const std::string& t : texts) {
    const std::string e = EscapeStoredText(t);
    for (char c : e) EXPECT_TRUE(c != '\n' && c != '\r' && c != '\t' && c != '=' && c != ';') << t;
    if (!e.empty()) EXPECT_TRUE(e[0] != '@' && e[0] != '{' && e[0] != '}') << t;
    EXPECT_EQ(UnescapeStoredText(e), t);
  }
  // A "%" that is no escape of ours (a file written by hand) is read as it stands.
  EXPECT_EQ(UnescapeStoredText("50%"), "50%");
  EXPECT_EQ(UnescapeStoredText("%zz%4"), "%zz%4");
}

TEST(KeyedTextFile, TooLongTextsAreCutAtAWholeCharacterOrEscape) {
  // Room for 4 bytes: "ab" fits, the escape of "=" (3 bytes) does not.
  EXPECT_EQ(EscapeStoredText("ab=c", 4), "ab");
  EXPECT_EQ(EscapeStoredText("a\x83\x41" "b", 2), "a");
  // The builder keeps every line within the bound, the name first.
  KeyedTextBuilder b;
  b.Entry("S_Long", std::string(5000, 'x'));
  const std::string& t = b.Text();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t.size() - 2, kKeyedLineMax);
  EXPECT_EQ(t.substr(0, 8), "\tS_Long=");
}

class KeyedFileWrite : public ::testing::Test {
 protected:
  testsupport::TempDir dir_{"orvanta-keyed"};
};

TEST_F(KeyedFileWrite, WriteReadRoundTripWithTheSaveKey) {
  const std::string path = dir_ / "f.d";
  ASSERT_TRUE(WriteKeyedTextFile(path, "@k\r\n1\r\n{\r\n\tv\r\n}\r\nrest"));
  std::vector<uint8_t> raw;
  ASSERT_TRUE(sys::ReadWholeFile(path, raw));
  EXPECT_NE(std::string(raw.begin(), raw.end()).substr(0, 4), "@k\r\n") << "the file is scrambled";
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadKeyedTextFile(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"@k", "1", "{", "v", "}"}));
  EXPECT_FALSE(ReadKeyedTextFile(dir_ / "missing.d", lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(KeyedFileWrite, AFailedWriteIsReportedAndKeepsTheOldFile) {
  const std::string path = dir_ / "f.d";
  ASSERT_TRUE(WriteKeyedTextFile(path, "old\r\n"));
  // No such folder: nothing can be created there.
  EXPECT_FALSE(WriteKeyedTextFile(dir_ / "no-folder/f.d", "x\r\n"));

  // A disk that fills up in the middle of the write: the file size limit makes write()
  // fail part of the way, as a full disk does. In a child, so the limit stays there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(WriteKeyedTextFile(path, std::string(4096, 'n') + "\r\n") ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as a success";

  std::vector<std::string> lines;
  ASSERT_TRUE(ReadKeyedTextFile(path, lines));
  EXPECT_EQ(lines, std::vector<std::string>{"old"});
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"f.d"}) << "no temporary file is left";
}

}  // namespace
