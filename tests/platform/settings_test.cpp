/*
 * Accepts hexadecimal key text with or without a 0x prefix, refuses text that is empty, longer
 * than eight digits or not hexadecimal, and shows that PackageKey reads the environment at each
 * call.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Settings, ParsesHexKeysAndRejectsOthers) {
  struct Case { const char* text; std::optional<uint32_t> want; };
  const Case cases[] = {
      {"0x1234ABCD", 0x1234ABCDu}, {"1234abcd", 0x1234ABCDu}, {"0X0", 0u}, {"FFFFFFFF", 0xFFFFFFFFu},
      {"", std::nullopt}, {"0x", std::nullopt}, {"123456789", std::nullopt}, {"12G4", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::ParseHexKey(c.text), c.want) << c.text;
}

TEST(Settings, EnvironmentOverridesTheDefaultKey) {
  unsetenv("ORVANTA_PACKAGE_KEY");
  EXPECT_EQ(sys::PackageKey(), sys::kDefaultPackageKey);
  setenv("ORVANTA_PACKAGE_KEY", "0x01020304", 1);
  EXPECT_EQ(sys::PackageKey(), 0x01020304u);
  // Text that does not parse gives the default key back, not the 0x01020304 of the call before.
  setenv("ORVANTA_PACKAGE_KEY", "nonsense", 1);
  EXPECT_EQ(sys::PackageKey(), sys::kDefaultPackageKey);
  unsetenv("ORVANTA_PACKAGE_KEY");
}
