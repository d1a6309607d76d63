#include "commands/command_tokens.h"

#include <cstdint>

namespace {

class EmptyVariables : public VariableReader {
 public:
  double GetFlagNum(const std::string&) const override { return 0.0; }
  std::string GetFlagStr(const std::string&) const override { return std::string(); }
};

// The line is worked on as characters: a one-byte character is its byte, a two-byte
// character is lead << 8 | trail, so no search can ever match half of one. A protected
// space (the one space a quoted value keeps) is a unit of its own that no byte or
// two-byte character can equal (0xFF is never a lead byte), so a script that writes any
// text of its own never turns into a space by accident.
using Unit = uint16_t;
constexpr Unit kProtectedSpace = 0xFF20;
constexpr Unit kSpace = ' ';

std::vector<Unit> ToUnits(std::string_view s) {
  std::vector<Unit> u;
  u.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (Cp932CharLength(s, i) == 2) {
      u.push_back(static_cast<Unit>(b << 8 | static_cast<unsigned char>(s[i + 1])));
      ++i;
    } else {
      u.push_back(b);
    }
  }
  return u;
}

void AppendUnit(std::string& out, Unit u) {
  if (u == kProtectedSpace) {
    out.push_back(' ');
  } else if (u > 0xFF) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  } else {
    out.push_back(static_cast<char>(u));
  }
}

size_t FindUnit(const std::vector<Unit>& u, Unit c, size_t from) {
  for (size_t i = from; i < u.size(); ++i)
    if (u[i] == c) return i;
  return std::string::npos;
}

void ProtectQuotedSpaces(std::vector<Unit>& u, Unit quote) {
  size_t open = FindUnit(u, quote, 0);
  while (open != std::string::npos) {
    size_t close = FindUnit(u, quote, open + 1);
    if (close == std::string::npos) return;
    size_t space = FindUnit(u, kSpace, open + 1);
    if (space < close) u[space] = kProtectedSpace;
    open = FindUnit(u, quote, close + 1);
  }
}

}  // namespace

const VariableReader& NoVariables() {
  static const EmptyVariables none;
  return none;
}

size_t FindCp932(std::string_view text, std::string_view pattern, size_t from) {
  if (pattern.empty()) return from <= text.size() ? from : std::string::npos;
  size_t i = 0;
  while (i < text.size()) {
    if (i >= from && text.compare(i, pattern.size(), pattern) == 0) return i;
    i += Cp932CharLength(text, i);
  }
  return std::string::npos;
}

void SplitCommandLine(std::string_view line, CommandTokens& out) {
  out.clear();
  std::vector<Unit> src = ToUnits(line);

  // "@[" removed, "]" made a space. One left-to-right pass: what a removal joins is not
  // looked at again, as with a search that resumes where the match was.
  std::vector<Unit> u;
  u.reserve(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '@' && i + 1 < src.size() && src[i + 1] == '[') {
      ++i;
      continue;
    }
    u.push_back(src[i] == ']' ? kSpace : src[i]);
  }

  // Braces: a list such as {1, 2, 3} reaches the handler as {1,2,3}.
  size_t open = FindUnit(u, '{', 0);
  if (open != std::string::npos) {
    size_t close = FindUnit(u, '}', open + 1);
    if (close != std::string::npos) {
      size_t w = open + 1;
      for (size_t r = open + 1; r < u.size(); ++r)
        if (r >= close || u[r] != kSpace) u[w++] = u[r];
      u.resize(w);
    }
  }

  ProtectQuotedSpaces(u, '"');
  ProtectQuotedSpaces(u, '\'');

  // Runs of spaces become one and a space next to "=" goes: each space is judged by its
  // neighbours, the last of a run being the one kept. Then the double quotes go.
  std::vector<Unit> v;
  v.reserve(u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    Unit c = u[i];
    if (c == kSpace) {
      if (!v.empty() && (v.back() == kSpace || v.back() == '=')) continue;
      if (i + 1 < u.size() && (u[i + 1] == '=' || u[i + 1] == kSpace)) continue;
    }
    v.push_back(c);
  }
  std::vector<Unit> w;
  w.reserve(v.size());
  for (Unit c : v)
    if (c != '"') w.push_back(c);

  // Cut at every space; the piece after the last space is dropped.
  std::string token;
  for (Unit c : w) {
    if (c == kSpace) {
      out.push_back(std::move(token));
      token.clear();
    } else {
      AppendUnit(token, c);
    }
  }
}

CommandTokens SplitCommandLine(std::string_view line) {
  CommandTokens t;
  SplitCommandLine(line, t);
  return t;
}

std::pair<std::string, std::string> SplitAttribute(std::string_view token, std::string_view separator,
                                                   const VariableReader& vars) {
  size_t at = separator.empty() ? std::string::npos : FindCp932(token, separator);
  if (at == std::string::npos) return {std::string(token), std::string()};
  std::string key(token.substr(0, at));
  std::string_view value = token.substr(at + separator.size());
  if (!value.empty() && (value[0] == '&' || value[0] == '$'))
    return {std::move(key), vars.GetFlagStr(std::string(value.substr(1)))};
  return {std::move(key), std::string(value)};
}

std::vector<Attribute> ReadAttributes(const CommandTokens& tokens, const VariableReader& vars) {
  std::vector<Attribute> attrs;
  if (tokens.size() > 1) attrs.reserve(tokens.size() - 1);
  for (size_t i = 1; i < tokens.size(); ++i) {
    auto [key, value] = SplitAttribute(tokens[i], "=", vars);
    attrs.push_back({std::move(key), std::move(value)});
  }
  return attrs;
}

std::string VariableNameValue(std::string_view value) {
  if (!value.empty() && (value[0] == '&' || value[0] == '$')) value.remove_prefix(1);
  return std::string(value);
}
