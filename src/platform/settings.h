// Engine settings that must not be baked into the program alone: the keys that scramble
// package archives and save files, and the identifier of the system data. Each has a
// compiled-in default that matches the data we ship, and an environment variable
// overrides it without a rebuild (the keys in hexadecimal).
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

// The identifier the system data carries, so that a game reads only the system data it
// wrote itself (another game, or another edition of this one, has another identifier):
// ORVANTA_SAVE_ID, else the default.
inline constexpr const char* kDefaultSaveId = "TARVEN_trial3";
std::string SaveId();

// Parses "0x1234ABCD" or "1234ABCD"; nothing when the text is not a 32-bit hexadecimal number.
std::optional<uint32_t> ParseHexKey(const std::string& text);

}  // namespace sys
