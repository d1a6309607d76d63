/*
 * Turns a script comparison into an IfComparison and decides whether it holds. ParseIfTokens hands
 * each "exp" value to ParseIfExpression, which finds the operator, cuts the text there and has
 * ClassifyIfOperand type both sides; the Evaluate functions then call Holds. Variables are read
 * during parsing, so a parsed comparison keeps the values of that moment.
 */
#include "commands/if_expression.h"

#include "commands/attributes.h"
#include "script/line_flow.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Removes every byte equal to c that begins a character; the second byte of a two-byte
// character is kept even when it has the same value ("{" and "}" both fall in the range
// of second bytes).
std::string RemoveCharacter(std::string_view s, char c) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (Cp932CharLength(s, i) == 2) {
      out.push_back(s[i]);
      out.push_back(s[++i]);
    } else if (s[i] != c) {
      out.push_back(s[i]);
    }
  }
  return out;
}

double AsNumber(const IfOperand& o) { return o.isText ? ReadNumber(o.text) : o.number; }

}  // namespace

double IfComparison::LeftNumber() const { return AsNumber(left); }
double IfComparison::RightNumber() const { return AsNumber(right); }

bool IfComparison::Holds() const {
  // One number is enough to make the comparison numeric: '12' against 12 compares 12.0 with 12.0,
  // not the texts.
  if (BothTexts()) return CompareStrCond(left.text, right.text, op);
  return CompareNumCond(LeftNumber(), RightNumber(), op);
}

std::string_view FindIfOperator(std::string_view expression) {
  // The two-character operators must stay ahead of ">" and "<": with ">" first, "5>=3" would split
  // into "5" and "=3". List order decides, not position in the text.
  static constexpr std::string_view kOperators[] = {"==", "!=", ">=", "<=", ">", "<"};
  for (std::string_view op : kOperators)
    if (expression.find(op) != std::string_view::npos) return op;
  return {};
}

IfOperand ClassifyIfOperand(std::string_view side, const VariableReader& vars) {
  IfOperand o;
  if (!side.empty() && side[0] == '&') {
    o.number = vars.GetFlagNum(std::string(side.substr(1)));
  } else if (!side.empty() && side[0] == '$') {
    o.isText = true;
    o.text = vars.GetFlagStr(std::string(side.substr(1)));
  } else if (!side.empty() && side[0] == '\'') {
    o.isText = true;
    o.text = RemoveCharacter(side, '\'');
  } else if (!side.empty() && (IsDigit(side[0]) || ((side[0] == '+' || side[0] == '-') && side.size() > 1 &&
                                                    IsDigit(side[1])))) {
    o.number = ReadNumber(side);
  } else {
    o.isText = true;
    o.text = std::string(side);
  }
  return o;
}

std::optional<IfComparison> ParseIfExpression(std::string_view expression, const VariableReader& vars) {
  std::string_view op = FindIfOperator(expression);
  if (op.empty()) return std::nullopt;
  // Without its braces "{&T_Count}" begins with "&", which ClassifyIfOperand tests as the first
  // character.
  std::string bare = RemoveCharacter(RemoveCharacter(expression, '{'), '}');
  // Removing braces cannot remove the operator: its bytes are neither brace.
  auto [left, right] = SplitAttribute(bare, op, vars);
  IfComparison c;
  c.op = std::string(op);
  c.left = ClassifyIfOperand(left, vars);
  // A variable on the right has already become its text here, so its content decides the type:
  // "12" is a number, "abc" a text.
  c.right = ClassifyIfOperand(right, vars);
  return c;
}

std::optional<IfComparison> ParseIfTokens(const CommandTokens& tokens, const VariableReader& vars) {
  std::optional<IfComparison> last;
  for (size_t i = 1; i < tokens.size(); ++i) {
    auto [key, value] = SplitAttribute(tokens[i], "=", vars);
    if (key != "exp") continue;
    // A later "exp" without an operator leaves the earlier result in place.
    if (auto c = ParseIfExpression(value, vars)) last = std::move(c);
  }
  return last;
}

// An empty result differs from false, so test for a value before reading it.
std::optional<bool> EvaluateIfExpression(std::string_view expression, const VariableReader& vars) {
  auto c = ParseIfExpression(expression, vars);
  if (!c) return std::nullopt;
  return c->Holds();
}

std::optional<bool> EvaluateIfTokens(const CommandTokens& tokens, const VariableReader& vars) {
  auto c = ParseIfTokens(tokens, vars);
  if (!c) return std::nullopt;
  return c->Holds();
}
