// Code-page-932 text helpers the text windows need whatever the user's locale: which
// bytes open a two-byte character, how to step over a character without running off
// the end of a text, and the half-width to full-width mapping that message text gets
// before variables are shown in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace font {


// One character of a text: its code ((lead << 8) | trail for two bytes, else the byte)
// and how many bytes it takes. A lead byte that ends the text, or that is followed by a
// byte that cannot be a second byte, is a character of its own of length 1, so a
// reader never takes the terminating zero (or a line feed) as half of a character.
struct Cp932Char {
  uint32_t code = 0;
  size_t length = 0;  // 0 only at or past the end of the text
  bool broken = false;  // a lead byte without its second byte
};
Cp932Char Cp932CharAt(std::string_view text, size_t pos);

// Converts a code-page-932 text to full-width characters: ASCII 0x21..0x7E to the
// full-width forms (U+FF01..U+FF5E), the space to the ideographic space, half-width
// katakana to full-width katakana with a following voiced or semi-voiced mark joined
// to the kana (ｶﾞ is ガ, ﾊﾟ is パ, ｳﾞ is ヴ). 0x5C stays as it is: Japanese systems
// show it as the yen sign and give it no single full-width form. Two-byte characters,
// control bytes and undefined single bytes pass unchanged; a lead byte without its
// second byte is dropped. The result holds whole characters only and at most
// maxBytes bytes, so a caller with a fixed buffer never cuts a character in half.
std::string ToFullWidthCp932(std::string_view text, size_t maxBytes = std::string::npos);

}  // namespace font
