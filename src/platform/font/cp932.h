// Code page 932 <-> Unicode for the font layer, on glibc's iconv "CP932" (Microsoft's
// table: 0x8160 is U+FF5E, 0x815F is U+FF3C), which is what the game's data was
// written in. "SHIFT_JIS" would map several common symbols differently.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace font::cp932 {

// The Unicode scalar of one code-page-932 character ((lead << 8) | trail, or a single
// byte); nothing when the code is not a character of the code page.
std::optional<char32_t> CodeToUnicode(uint32_t code);

// The code-page-932 code of a Unicode scalar; nothing when the code page lacks it.
std::optional<uint32_t> UnicodeToCode(char32_t u);

// A whole code-page-932 text as UTF-8; nothing when it holds a byte sequence that is
// not code page 932.
std::optional<std::string> ToUtf8(std::string_view text);

}  // namespace font::cp932
