/*
 * Checks the conversion between UTF-8 and code page 932 in both directions, the refusal of text
 * that one side cannot express, and the test for the first byte of a two-byte character.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(Text, ConvertsBothWaysWithTheMicrosoftTable) {
  struct Case { const char* utf8; const char* cp932; };
  const Case cases[] = {
      {"abc", "abc"},
      {"表示", "\x95\x5c\x8e\xa6"},   // second byte 0x5C
      {"ｱｲ", "\xb1\xb2"},             // half-width katakana are one byte
      {"\\", "\\"},                   // a backslash, not a yen sign
      {"～", "\x81\x60"},             // full-width tilde, where SHIFT_JIS has a wave dash
      {"①", "\x87\x40"},             // NEC row 13
      {"髙", "\xfb\xfc"},             // IBM extension
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sys::Utf8ToCp932(c.utf8), std::optional<std::string>(c.cp932)) << c.utf8;
    EXPECT_EQ(sys::Cp932ToUtf8(c.cp932), std::optional<std::string>(c.utf8)) << c.utf8;
  }
}

TEST(Text, TextWithoutAFormInTheOtherEncodingIsRefused) {
  // Two kinds of refusal are mixed here: characters with no form in code page 932, such as the
  // emoji, and broken UTF-8, such as \xe8\xa1, a three-byte sequence cut after two.
  for (const char* utf8 : {"😀", "한", "a\xff", "\xe8\xa1", "a¥b", "¬"}) EXPECT_FALSE(sys::Utf8ToCp932(utf8)) << utf8;
  for (const char* cp932 : {"\x81", "a\x95", "\x85\x40", "\xa0"}) EXPECT_FALSE(sys::Cp932ToUtf8(cp932)) << cp932;
  EXPECT_EQ(sys::Cp932ToUtf8Lossy("a\x81"), "a\xEF\xBF\xBD");
  // Only \xa0 is replaced; the pair 0x95 0x5C after it still converts as one character.
  EXPECT_EQ(sys::Cp932ToUtf8Lossy("\xa0\x95\x5cx"), "\xEF\xBF\xBD表x");
}

TEST(Text, LeadBytesAreTheTwoFixedRanges) {
  struct Case { unsigned char c; bool lead; };
  const Case cases[] = {{0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                        {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}, {0xFF, false}};
  for (const auto& c : cases) EXPECT_EQ(sys::IsLeadByte(c.c), c.lead) << int(c.c);
}
