/*
 * Stores script variables by name and converts between numbers and text on reading. A read or
 * write picks a family, rewrites the bracketed index in its own copy of the name, then looks in
 * that family's pair of maps. Working out an index can itself read a flag, so name rewriting and
 * flag reading call each other. The setters of a store keep a name in one of its two maps at a
 * time, and the lookups rely on that.
 */
#include "script/flag_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

std::string FlagNumToText(double value) {
  char small[64];
  int n = std::snprintf(small, sizeof small, "%f", value);
  if (n < 0) return std::string();
  // snprintf returns the full length even when the buffer was too short, so n decides whether the
  // text is complete and sizes the second attempt.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  // Huge magnitudes print every integer digit ("%f" of 1e300 is over 300 bytes).
  std::string big(static_cast<size_t>(n) + 1, '\0');
  // The extra byte takes the terminating zero, which the resize then drops.
  std::snprintf(big.data(), big.size(), "%f", value);
  big.resize(n);
  return big;
}

namespace {
// Plain comparisons accept bytes above 0x7F, which the ctype functions do not when char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

double FlagTextToNum(const std::string& text) {
  // Only the decimal form is read: the C library would also take "inf", "nan" and hex,
  // which no script writes and which would turn stray words into numbers.
  size_t i = 0, n = text.size();
  while (i < n && IsSpace(text[i])) ++i;
  size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  // A lone sign or point ends here, while "5." and ".5" both count as numbers.
  if (digits == 0) return 0.0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    // The exponent is taken only when a digit follows, so "2e" and "2e+" read as 2 and "2e3" as
    // 2000.
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  std::string number = text.substr(start, i - start);
  return std::strtod(number.c_str(), nullptr);
}

double FlagStore::GetNum(const std::string& name) const {
  auto n = nums.find(name);
  if (n != nums.end()) return n->second;
  auto s = strs.find(name);
  if (s != strs.end()) return FlagTextToNum(s->second);
  return 0.0;
}

std::string FlagStore::GetStr(const std::string& name) const {
  auto s = strs.find(name);
  if (s != strs.end()) return s->second;
  auto n = nums.find(name);
  if (n != nums.end()) return FlagNumToText(n->second);
  return std::string();
}

void FlagStore::SetNum(const std::string& name, double value) {
  // GetStr looks at texts first, so a text left behind would hide the new number.
  strs.erase(name);
  nums[name] = value;
}

void FlagStore::SetStr(const std::string& name, const std::string& value) {
  nums.erase(name);
  strs[name] = value;
}

ScriptFlags::Family ScriptFlags::FamilyOf(const std::string& name) {
  if (name.size() >= 2 && name[1] == '_') {
    if (name[0] == 'E') return kEvent;
    if (name[0] == 'S') return kSystem;
  }
  return kTemp;
}

// Works on the first '[' and first ']' only. Empty brackets, or a ']' before the '[', leave the
// name unchanged.
void ScriptFlags::NormalizeFlagName(std::string& name) const {
  size_t open = name.find('[');
  size_t close = name.find(']');
  if (open == std::string::npos || close == std::string::npos) return;
  if (close <= open + 1) return;
  std::string inside = name.substr(open + 1, close - open - 1);
  // An index is a short number or "&" and a short flag name; anything longer is not an
  // index and the name is left as written.
  if (inside.size() >= 10) return;
  // At most nine characters get here, so the digits fit even a 32-bit long. Reading stops at the
  // first non-digit ("3x" gives 3), and an index starting with neither a digit nor '&' stays 0.
  long index = 0;
  if (IsDigit(inside[0])) {
    for (size_t i = 0; i < inside.size() && IsDigit(inside[i]); ++i) index = index * 10 + (inside[i] - '0');
  } else if (inside[0] == '&') {
    // This recursion ends after one level: the text inside holds no ']', so the inner name is not
    // rewritten again.
    double v = GetFlagNum(inside.substr(1));
    // Truncated toward zero; values no int can hold are pinned rather than undefined.
    if (std::isnan(v)) v = 0.0;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) v = std::numeric_limits<int>::min();
    index = static_cast<long>(std::trunc(v));
  }
  name.replace(open + 1, close - open - 1, std::to_string(index));
}

