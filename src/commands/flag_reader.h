// The attribute reader's view of the engine's script variables.
#pragma once
#include "commands/command_tokens.h"
#include "script/flag_store.h"

// Reads variables from the three families by the name's prefix, names normalised first.
class ScriptFlagsReader : public VariableReader {
 public:
  explicit ScriptFlagsReader(const ScriptFlags& flags) : flags_(flags) {}
  double GetFlagNum(const std::string& name) const override { return flags_.GetFlagNum(name); }
  std::string GetFlagStr(const std::string& name) const override { return flags_.GetFlagStr(name); }

 private:
  const ScriptFlags& flags_;
};
