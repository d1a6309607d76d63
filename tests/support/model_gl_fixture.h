// A real GL device made the engine's device, in a temporary game folder, with a fresh model
// cache: what every pixel test of models and maps draws through.
#pragma once
#include <memory>

#include "chara3d/anime_chara_factory.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "support/gl_fixture.h"
#include "support/package_fixture.h"

namespace testsupport {

class ModelGlTest : public GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = g_Device;
    g_Device = dev();
    cwd_ = std::make_unique<pkgtest::CwdGuard>(dir_.path());
    ResetPackageIndexes();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    ResetPackageIndexes();
    cwd_.reset();
    g_Device = saved_;
    GlDeviceTest::TearDown();
  }

  pkgtest::TempDir dir_;
  std::unique_ptr<pkgtest::CwdGuard> cwd_;
  gpu::Device* saved_ = nullptr;
};

}  // namespace testsupport
