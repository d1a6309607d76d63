// The battle unit tests' game folder: the texture fixture with the demo's unit models
// copied in and a model cache, whose reference counts the release tests read.
#pragma once
#include <filesystem>
#include <string>

#include "chara3d/anime_chara_factory.h"
#include "support/texture_fixture.h"

namespace unittest {

class UnitModelTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* n : {"unit01.x", "enemy01.x", "sword1.x"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + n, n);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
  // The cache's references on a model, 0 when it holds no entry of that name.
  static int32_t References(const char* name) {
    for (const ModelCacheEntryInfo& e : g_AnimeCharaFactory->Describe())
      if (e.name == name) return e.references;
    return 0;
  }
};

}  // namespace unittest
