// A lit grid map with a placed prop on the real GL device, seen from straight above: the
// floor and the prop's top lit full by a light shining straight down.
#include <gtest/gtest.h>

#include "core/package_index.h"
#include "core/render_device.h"
#include "chara3d/my_hierarchy.h"
#include "support/gl_fixture.h"
#include "support/model_gl_fixture.h"
#include "support/package_fixture.h"
#include "world3d/map_simple_pty.h"
#include "world3d/room_files.h"

namespace {

using MapGlTest = testsupport::ModelGlTest;

std::string Coloured(const std::vector<maptest::Quad>& quads, const char* rgb) {
  std::string x = maptest::QuadsX(quads, {""});
  const std::string grey = "0.8;0.8;0.8;1.0;;";
  x.replace(x.find(grey), grey.size(), std::string(rgb) + ";1.0;;");
  return x;
}

TEST_F(MapGlTest, TheLitFloorAndThePropOnItsWallCell) {
  // The floor of a 2 x 2 grid of 1.0 cells.
  pkgtest::WriteBytes(dir_ / "floor.x", Coloured({{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, 0}}, "0.8;0.2;0.2"));
  const float a = -0.5f, b = 0.5f;
  // The prop: the top of a unit block, 1.0 above the floor (the top alone, so that the
  // normals the loader computes point straight up).
  pkgtest::WriteBytes(dir_ / "box.x", Coloured({{{a, 1, a}, {a, 1, b}, {b, 1, b}, {b, 1, a}, 0}}, "0.2;0.2;0.8"));
  C_MapSimplePty map;
  ASSERT_EQ(map.Create(0, "floor.x", "floor.x", ""), 0);
  MapTextData d;
  d.width = d.height = 2;
  d.cellWidth = d.cellDepth = 1.0f;
  d.hasPlacement = d.hasWalls = d.hasObjects = true;
  d.placementNames = {"", "box.x"};
  d.walls = d.objects = {1, 0, 0, 0};  // column 0, row 0: x -1..0, z 0..1
  map.ApplyMapText(d);
  ASSERT_NE(map.placements[1], nullptr);
  map.placements[1]->SetFootprint(1, 1);

  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  dev()->BeginScene();
  gpu::Light light;
  light.direction = {0, -1, 0};
  dev()->SetLight(0, light);
  dev()->LightEnable(0, true);
  dev()->SetRenderState(gpu::RenderState::Lighting, true);
  dev()->SetRenderState(gpu::RenderState::Ambient, 0u);
  dev()->SetTransform(gpu::TransformKind::View, ToGpuMatrix(m3d::LookAtLH({0, 10, 0}, {0, 0, 0}, {0, 0, 1})));
  dev()->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(m3d::OrthoLH(2.0f, 1.5f, 1, 20)));
  map.Draw(0);
  dev()->EndScene();
  // x -1..1 across the 64 pixels, z 0.75 at the top row to -0.75 at the bottom.
  EXPECT_ARGB_NEAR(Pixel(16, 11), 0xFF3333CCu, 4);  // the prop's top, over its wall cell
  EXPECT_ARGB_NEAR(Pixel(48, 36), 0xFFCC3333u, 4);  // the floor of an open cell
  EXPECT_ARGB_NEAR(Pixel(48, 11), 0xFFCC3333u, 4);  // the open cell beside the wall
}

}  // namespace
