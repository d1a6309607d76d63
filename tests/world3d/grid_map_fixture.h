// A game folder with the model cache for the grid map tests, and a grid map that reads a
// map data file the test writes (the models are not needed for the grids).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/texture_fixture.h"
#include "world3d/map_simple_pty.h"

namespace maptest {

class GridMapTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    map.reset();
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
  C_MapSimplePty& MapReading(const std::string& name, const std::string& bytes) {
    textest::WriteBytes(name, bytes);
    map = std::make_unique<C_MapSimplePty>();
    std::strcpy(map->mapDataName, name.c_str());
    return *map;
  }
  std::unique_ptr<C_MapSimplePty> map;
};

}  // namespace maptest
