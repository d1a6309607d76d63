// Feeds arbitrary bytes as one command tag line to the dispatcher's cutting, the attribute
// reader, the value readers, the placement functions and the If expressions, and checks
// what the handlers rely on: no token holds a double quote or a "]", splitting a token
// gives back its bytes, and a variable's text arrives whole in the one value that names it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/attributes.h"
#include "commands/command_map.h"
#include "commands/command_tokens.h"
#include "commands/if_expression.h"
#include "platform/debug_out.h"

namespace {

// Variables whose texts hold the marks a line is cut at, so a substitution that leaked
// out of its value would show.
class HostileVariables : public VariableReader {
 public:
  double GetFlagNum(const std::string& name) const override { return static_cast<double>(name.size()) - 3.5; }
  std::string GetFlagStr(const std::string& name) const override {
    if (name.empty()) return std::string();
    return "\" " + name + "] x=\"1\" {&" + name + "}==$" + name;
  }
};

// Whether every lead byte of the text has a second byte. Only then do the characters of a
// token keep the boundaries they had in the line: removing a quote after a stray lead byte
// joins that byte to whatever follows, which is the line's own garbage.
bool WellFormed(std::string_view s) {
  for (size_t i = 0; i < s.size(); i += Cp932CharLength(s, i))
    if (Cp932CharLength(s, i) == 1 && sys::IsLeadByte(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool StartsCharacterAt(const std::string& s, size_t at) {
  size_t i = 0;
  while (i < at) i += Cp932CharLength(s, i);
  return i == at;
}

void CheckNoMark(const std::string& token, char mark) {
  for (size_t p = token.find(mark); p != std::string::npos; p = token.find(mark, p + 1))
    if (StartsCharacterAt(token, p)) __builtin_trap();
}

CommandMap& Map() {
  static CommandMap map = [] {
    CommandMap m;
    m.Register("Wait", [](const CommandTokens& t) { return t.size() > 1; });
    m.Register("If", [](const CommandTokens& t) { return EvaluateIfTokens(t, NoVariables()).value_or(false); });
    return m;
  }();
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    sys::SetDebugSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::string_view line(reinterpret_cast<const char*>(data), size);
  HostileVariables vars;

  CommandTokens tokens = SplitCommandLine(line);
  size_t bytes = 0;
  const bool wellFormed = WellFormed(line);
  for (const std::string& t : tokens) {
    bytes += t.size();
    if (!wellFormed) continue;
    CheckNoMark(t, '"');
    CheckNoMark(t, ']');
  }
  if (bytes > size) __builtin_trap();

  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    for (std::string_view sep : {"=", "==", "!=", ">=", "<=", ">", "<"}) {
      auto [key, value] = SplitAttribute(t, sep, vars);
      auto [rawKey, raw] = SplitAttribute(t, sep, NoVariables());
      if (key != rawKey) __builtin_trap();
      size_t at = FindCp932(t, sep);
      if (at == std::string::npos) {
        if (key != t || !value.empty()) __builtin_trap();
        continue;
      }
      std::string_view written = std::string_view(t).substr(at + sep.size());
      bool named = !written.empty() && (written[0] == '&' || written[0] == '$');
      if (!named && (value != written || raw != written)) __builtin_trap();
      if (named && value != vars.GetFlagStr(std::string(written.substr(1)))) __builtin_trap();
    }
  }

  PositionSet set;
  std::vector<Attribute> attrs = ReadAttributes(tokens, vars);
  if (attrs.size() + (tokens.empty() ? 0 : 1) != tokens.size()) __builtin_trap();
  int pw = 0, ph = 0;
  for (const Attribute& a : attrs) {
    ReadPositionAttribute(set, a.key, a.value);
    if (a.key == "pw") pw = ReadInt(a.value);
    if (a.key == "ph") ph = ReadInt(a.value);
    (void)ReadNumber(a.value);
    (void)ReadColour(a.value);
    (void)ReadBool(a.value, BoolSpelling::kTrueOrUpper);
    std::string field;
    if (StoreField(a.value, kTypeFieldBytes, field) != (a.value.size() < kTypeFieldBytes)) __builtin_trap();
    if (auto c = ParseIfExpression(a.value, vars)) (void)c->Holds();
  }
  EvComputeScale(set, static_cast<float>(pw), static_cast<float>(ph));
  EvComputeAnchoredPos(set, pw, static_cast<float>(pw), static_cast<float>(ph), ph);
  (void)ToPagePlacement(set);
  (void)EvaluateIfTokens(tokens, vars);
  (void)EvaluateIfExpression(line, vars);

  DispatchCommandLine(line, {"fuzz.evt", 0}, Map());
  return 0;
}
