// ToFullWidth: the conversion itself is tested with the font layer; here, what the shared
// buffer does with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text_helpers.h"

namespace {

TEST(FullWidthBuffer, EachCallStartsFromAClearedBufferAndEndsInAZero) {
  const char* r = ToFullWidth("Ab 1");
  EXPECT_EQ(r, g_FullWidthBuffer);
  EXPECT_STREQ(r, "\x82\x60\x82\x82\x81\x40\x82\x50");  // Ａｂ　１
  // A shorter result leaves nothing of the longer one behind it.
  ToFullWidth("x");
  EXPECT_STREQ(g_FullWidthBuffer, "\x82\x98");
  for (size_t i = 3; i < sizeof g_FullWidthBuffer; ++i) ASSERT_EQ(g_FullWidthBuffer[i], 0) << i;
  EXPECT_STREQ(ToFullWidth(nullptr), "");
  EXPECT_STREQ(ToFullWidth(""), "");
}

TEST(FullWidthBuffer, ALongTextIsCutToWholeCharactersInsideTheBuffer) {
  struct Case {
    std::string text;
    size_t bytes;  // of the result
  };
  // Every ASCII letter doubles; 511 of them fill 1022 bytes and the next would not fit.
  const Case cases[] = {
      {std::string(511, 'a'), 1022},
      {std::string(600, 'a'), 1022},
      {std::string(1023, 'a'), 1022},
      {"b\x82", 2},                                 // a lone lead byte is dropped, never halved
      {std::string(510, 'a') + "\x82\xa0", 1022},  // あ would end at 1022: it fits
      {std::string(511, 'a') + "\x82\xa0", 1022},  // and here it does not
  };
  for (const Case& c : cases) {
    ToFullWidth(c.text.c_str());
    EXPECT_EQ(std::strlen(g_FullWidthBuffer), c.bytes) << c.text.size();
    EXPECT_EQ(g_FullWidthBuffer[sizeof g_FullWidthBuffer - 1], 0);
  }
}

}  // namespace
