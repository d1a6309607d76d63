// Script variables ("flags"). Scripts, commands and scenes keep their state in named
// variables held in three families, chosen by the name's prefix:
//   "E_"  event state (carried by the game slots),
//   "S_"  system values (user settings, gallery seen marks; carried by sysdata.d),
//   anything else, "T_" or not, temporary (never saved).
// A variable holds either a number or a text; reading converts between the two.
// Names compare byte for byte (code-page-932 bytes, case-sensitive).
#pragma once
#include <map>
#include <string>

// One family: a name has at most one entry, a number or a text.
struct FlagStore {
  std::map<std::string, double> nums;
  std::map<std::string, std::string> strs;

  // The number entry; else the text entry's leading decimal number; else 0.
  double GetNum(const std::string& name) const;
  // The text entry; else the number entry as "%f" (3 reads "3.000000"); else empty.
  std::string GetStr(const std::string& name) const;
  // Writing one kind removes the other kind of entry of that name.
  void SetNum(const std::string& name, double value);
  void SetStr(const std::string& name, const std::string& value);
  bool HasNum(const std::string& name) const { return nums.count(name) != 0; }
  bool HasStr(const std::string& name) const { return strs.count(name) != 0; }
};

// "%f" of a number: six decimals, as every script and save file expects ("5.000000").
std::string FlagNumToText(double value);
// The leading decimal number of a text (leading white space skipped, an optional sign,
// digits with an optional fraction and exponent); 0 when the text does not begin with one.
double FlagTextToNum(const std::string& text);

// The three families and the operations scripts, commands and scenes use on them.
// The engine object owns one of these; the names are the engine's own.
class ScriptFlags {
 public:
  enum Family { kTemp, kEvent, kSystem };

  FlagStore& Store(Family f) { return stores_[f]; }
  const FlagStore& Store(Family f) const { return stores_[f]; }
  FlagStore& TempFlags() { return stores_[kTemp]; }
  FlagStore& EventFlags() { return stores_[kEvent]; }
  FlagStore& SystemFlags() { return stores_[kSystem]; }

  // "E_" event, "S_" system, every other name temporary.
  static Family FamilyOf(const std::string& name);

  // Rewrites the first bracketed index of an array name to its plain decimal value:
  // with T_i holding 3, "Items[03]", "Items[&T_i]" and "Items[3]" all become "Items[3]".
  void NormalizeFlagName(std::string& name) const;

  // By the name's family (name normalised first).
  double GetFlagNum(const std::string& name) const;
  std::string GetFlagStr(const std::string& name) const;
  double GetTempFlagNum(const std::string& name) const { return Get(kTemp, name); }
  double GetEventFlagNum(const std::string& name) const { return Get(kEvent, name); }
  double GetSystemFlagNum(const std::string& name) const { return Get(kSystem, name); }
  std::string GetTempFlagStr(const std::string& name) const { return GetS(kTemp, name); }
  std::string GetEventFlagStr(const std::string& name) const { return GetS(kEvent, name); }
  std::string GetSystemFlagStr(const std::string& name) const { return GetS(kSystem, name); }

  int SetTempFlagNum(const std::string& name, double v) { return Set(kTemp, name, v); }
  int SetEventFlagNum(const std::string& name, double v) { return Set(kEvent, name, v); }
  int SetSystemFlagNum(const std::string& name, double v) { return Set(kSystem, name, v); }
  int SetTempFlagStr(const std::string& name, const std::string& v) { return Set(kTemp, name, v); }
  int SetEventFlagStr(const std::string& name, const std::string& v) { return Set(kEvent, name, v); }
  int SetSystemFlagStr(const std::string& name, const std::string& v) { return Set(kSystem, name, v); }

  // The commands' and scenes' setters are strict: only "T_", "E_" and "S_" names are
  // written; any other name is ignored.
  void SetFlagNum(const std::string& name, double value);
  void SetFlagStr(const std::string& name, const std::string& value);

  // Write only when the family has no entry of that kind for the name (an entry of the
  // other kind does not count, and is removed by the write).
  int SetEventFlagNumNotExist(const std::string& name, double v) { return SetNotExist(kEvent, name, v); }
  int SetSystemFlagNumNotExist(const std::string& name, double v) { return SetNotExist(kSystem, name, v); }
  int SetEventFlagStrNotExist(const std::string& name, const std::string& v) { return SetNotExist(kEvent, name, v); }
  int SetSystemFlagStrNotExist(const std::string& name, const std::string& v) { return SetNotExist(kSystem, name, v); }

  // True when the name as given (not normalised) has an entry in any of the six maps.
  bool IsFlagExist(const std::string& name) const;

  // GetFlagNum of name + "[index]".
  double GetArrayFlagNum(const std::string& name, int index) const;

  // Writes name[0] .. name[count - 1] in the name's family. Without overwrite an element
  // that already exists (either kind) keeps its value. A count below 1 creates nothing.
  int CreateArrayFlagNum(const std::string& name, int count, bool overwrite, double value);
  int CreateArrayFlagStr(const std::string& name, int count, bool overwrite, const std::string& value);

  // The scripts' general setter, by the name's family with no strict prefix: a number is
  // written as a number; a text beginning "&" writes the number of the flag named by the
  // rest, one beginning "$" that flag's text, any other text itself.
  void SetScriptFlag(const std::string& name, double value);
  void SetScriptFlag(const std::string& name, const std::string& value);

 private:
  double Get(Family f, std::string name) const;
  std::string GetS(Family f, std::string name) const;
  int Set(Family f, std::string name, double v);
  int Set(Family f, std::string name, const std::string& v);
  int SetNotExist(Family f, std::string name, double v);
  int SetNotExist(Family f, std::string name, const std::string& v);

  FlagStore stores_[3];
};
