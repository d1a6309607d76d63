// A game folder in a temporary directory with the texture cache and the shared sprite on a
// device (the recording null device unless a test brings its own), and picture writers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/render_device.h"
#include "core/globals.h"
#include "support/package_fixture.h"
#include "core/package_index.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/null_device.h"
#include "platform/image/png_write.h"
#include "support/null_device.h"

namespace textest {

// An RGBA PNG of the pixels (0xAARRGGBB, rows top first) in the current folder.
inline void WritePicture(const std::string& name, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
  ASSERT_TRUE(img::WritePng(name, argb.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w), true))
      << name;
}
inline void WriteSolid(const std::string& name, uint32_t w, uint32_t h, uint32_t argb) {
  WritePicture(name, w, h, std::vector<uint32_t>(size_t(w) * h, argb));
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> out;
  std::ifstream f(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return out;
}

// Pixels of one level of a texture on the null device, read through a lock.
inline std::vector<uint32_t> TexelsOf(gpu::Texture* t, uint32_t level = 0) {
  gpu::SurfaceDesc d{};
  t->GetLevelDesc(level, &d);
  gpu::LockedRect lr{};
  std::vector<uint32_t> out;
  if (gpu::Failed(t->LockRect(level, &lr, nullptr, gpu::LockFlags::ReadOnly))) return out;
  for (uint32_t y = 0; y < d.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.bits) + y * lr.pitch);
    out.insert(out.end(), row, row + d.width);
  }
  t->UnlockRect(level);
  return out;
}

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<pkgtest::CwdGuard>(dir_.path());
    ResetPackageIndexes();
    if (!g_Device) ownDevice_ = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    savedW_ = g_ScreenWidth;
    savedH_ = g_ScreenHeight;
    g_ScreenWidth = static_cast<int>(g_Device->GetPresentParams().backBufferWidth);
    g_ScreenHeight = static_cast<int>(g_Device->GetPresentParams().backBufferHeight);
    g_TextureFact = new C_TextureFact();
    g_TextureFact->Init();
    g_SpriteFact = new C_SpriteFact();
    g_SpriteFact->CreateSprite(g_Device);
  }
  void TearDown() override {
    delete g_TextureFact;
    g_TextureFact = nullptr;
    delete g_SpriteFact;
    g_SpriteFact = nullptr;
    g_ScreenWidth = savedW_;
    g_ScreenHeight = savedH_;
    ownDevice_.reset();
    ResetPackageIndexes();
    cwd_.reset();
  }
  gpu::NullDevice* Null() const { return gpu::AsNullDevice(g_Device); }

  pkgtest::TempDir dir_;
  std::unique_ptr<pkgtest::CwdGuard> cwd_;
  std::unique_ptr<testsupport::NullDeviceScope> ownDevice_;
  int savedW_ = 0, savedH_ = 0;
};

}  // namespace textest