double ScriptFlags::Get(Family f, std::string name) const {
  NormalizeFlagName(name);
  return stores_[f].GetNum(name);
}

std::string ScriptFlags::GetS(Family f, std::string name) const {
  NormalizeFlagName(name);
  return stores_[f].GetStr(name);
}

int ScriptFlags::Set(Family f, std::string name, double v) {
  NormalizeFlagName(name);
  stores_[f].SetNum(name, v);
  return 0;
}

int ScriptFlags::Set(Family f, std::string name, const std::string& v) {
  NormalizeFlagName(name);
  stores_[f].SetStr(name, v);
  return 0;
}

int ScriptFlags::SetNotExist(Family f, std::string name, double v) {
  NormalizeFlagName(name);
  if (!stores_[f].HasNum(name)) stores_[f].SetNum(name, v);
  return 0;
}

int ScriptFlags::SetNotExist(Family f, std::string name, const std::string& v) {
  NormalizeFlagName(name);
  if (!stores_[f].HasStr(name)) stores_[f].SetStr(name, v);
  return 0;
}

// The family can be taken from the raw name, because rewriting changes only what stands between
// brackets, never a leading "E_" or "S_".
double ScriptFlags::GetFlagNum(const std::string& name) const { return Get(FamilyOf(name), name); }

std::string ScriptFlags::GetFlagStr(const std::string& name) const { return GetS(FamilyOf(name), name); }

namespace {
// "T_" needs its own test here, since FamilyOf gives kTemp to unprefixed names too.
bool HasStrictPrefix(const std::string& name) {
  return name.size() >= 2 && name[1] == '_' && (name[0] == 'T' || name[0] == 'E' || name[0] == 'S');
}
}  // namespace

void ScriptFlags::SetFlagNum(const std::string& name, double value) {
  if (HasStrictPrefix(name)) Set(FamilyOf(name), name, value);
}

void ScriptFlags::SetFlagStr(const std::string& name, const std::string& value) {
  if (HasStrictPrefix(name)) Set(FamilyOf(name), name, value);
}

void ScriptFlags::SetScriptFlag(const std::string& name, double value) { Set(FamilyOf(name), name, value); }

// With T_i holding the number 3, "&T_i" stores the number 3 and "$T_i" stores the text "3.000000".
void ScriptFlags::SetScriptFlag(const std::string& name, const std::string& value) {
  if (!value.empty() && value[0] == '&') {
    Set(FamilyOf(name), name, GetFlagNum(value.substr(1)));
  } else if (!value.empty() && value[0] == '$') {
    Set(FamilyOf(name), name, GetFlagStr(value.substr(1)));
  } else {
    Set(FamilyOf(name), name, value);
  }
}

bool ScriptFlags::IsFlagExist(const std::string& name) const {
  for (const FlagStore& s : stores_)
    if (s.HasStr(name) || s.HasNum(name)) return true;
  return false;
}

double ScriptFlags::GetArrayFlagNum(const std::string& name, int index) const {
  return GetFlagNum(name + "[" + std::to_string(index) + "]");
}

int ScriptFlags::CreateArrayFlagNum(const std::string& name, int count, bool overwrite, double value) {
  Family f = FamilyOf(name);
  for (int i = 0; i < count; ++i) {
    std::string element = name + "[" + std::to_string(i) + "]";
    // IsFlagExist compares names as given, so the element is built with the plain decimal index
    // that Set stores. An entry in any family counts as existing, not just one in f.
    if (!overwrite && IsFlagExist(element)) continue;
    Set(f, element, value);
  }
  return 0;
}

int ScriptFlags::CreateArrayFlagStr(const std::string& name, int count, bool overwrite, const std::string& value) {
  Family f = FamilyOf(name);
  for (int i = 0; i < count; ++i) {
    std::string element = name + "[" + std::to_string(i) + "]";
    if (!overwrite && IsFlagExist(element)) continue;
    Set(f, element, value);
  }
  return 0;
}
