// The keyed text format of the save files ("sysdata.d" and the game slots): lines ending
// in CR LF; sections of a key line "@key", a count line, "{", value lines led by TAB, "}";
// the whole file scrambled word by word with the save key.
//
// Texts the player's game stores (variable texts, names, labels) are escaped where they
// could be taken for the structure: a line break would end the value line, a TAB is
// dropped by the reader, "=" splits a map entry and ";" a list, and a leading "@", "{"
// or "}" would look like a key or a bracket. Such bytes are written as "%" and two
// hexadecimal digits ("%" itself too), so every stored text comes back exactly as it was.
// "%" is never the second byte of a two-byte character, so the escapes cannot be confused
// with text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A line holds at most this many bytes before its CR LF; the writers keep to it and the
// reader cuts a longer line there.
constexpr size_t kKeyedLineMax = 2047;

// XORs every whole little-endian 32-bit word with the key; the 0 to 3 tail bytes stay as
// they are. Its own inverse.
void ScrambleSaveBytes(uint8_t* bytes, size_t size, uint32_t key);

// Scrambles the text with the save key and replaces the file safely (a temporary file in
// the same folder, flushed, renamed over the old one). False when the file could not be
// written completely; the old file is then as it was.
bool WriteKeyedTextFile(const std::string& path, const std::string& text);

// The file's lines, descrambled, each cut to kKeyedLineMax bytes (at a whole character)
// and with every TAB removed. Bytes after the last CR LF are no line. False when the file
// cannot be read; a file without any CR LF gives true and no lines.
bool ReadKeyedTextFile(const std::string& path, std::vector<std::string>& lines);
// The splitting step of ReadKeyedTextFile, on bytes already descrambled.
void SplitKeyedLines(const uint8_t* bytes, size_t size, std::vector<std::string>& lines);

// The escaped form of a stored text, at most room bytes: a text that does not fit is cut
// after its last whole character (or escape) that does.
std::string EscapeStoredText(std::string_view text, size_t room = kKeyedLineMax);
// Undoes EscapeStoredText; a "%" not followed by two hexadecimal digits stays as it is.
std::string UnescapeStoredText(std::string_view text);

// Builds a keyed text file line by line.
class KeyedTextBuilder {
 public:
  // "@key", the count and "{".
  void Open(std::string_view key, int count);
  // A value line at the given depth of TABs (1 in a section, 2 in a group); cut to fit.
  void Value(std::string_view value, int tabs = 1);
  // A value line "name=value", both escaped; a line too long loses the end of its value.
  void Entry(std::string_view name, std::string_view value, int tabs = 1);
  // "}" at depth tabs - 1 (0 closes a section).
  void Close(int tabs = 0);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
