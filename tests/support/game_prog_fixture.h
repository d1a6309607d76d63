// A small game folder and a started application object on the null device (or the real
// one), with the clock, the message boxes and the scenes under the test's control.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "app/device_startup.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "app/game_prog.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "support/package_fixture.h"
#include "platform/clock.h"
#include "platform/gpu/null_device.h"
#include "platform/library_pin.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "support/engine_state.h"

namespace gptest {

// A 24-bit BMP of one colour.
inline std::vector<uint8_t> SolidBmp(int w, int h, uint32_t rgb) {
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t size = 54 + stride * h;
  std::vector<uint8_t> b(size, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &b[54 + y * stride + x * 3];
      p[0] = rgb & 0xFF;
      p[1] = (rgb >> 8) & 0xFF;
      p[2] = (rgb >> 16) & 0xFF;
    }
  return b;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class GameProgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "white.bmp", SolidBmp(16, 16, 0xFFFFFF));
    // The demo's effect files: start-up compiles them on a shader-capable device.
    for (const char* fx : {"baseLightShader.fx", "ShadowMap.fx", "2DShader.fx"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + fx, dir_ / fx);
    cwd_ = std::make_unique<pkgtest::CwdGuard>(dir_.path());
    ResetPackageIndexes();
    sys::SetMessageBoxHook([this](const sys::MessageBoxRequest& r) {
      messages_.push_back(r);
      return 0;
    });
    sys::SetClock([this] { return clockMs_; });
    UseNullDevice(true);
    SetDevicePacing(false);
    SetCreateSoundPlayer(false);
    testsupport::ResetScreenState(1280, 720);
    g_WindowMode = 1;
    g_WindowModeRequest = 0;
    g_Fade = FadeState{};
    win::ResetInputState();
    win::SetActive(true);
  }

  void TearDown() override {
    sys::KeepLoadedLibraries();
    delete g_GameProg;
    g_GameProg = nullptr;
    SetSceneFactory(nullptr);
    SetDeviceFactory(nullptr);
    SetCreateSoundPlayer(true);
    sys::SetClock(nullptr);
    sys::SetMessageBoxHook(nullptr);
    g_Fade = FadeState{};
    cwd_.reset();
  }

  // The start-up's order: the object, the devices, Init.
  bool Start() {
    g_GameProg = new C_GameProg();
    if (InitDirect3D() < 0) return false;
    g_GameProg->Init();
    return true;
  }

  // One pass of the main loop with a frame time of ms.
  void Frame(int ms = 17) {
    UpdateFrameTime(static_cast<uint32_t>(ms));
    clockMs_ += static_cast<uint32_t>(ms);
    g_GameProg->Update();
    g_GameProg->Render();
  }

  gpu::NullDevice* Null() { return gpu::AsNullDevice(g_Device); }

  bool SawMessage(const std::string& text, const std::string& caption) const {
    for (const auto& m : messages_)
      if (m.text == text && m.caption == caption) return true;
    return false;
  }

  pkgtest::TempDir dir_;
  std::unique_ptr<pkgtest::CwdGuard> cwd_;
  std::vector<sys::MessageBoxRequest> messages_;
  uint32_t clockMs_ = 5000;
};

// The same on the real GL device in a window of its own (SDL's offscreen driver in the
// test environment): the game is deleted before its window goes.
class GlGameProgTest : public GameProgTest {
 protected:
  void SetUp() override {
    GameProgTest::SetUp();
    ASSERT_TRUE(win::InitVideo());
    ASSERT_TRUE(win::CreateMainWindow(1280, 720, false));
    win::ShowMainWindow();
    SetDeviceFactory(nullptr);  // the window's own device
  }
  void TearDown() override {
    sys::KeepLoadedLibraries();
    delete g_GameProg;
    g_GameProg = nullptr;
    win::DestroyMainWindow();
    GameProgTest::TearDown();
  }
};

}  // namespace gptest
