/*
 * Edits code-page-932 byte strings and builds full-width text and number columns. The column
 * builders pad with FullWidthSpaces and append the digits of ToFullWidthDigits. That function,
 * ToFullWidth and GetDirectoryPart answer from static storage, so a result must be copied before
 * the same function is called again.
 */
#include "core/text_helpers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/font/full_width.h"

static bool HighBit(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

void ReplaceAll(const std::string& pattern, std::string& text, const std::string& replacement) {
  if (pattern.empty()) return;
  const bool lead = HighBit(pattern[0]);
  size_t i = 0;
  while ((i = text.find(pattern, i)) != std::string::npos) {
    // For the pattern "A" and the bytes 78 83 41 (hex), the find at 2 follows 83, which follows
    // 78, so 41 is taken as a trail byte and stays.
    if (i >= 2 && !lead && HighBit(text[i - 1]) && !HighBit(text[i - 2])) {
      ++i;  // would start on a trail byte: not a real match
      continue;
    }
    text.replace(i, pattern.size(), replacement);
    i += replacement.size();
  }
}

void SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& out) {
  if (separator.empty()) {
    if (!text.empty()) out.push_back(text);
    return;
  }
  // "a,,b," split at "," appends "a", an empty piece and "b".
  size_t a = 0, b;
  while ((b = text.find(separator, a)) != std::string::npos) {
    out.push_back(text.substr(a, b - a));
    a = b + separator.size();
  }
  if (a < text.size()) out.push_back(text.substr(a));
}

int CountUnderscores(const std::string& text) {
  int n = 0;
  for (char c : text)
    if (c == '_') ++n;
  return n;
}

char g_FullWidthBuffer[1024];

const char* ToFullWidth(const char* text) {
  std::memset(g_FullWidthBuffer, 0, sizeof g_FullWidthBuffer);
  // The limit of 1023 bytes leaves at least one cleared zero as the terminator.
  const std::string s = font::ToFullWidthCp932(text ? text : "", sizeof g_FullWidthBuffer - 1);
  std::memcpy(g_FullWidthBuffer, s.data(), s.size());
  return g_FullWidthBuffer;
}

int TruncToIntRange(double v) {
  // Not a number compares false with both limits, so it needs its own test before the cast.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

const char* ToFullWidthDigits(int n) {
  static char buf[32];
  char digits[16];
  int len = std::snprintf(digits, sizeof digits, "%d", n);
  size_t o = 0;
  for (int k = 0; k < len; ++k) {
    if (digits[k] == '-') {
      buf[o++] = static_cast<char>(0x81);  // full-width minus
      buf[o++] = static_cast<char>(0x7C);
    } else {
      buf[o++] = static_cast<char>(0x82);
      // The digit 7 becomes 82 56, since 4F + 7 is 56 (hex).
      buf[o++] = static_cast<char>(0x4F + (digits[k] - '0'));
    }
  }
  buf[o] = '\0';
  return buf;
}

std::string FullWidthSpaces(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "\x81\x40";
  return s;
}

std::string FullWidthColumn(int x, int columns) {
  const int pad = columns == 3 ? (x < 10 ? 2 : x < 100 ? 1 : 0) : (x < 10 ? 1 : 0);
  return FullWidthSpaces(pad) + ToFullWidthDigits(x);
}

std::string FullWidthRightAligned(int x, int places) {
  // The places count decimal digits: a value of 0 or below takes one.
  int digits = 1;
  for (long long v = x; v >= 10; v /= 10) ++digits;
  // A value wider than places makes the count negative, and FullWidthSpaces then adds nothing.
  return FullWidthSpaces(places - digits) + ToFullWidthDigits(x);
}

const char* GetDirectoryPart(const char* path) {
  static std::string buf;
  buf = path ? path : "";
  size_t last = buf.find_last_of("\\/");
  if (last != std::string::npos) buf.resize(last + 1);
  return buf.c_str();
}
