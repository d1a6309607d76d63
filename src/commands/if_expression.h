// The comparison expressions of the If, ElseIf and CompareJump commands: left, operator,
// right, as in exp="{&T_Count}>=3". A variable is written in braces so that the attribute
// reader does not replace the whole value; the braces are dropped here.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_tokens.h"

// One side of a comparison.
struct IfOperand {
  bool isText = false;
  double number = 0.0;  // when !isText
  std::string text;     // when isText
};

struct IfComparison {
  std::string op;  // "==", "!=", ">=", "<=", ">", "<"
  IfOperand left, right;

  // Both sides are texts: compared byte for byte. Otherwise both are compared as numbers,
  // a text side read as a decimal number.
  bool BothTexts() const { return left.isText && right.isText; }
  double LeftNumber() const;
  double RightNumber() const;
  bool Holds() const;
};

// The operator of an expression: the first of "==", "!=", ">=", "<=", ">", "<" (in that
// order) that occurs anywhere in it; empty when none does.
std::string_view FindIfOperator(std::string_view expression);

// Reads one side as written: "&name" is the number of that variable, "$name" its text,
// a side beginning with "'" is a text with every "'" removed, a digit (or "+" or "-"
// before a digit) begins a number, and anything else is a text as written.
IfOperand ClassifyIfOperand(std::string_view side, const VariableReader& vars);

// Parses one expression value (the value of "exp" as the attribute reader gave it):
// the operator is found, the braces are removed, the value is split at the operator's
// first occurrence with the attribute reader (so a right side that begins with "&" or "$"
// becomes that variable's text), and both sides are classified. Nothing when the value
// holds no operator.
std::optional<IfComparison> ParseIfExpression(std::string_view expression, const VariableReader& vars);

// The expression of a command's tokens: of its "exp" attributes, the last one that holds
// an operator. Nothing when there is none: the expression then has no value.
std::optional<IfComparison> ParseIfTokens(const CommandTokens& tokens, const VariableReader& vars);

// Whether the expression holds; nothing when it has no value.
std::optional<bool> EvaluateIfExpression(std::string_view expression, const VariableReader& vars);
std::optional<bool> EvaluateIfTokens(const CommandTokens& tokens, const VariableReader& vars);
