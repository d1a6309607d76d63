// Command tags: the lines of an event script that begin with "@[", name a command and give
// its attributes as key="value". This file cuts such a line into CommandTokens and splits
// one attribute into key and value, replacing a value that names a script variable.
//
// Text is code-page-932 bytes. The cutting walks the line character by character, so the
// second byte of a two-byte character (which may equal '@', '[', ']', '{' or '}') is never
// taken for one of the tag's own marks and a Japanese value never breaks the line.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

// Element 0 is the command name; every further element is one attribute token, normally
// key=value, quotes removed and the protected space of a quoted value restored.
using CommandTokens = std::vector<std::string>;

// What the attribute reader needs of the script variables. The engine passes its variable
// stores; a missing variable reads as 0 or the empty text.
class VariableReader {
 public:
  virtual ~VariableReader() = default;
  // The variable's number (its text read as a decimal number when it holds a text).
  virtual double GetFlagNum(const std::string& name) const = 0;
  // The variable's text (a number formatted with "%f" when it holds a number).
  virtual std::string GetFlagStr(const std::string& name) const = 0;
};

// A reader with no variables at all: every name reads 0 or empty.
const VariableReader& NoVariables();

// The length (1 or 2) of the character at s[i]. A lead byte pairs only with a byte that can
// follow it, so a stray lead byte in front of a quote, a space or the line's end stands
// alone and never swallows the mark after it.
inline size_t Cp932CharLength(std::string_view s, size_t i) {
  return i + 1 < s.size() && sys::IsLeadByte(static_cast<unsigned char>(s[i])) &&
                 sys::IsTrailByte(static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

// The first occurrence of pattern in text at or after `from` that begins on a character
// boundary (never on the second byte of a two-byte character); npos when none.
size_t FindCp932(std::string_view text, std::string_view pattern, size_t from = 0);

// Normalises one tag line and cuts it into tokens (out is replaced):
//  - every "@[" is removed and every "]" becomes a space, so a value cannot hold "]";
//  - spaces between the first "{" and the first "}" after it are removed;
//  - in each quoted value (double quotes first, then single quotes) the first space is
//    protected; further spaces cut the value;
//  - runs of spaces become one, spaces on either side of "=" go, double quotes go (single
//    quotes stay in the value);
//  - the text is cut at every space; each piece that ends at a space is a token, the piece
//    after the last space is dropped (the space that replaced the closing "]" ends the last
//    attribute).
// A line with no space left gives no token.
void SplitCommandLine(std::string_view line, CommandTokens& out);
CommandTokens SplitCommandLine(std::string_view line);

// Splits one token at the first occurrence of separator: the text before it is the key,
// the text after it the value; without the separator the whole token is the key and the
// value is empty. A value that begins with "&" or "$" becomes the text of the variable
// named by the rest ("&" and "$" alike, so a number variable gives its "%f" text).
// The replacement is made on this one value after the line has been cut, so whatever a
// variable holds (quotes, "]", spaces, key=value) it stays inside this value and never
// adds or changes another attribute.
std::pair<std::string, std::string> SplitAttribute(std::string_view token, std::string_view separator,
                                                   const VariableReader& vars);

// One attribute of a command, split at "=" with its variable replaced.
struct Attribute {
  std::string key;
  std::string value;
};

// The attributes of tokens 1 .. n-1, in the order written (the handlers take the last
// value of a key given twice by reading them in this order).
std::vector<Attribute> ReadAttributes(const CommandTokens& tokens, const VariableReader& vars);

// A value that names a variable to write into: the value as the reader gave it, with one
// leading "&" or "$" dropped when it still begins with one.
std::string VariableNameValue(std::string_view value);
