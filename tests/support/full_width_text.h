// The status screens' expected texts, spelled out byte by byte: n ideographic spaces and
// ASCII digits in their full-width Shift-JIS forms.
#pragma once
#include <string>

namespace testsupport {

inline std::string Sp(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x81\x40";
  return s;
}

inline std::string Fw(const std::string& digits) {
  std::string s;
  for (char c : digits) {
    s += '\x82';
    s += static_cast<char>(0x4F + (c - '0'));
  }
  return s;
}

}  // namespace testsupport
