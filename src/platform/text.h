// Text in code page 932 (the engine's byte strings: data names, message text) and UTF-8
// (file names on disk, the window system, fonts, JSON). Conversions go through glibc's
// "CP932" table, which is Microsoft's variant: it maps 0x5C to "\" and knows the NEC and
// IBM extensions, where "SHIFT_JIS" would turn 0x5C into a yen sign and refuse those rows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// First byte of a two-byte character in code page 932, independent of the locale.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// A byte that may follow a lead byte.
constexpr bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Nothing when the bytes are not valid code page 932 (or have no Unicode form).
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
// Nothing when the text is not valid UTF-8 or has a character code page 932 lacks (also
// one the table maps only one way, such as "¥" to the byte of "\").
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// For showing text that may be broken (diagnostics, dumps): bytes that do not convert
// become U+FFFD, so the result is always valid UTF-8.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// One character: its code ((lead << 8) | trail, or a single byte) to a Unicode scalar and
// back; nothing when the code page has no such character (fonts draw by Unicode).
std::optional<char32_t> Cp932CodeToUnicode(uint32_t code);
std::optional<uint32_t> UnicodeToCp932Code(char32_t u);

}  // namespace sys
