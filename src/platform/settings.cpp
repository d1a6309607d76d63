/*
 * Looks up the keys and the save identifier in the environment on each call, caching nothing, and
 * falls back to the compiled-in default when a variable is unset or empty, or when a key does not
 * parse.
 */
#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>

namespace sys {

std::optional<uint32_t> ParseHexKey(const std::string& text) {
  size_t i = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
  // Refuses empty text and a bare 0x; eight digits at most keep the shifts below from pushing any
  // out of 32 bits.
  if (i == text.size() || text.size() - i > 8) return std::nullopt;
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value << 4 | d;
  }
  return value;
}

static uint32_t KeyFromEnv(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  if (auto k = ParseHexKey(v)) return *k;
  std::fprintf(stderr, "%s is not a hexadecimal key; using the default\n", name);
  return fallback;
}

uint32_t PackageKey() { return KeyFromEnv("ORVANTA_PACKAGE_KEY", kDefaultPackageKey); }
uint32_t SaveKey() { return KeyFromEnv("ORVANTA_SAVE_KEY", kDefaultSaveKey); }

std::string SaveId() {
  const char* v = std::getenv("ORVANTA_SAVE_ID");
  return v && *v ? std::string(v) : std::string(kDefaultSaveId);
}

}  // namespace sys
