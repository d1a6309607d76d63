// A real GL device made the engine's device, in a temporary game folder, with a fresh model
// cache: what every pixel test of models and maps draws through.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "chara3d/anime_chara_factory.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "platform/effect/effect.h"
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

  // One of the demo's effect files built on this device; null (with a failure) when it
  // does not build.
  fx::Effect* BuildDemoEffect(const char* name) {
    std::ifstream f(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fx::Effect* e = nullptr;
    std::string message;
    EXPECT_EQ(fx::Effect::Create(dev(), text.data(), text.size(), &e, &message), gpu::kOk) << name << message;
    return e;
  }

  pkgtest::TempDir dir_;
  std::unique_ptr<pkgtest::CwdGuard> cwd_;
  gpu::Device* saved_ = nullptr;
};

}  // namespace testsupport
