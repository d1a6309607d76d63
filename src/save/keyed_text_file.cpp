/*
 * Turns save text into scrambled bytes on disk and back into lines. KeyedTextBuilder collects the
 * text that WriteKeyedTextFile scrambles and stores. Reading descrambles first and splits second,
 * because the CR LF pairs can only be found in plain bytes; both directions need the same
 * sys::SaveKey. Reading does not unescape: a list or map entry has to be split at its raw
 * separators before its pieces go through UnescapeStoredText.
 */
#include "save/keyed_text_file.h"

#include <cstring>

#include "core/text_helpers.h"
#include "platform/file_replace.h"
#include "platform/settings.h"

namespace {

// Code page 932 lead bytes: a byte in these ranges starts a two-byte character.
bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The bytes of the whole character that starts at i (1 or 2; 1 for a lead byte at the end).
size_t CharLength(std::string_view s, size_t i) {
  return IsLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

bool NeedsEscape(uint8_t b, bool first) {
  switch (b) {
    case '%': case '\r': case '\n': case '\t': case '=': case ';': return true;
    // These three can also be the second byte of a two-byte character, but the first byte of a
    // text never is one, so testing them only there is unambiguous.
    case '@': case '{': case '}': return first;
    default: return false;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Tabs(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, '\t'); }

// A line's content cut to the line limit at a whole character.
size_t CutAtCharacter(std::string_view s, size_t limit) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = CharLength(s, i);
    // A two-byte character that would straddle the limit is left out whole: with limit 5 and three
    // characters of 2 bytes the cut is at 4.
    if (i + n > limit) break;
    i += n;
  }
  return i;
}

}  // namespace

void ScrambleSaveBytes(uint8_t* bytes, size_t size, uint32_t key) {
  // With size 10 the words at 0 and 4 change and bytes 8 and 9 stay. Building each word from
  // single bytes gives the same file whatever the host's byte order.
  for (size_t i = 0; i + 4 <= size; i += 4) {
    uint32_t w = static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                 static_cast<uint32_t>(bytes[i + 2]) << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
    w ^= key;
    bytes[i] = static_cast<uint8_t>(w);
    bytes[i + 1] = static_cast<uint8_t>(w >> 8);
    bytes[i + 2] = static_cast<uint8_t>(w >> 16);
    bytes[i + 3] = static_cast<uint8_t>(w >> 24);
  }
}

bool WriteKeyedTextFile(const std::string& path, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  ScrambleSaveBytes(bytes.data(), bytes.size(), sys::SaveKey());
  return sys::ReplaceFile(path, bytes.data(), bytes.size());
}

void SplitKeyedLines(const uint8_t* bytes, size_t size, std::vector<std::string>& lines) {
  lines.clear();
  const std::string_view all(reinterpret_cast<const char*>(bytes), size);
  size_t pos = 0;
  while (pos < all.size()) {
    const size_t end = all.find("\r\n", pos);
    if (end == std::string_view::npos) break;
    std::string_view line = all.substr(pos, end - pos);
    // The cut comes before the TABs are removed, so leading TABs count towards the limit, just as
    // the builder counts them.
    std::string kept(line.substr(0, CutAtCharacter(line, kKeyedLineMax)));
    ReplaceAll("\t", kept, "");
    lines.push_back(std::move(kept));
    pos = end + 2;
  }
}

bool ReadKeyedTextFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::vector<uint8_t> bytes;
  if (!sys::ReadWholeFile(path, bytes)) return false;
  ScrambleSaveBytes(bytes.data(), bytes.size(), sys::SaveKey());
  SplitKeyedLines(bytes.data(), bytes.size(), lines);
  return true;
}

std::string EscapeStoredText(std::string_view text, size_t room) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (NeedsEscape(b, i == 0)) {
      // An escape takes three bytes and goes in whole or not at all; a part of one would be read
      // back as plain text.
      if (out.size() + 3 > room) break;
      static const char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
      ++i;
      continue;
    }
    const size_t n = CharLength(text, i);
    if (out.size() + n > room) break;
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string UnescapeStoredText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A decoded byte is not looked at again: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) << 4 | HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void KeyedTextBuilder::Open(std::string_view key, int count) {
  text_ += '@';
  text_.append(key.substr(0, CutAtCharacter(key, kKeyedLineMax - 1)));
  text_ += "\r\n" + std::to_string(count) + "\r\n{\r\n";
}

void KeyedTextBuilder::Value(std::string_view value, int tabs) {
  const size_t lead = tabs > 0 ? static_cast<size_t>(tabs) : 0;
  text_ += Tabs(tabs);
  text_.append(value.substr(0, CutAtCharacter(value, kKeyedLineMax - lead)));
  text_ += "\r\n";
}

void KeyedTextBuilder::Entry(std::string_view name, std::string_view value, int tabs) {
  const size_t lead = tabs > 0 ? static_cast<size_t>(tabs) : 0;
  // The name is kept whole where it can be: a cut name would be another variable.
  std::string line = EscapeStoredText(name, kKeyedLineMax - lead - 1);
  line += '=';
  // The value gets what the TABs, name and "=" leave: with one TAB and an escaped name of 10 bytes
  // that is 2047 - 1 - 11 = 2035 bytes.
  line += EscapeStoredText(value, kKeyedLineMax - lead - line.size());
  text_ += Tabs(tabs) + line + "\r\n";
}

void KeyedTextBuilder::Close(int tabs) { text_ += Tabs(tabs) + "}\r\n"; }
