#include "platform/font/full_width.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

std::string Utf8(const std::string& cp932) {
  auto u = sys::Cp932ToUtf8(cp932);
  return u ? *u : "<not code page 932>";
}

std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

TEST(FullWidth, MapsHalfWidthTextToFullWidth) {
  struct Case { const char* in; const char* wantUtf8; };
  const Case cases[] = {
      {"ABC xyz", "ＡＢＣ　ｘｙｚ"},
      {"0-9!?#$%&()*+,./:;<=>@[]^_`{|}", "０－９！？＃＄％＆（）＊＋，．／：；＜＝＞＠［］＾＿｀｛｜｝"},
      {"~", "～"},
      {"\"'", "＂＇"},
      // 0x5C is the yen sign on Japanese systems and has no one full-width form.
      {"\\", "\\"},
      // Half-width katakana, with voiced and semi-voiced marks joined to their kana.
      {"\xB6\xDE\xB7\xDE\xB8\xDE", "ガギグ"},       // ｶﾞｷﾞｸﾞ
      {"\xCA\xDF\xCB\xDF\xCE\xDF", "パピポ"},       // ﾊﾟﾋﾟﾎﾟ
      {"\xCA\xDE\xCE\xDE", "バボ"},                 // ﾊﾞﾎﾞ
      {"\xB3\xDE", "ヴ"},                           // ｳﾞ
      {"\xC1\xDE\xC2\xDE\xC3\xDE\xC4\xDE", "ヂヅデド"},  // ﾁﾞﾂﾞﾃﾞﾄﾞ, around the small tsu
      {"\xAF\xC3\xDE", "ッデ"},                     // ｯﾃﾞ: the small tsu takes no mark
      {"\xB1\xDE", "ア゛"},                         // ｱﾞ: no composed form, the mark stays
      {"\xCF\xDF", "マ゜"},                         // ﾏﾟ
      {"\xB6\xDF", "カ゜"},                         // ｶﾟ: only ﾊ to ﾎ take the semi-voiced mark
      {"\xDE\xDF", "゛゜"},                         // marks alone
      {"\xA1\xA2\xA3\xA4\xA5\xB0\xA6\xDD", "。「」、・ーヲン"},
      {"\xDC\xB1\xA7\xAC", "ワアァャ"},
      // Two-byte characters, control bytes and undefined single bytes pass unchanged.
      {"\x8A\xBF" "a", "漢ａ"},
      {"\x82\xA0\n\t\r", "あ\n\t\r"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(font::ToFullWidthCp932(c.in)), c.wantUtf8) << Hex(c.in);
}

TEST(FullWidth, UsesTheCodePage932PairsOfTheMicrosoftTable) {
  // The symbols whose pairs differ between code-page-932 tables.
  struct Case { const char* in; const char* want; };
  const Case cases[] = {
      {"~", "\x81\x60"},  {"-", "\x81\x7C"},  {"\"", "\xFA\x57"}, {"'", "\xFA\x56"},
      {" ", "\x81\x40"},  {"0", "\x82\x4F"},  {"\\", "\x5C"},     {"\xB3\xDE", "\x83\x94"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(font::ToFullWidthCp932(c.in)), Hex(c.want)) << Hex(c.in);
}

TEST(FullWidth, HandlesBrokenCharactersWithoutReadingPastTheEnd) {
  struct Case { std::string in; std::string want; };
  const Case cases[] = {
      {"a\x81", "\x82\x81"},                  // a lone lead byte at the end is dropped
      {std::string("\x81\x0A", 2), "\n"},     // a lead byte without a second byte keeps the line feed
      {std::string("\xE0", 1), ""},
      {std::string("\x80\xA0\xFD\xFE\xFF", 5), std::string("\x80\xA0\xFD\xFE\xFF", 5)},
  };
  for (const auto& c : cases) {
    // Copy into a buffer of exactly the text's size so that a read past it is caught.
    std::vector<char> exact(c.in.begin(), c.in.end());
    EXPECT_EQ(Hex(font::ToFullWidthCp932(std::string_view(exact.data(), exact.size()))), Hex(c.want)) << Hex(c.in);
  }
}

TEST(FullWidth, NeverCutsACharacterAtTheLimit) {
  struct Case { const char* in; size_t limit; const char* wantUtf8; };
  const Case cases[] = {
      {"AB", 3, "Ａ"}, {"AB", 4, "ＡＢ"}, {"AB", 0, ""}, {"\nA", 2, "\n"}, {"\xB6\xDE" "A", 2, "ガ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(font::ToFullWidthCp932(c.in, c.limit)), c.wantUtf8) << c.in << " limit " << c.limit;
}

TEST(FullWidth, StepsOverCharacters) {
  struct Case { std::string text; size_t pos; uint32_t code; size_t length; bool broken; };
  const Case cases[] = {
      {"\x82\xA0", 0, 0x82A0, 2, false}, {"a\x82\xA0", 1, 0x82A0, 2, false}, {"a", 0, 'a', 1, false},
      {"\xB1", 0, 0xB1, 1, false},       {"\x82", 0, 0x82, 1, true},         {"\x82\x0A", 0, 0x82, 1, true},
      {"\xFC\xFC", 0, 0xFCFC, 2, false}, {"a", 1, 0, 0, false},              {"a", 7, 0, 0, false},
  };
  for (const auto& c : cases) {
    const font::Cp932Char got = font::Cp932CharAt(c.text, c.pos);
    EXPECT_EQ(got.code, c.code) << Hex(c.text) << "@" << c.pos;
    EXPECT_EQ(got.length, c.length) << Hex(c.text) << "@" << c.pos;
    EXPECT_EQ(got.broken, c.broken) << Hex(c.text) << "@" << c.pos;
  }
  // The edges of the lead-byte ranges; half-width katakana (0xA1..0xDF) are single bytes.
  const std::pair<uint8_t, bool> leads[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                                            {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}};
  for (const auto& [b, lead] : leads) EXPECT_EQ(sys::IsLeadByte(b), lead) << int(b);
}

}  // namespace
