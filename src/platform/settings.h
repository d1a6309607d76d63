// Engine settings that must not be baked into the program alone: the keys that scramble
// package archives and save files. Each has a compiled-in default that matches the data
// we ship, and an environment variable (hexadecimal) overrides it without a rebuild.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace sys {

constexpr uint32_t kDefaultPackageKey = 0x5A3C96E1u;
constexpr uint32_t kDefaultSaveKey = 0x2F6B1D93u;

// ORVANTA_PACKAGE_KEY, else the default.
uint32_t PackageKey();
// ORVANTA_SAVE_KEY, else the default.
uint32_t SaveKey();

// Parses "0x1234ABCD" or "1234ABCD"; nothing when the text is not a 32-bit hexadecimal number.
std::optional<uint32_t> ParseHexKey(const std::string& text);

}  // namespace sys
