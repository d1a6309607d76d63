// The grid map's draw passes through the null device: the map's subsets in material order
// under wrapped addressing, then its props cell by cell, then clamped addressing; the
// dimmed world darkens a copy of the materials, never the model's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "chara3d/model_files.h"
#include "support/texture_fixture.h"
#include "world3d/map_simple_pty.h"
#include "world3d/room_files.h"

namespace {

// Keeps every material set.
class MaterialKeepingDevice : public gpu::NullDevice {
 public:
  MaterialKeepingDevice() : gpu::NullDevice(gpu::PresentParams{}) {}
  gpu::Result SetMaterial(const gpu::Material& m) override {
    materials.push_back(m);
    return gpu::NullDevice::SetMaterial(m);
  }
  std::vector<gpu::Material> materials;
};

class MapDrawTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    savedDevice_ = g_Device;
    g_Device = &device;
    TextureTest::SetUp();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    textest::WriteBytes("room.x", maptest::RoomX());
    textest::WriteBytes("tree01.x", charatest::QuadX(""));
    savedDim_ = g_DimWorld;
  }
  void TearDown() override {
    g_DimWorld = savedDim_;
    map.reset();
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
    g_Device = savedDevice_;
  }
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : gpu::AsNullDevice(g_Device)->Calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  MaterialKeepingDevice device;
  gpu::Device* savedDevice_ = nullptr;
  std::unique_ptr<C_MapSimplePty> map;
  uint8_t savedDim_ = 0;
};

TEST_F(MapDrawTest, SubsetsThenPropsBetweenWrapAndClamp) {
  map = std::make_unique<C_MapSimplePty>();
  ASSERT_EQ(map->Create(0, "room.x", "room.x", ""), 0);
  map->BuildLayoutGrid(0);
  const int walls = static_cast<int>(std::count(map->objectGrid.begin(), map->objectGrid.end(), 1));
  gpu::AsNullDevice(g_Device)->ClearCalls();
  map->Draw(0);
  const std::vector<std::string>& calls = gpu::AsNullDevice(g_Device)->Calls();
  ASSERT_FALSE(calls.empty());
  std::vector<std::string> sampler = Calls("SetSamplerState");
  ASSERT_EQ(sampler.size(), 4u);
  EXPECT_EQ(sampler[0], "SetSamplerState 0 AddressU 1");  // wrap
  EXPECT_EQ(sampler[3], "SetSamplerState 0 AddressV 3");  // clamp
  // The first draws are the map's two subsets, then one draw a prop cell (the tree's two
  // faces are two subsets).
  std::vector<std::string> draws = Calls("DrawIndexedPrimitive");
  EXPECT_EQ(static_cast<int>(draws.size()), 2 + walls * 2);
  const auto firstClamp = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c == "SetSamplerState 0 AddressU 3";
  });
  const auto lastDraw = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& c) {
    return c.rfind("DrawIndexedPrimitive", 0) == 0;
  });
  EXPECT_LT(lastDraw.base() - calls.begin(), firstClamp - calls.begin());
}

TEST_F(MapDrawTest, TheDimmedWorldDarkensACopy) {
  map = std::make_unique<C_MapSimplePty>();
  ASSERT_EQ(map->Create(0, "room.x", "room.x", ""), 0);
  map->BuildLayoutGrid(0);
  const gpu::Material before = map->model->materials[0];
  for (uint8_t dim : {uint8_t(1), uint8_t(1), uint8_t(0)}) {
    g_DimWorld = dim;
    device.materials.clear();
    map->Draw(0);
    ASSERT_FALSE(device.materials.empty());
    // 0.8 in the file, 0.24 dimmed, drawn twice in a row without compounding; the ambient
    // follows the dimmed diffuse.
    EXPECT_FLOAT_EQ(device.materials[0].diffuse.r, dim ? 0.8f * 0.3f : 0.8f);
    EXPECT_FLOAT_EQ(device.materials[0].ambient.g, dim ? 0.8f * 0.3f : 0.8f);
  }
  EXPECT_FLOAT_EQ(map->model->materials[0].diffuse.r, before.diffuse.r);
  map->visible = 0;
  gpu::AsNullDevice(g_Device)->ClearCalls();
  map->Draw(0);
  map->DrawFixed();
  EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
}

}  // namespace
