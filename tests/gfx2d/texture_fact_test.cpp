// The picture cache: sharing by name, release and reload, the sizes the layers compute
// texture coordinates from, the stretch over the power-of-two texture, bad pictures, and
// the loaders behind it.
#include <cstring>

#include "support/texture_fixture.h"

namespace {

using textest::TexelsOf;
using textest::TextureTest;
using textest::WritePicture;
using textest::WriteSolid;

TEST_F(TextureTest, OneTexturePerNameUntilTheLastReleaseThenALoadAgain) {
  WriteSolid("white.png", 16, 16, 0xFFFFFFFF);
  TexEntry* a = g_TextureFact->Acquire("white.png", 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->texture, nullptr);
  TexEntry* b = g_TextureFact->Acquire("white.png", 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refCount, 2);
  EXPECT_EQ(Null()->CountCalls("CreateTexture "), 1);  // the second request loads nothing
  EXPECT_EQ(a->texture->GetLevelCount(), 1u);

  g_TextureFact->Release("white.png");
  EXPECT_NE(a->texture, nullptr);
  g_TextureFact->Release("white.png");
  EXPECT_EQ(a->texture, nullptr);
  EXPECT_EQ(a->refCount, 0);
  // The record and its sizes stay after the last release.
  EXPECT_EQ(g_TextureFact->GetInfo("white.png")->imageWidth, 16);
  // Extra releases and unknown names change nothing.
  g_TextureFact->Release("white.png");
  g_TextureFact->Release("never.png");
  g_TextureFact->Release(nullptr);
  EXPECT_EQ(a->refCount, 0);
  EXPECT_EQ(g_TextureFact->EntryCount(), 1u);

  // The next request reads the file again, now with a full mipmap chain.
  WriteSolid("white.png", 32, 16, 0xFF00FF00);
  TexEntry* c = g_TextureFact->Acquire("white.png", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, a);
  EXPECT_EQ(c->refCount, 1);
  ASSERT_NE(c->texture, nullptr);
  EXPECT_EQ(c->texture->GetLevelCount(), 6u);  // 32x16 down to 1x1
  EXPECT_EQ(c->size.imageWidth, 32);
  EXPECT_EQ(TexelsOf(c->texture)[0], 0xFF00FF00u);
  g_TextureFact->Release("white.png");
}

TEST_F(TextureTest, SizesAndExtentsFollowThePowerOfTwoTexture) {
  struct Case {
    uint32_t w, h;
    uint16_t tw, th;
    float u, v;
  } cases[] = {
      {300, 200, 512, 256, 0.5859375f, 0.78125f},
      {16, 16, 16, 16, 1.0f, 1.0f},
      {1, 1, 1, 1, 1.0f, 1.0f},
      {20, 10, 32, 16, 0.625f, 0.625f},
      {513, 3, 1024, 4, 513.0f / 1024.0f, 0.75f},
      {600, 300, 1024, 512, 600.0f / 1024.0f, 300.0f / 512.0f},
  };
  for (const Case& c : cases) {
    const std::string name = "p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    WriteSolid(name, c.w, c.h, 0xFF336699);
    TexEntry* e = g_TextureFact->Acquire(name.c_str(), 1);
    ASSERT_NE(e, nullptr) << name;
    TexSizeInfo info;
    const TexSizeInfo* p = g_TextureFact->GetInfo(name.c_str(), &info);
    EXPECT_EQ(p, &e->size);
    EXPECT_EQ(info.imageWidth, c.w) << name;
    EXPECT_EQ(info.imageHeight, c.h) << name;
    EXPECT_EQ(info.textureWidth, c.tw) << name;
    EXPECT_EQ(info.textureHeight, c.th) << name;
    EXPECT_FLOAT_EQ(info.uExtent, c.u) << name;
    EXPECT_FLOAT_EQ(info.vExtent, c.v) << name;
    gpu::SurfaceDesc d{};
    e->texture->GetLevelDesc(0, &d);
    EXPECT_EQ(d.width, c.tw);
    EXPECT_EQ(d.height, c.th);
    EXPECT_EQ(d.format, gpu::Format::A8R8G8B8);
    EXPECT_EQ(d.pool, gpu::Pool::Managed);  // survives a device reset
    g_TextureFact->Release(name.c_str());
  }
  // Unknown and null names give the default block.
  for (const char* name : {static_cast<const char*>(nullptr), "unknown.png"}) {
    TexSizeInfo info;
    g_TextureFact->GetInfo(name, &info);
    EXPECT_EQ(info.imageWidth, 32);
    EXPECT_EQ(info.imageHeight, 32);
    EXPECT_EQ(info.textureWidth, 32);
    EXPECT_EQ(info.textureHeight, 32);
    EXPECT_FLOAT_EQ(info.uExtent, 1.0f);
    EXPECT_FLOAT_EQ(info.vExtent, 1.0f);
  }
}

// The picture covers the whole texture: padding would leave the right and bottom edge
// transparent and misplace every quad that uses the extents.
TEST_F(TextureTest, ThePictureIsStretchedOverTheWholeTexture) {
  // 3 x 3: left column red, right column blue, the rest green; all opaque.
  std::vector<uint32_t> px(9, 0xFF00FF00);
  for (int y = 0; y < 3; ++y) {
    px[y * 3] = 0xFFFF0000;
    px[y * 3 + 2] = 0xFF0000FF;
  }
  WritePicture("edge.png", 3, 3, px);
  TexEntry* e = g_TextureFact->Acquire("edge.png", 1);
  ASSERT_NE(e, nullptr);
  std::vector<uint32_t> t = TexelsOf(e->texture);
  ASSERT_EQ(t.size(), 16u);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(t[y * 4 + 0], 0xFFFF0000u) << y;
    EXPECT_EQ(t[y * 4 + 3], 0xFF0000FFu) << y;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t[y * 4 + x] >> 24, 0xFFu) << x << "," << y;
  }
  g_TextureFact->Release("edge.png");
}

TEST_F(TextureTest, MissingOrBrokenPicturesGiveNoTextureAndAreTriedAgain) {
  std::vector<uint8_t> good;
  WriteSolid("good.png", 8, 8, 0xFFFFFFFF);
  good = textest::ReadBytes("good.png");
  WriteSolid("big.png", 600, 300, 0xFF808080);
  std::vector<uint8_t> big = textest::ReadBytes("big.png");
  std::vector<uint8_t> bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool write;
  } cases[] = {
      {"missing.png", {}, false},
      {"empty.png", {}, true},
      {"cut.png", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), true},
      {"header.png", std::vector<uint8_t>(good.begin(), good.begin() + 8), true},
      {"bigcut.png", std::vector<uint8_t>(big.begin(), big.begin() + big.size() / 2), true},
      {"cut.bmp", bmp, true},
      {"text.jpg", {0xFF, 0xD8, 'h', 'e', 'l', 'l', 'o'}, true},
      {"../outside.png", {}, false},
      {"/etc/passwd", {}, false},
  };
  for (const Case& c : cases) {
    if (c.write) textest::WriteBytes(c.name, std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(g_TextureFact->Acquire(c.name, 1), nullptr) << c.name;
    EXPECT_EQ(g_TextureFact->RefCount(c.name), 0) << c.name;
    // A sprite of it has no texture and draws nothing.
    C_Sprite s;
    s.SetTexture(c.name);
    EXPECT_EQ(s.texture, nullptr) << c.name;
    EXPECT_EQ(s.width, 0);
    Null()->ClearCalls();
    s.DrawCentered(false, 0.5f);
    EXPECT_EQ(Null()->CountCalls("DrawPrimitiveUP"), 0) << c.name;
  }
  EXPECT_EQ(g_TextureFact->Acquire(nullptr, 1), nullptr);
  // Once the file is there, the same name loads.
  textest::WriteBytes("cut.png", std::string(good.begin(), good.end()));
  TexEntry* e = g_TextureFact->Acquire("cut.png", 1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->refCount, 1);
  EXPECT_EQ(e->size.imageWidth, 8);
  g_TextureFact->Release("cut.png");
}

TEST_F(TextureTest, NamesAreKeysAsWrittenAndPackagesComeFirst) {
  std::filesystem::create_directories("img");
  WriteSolid("img/a.png", 4, 4, 0xFF111111);
  // Another spelling of the same file is another entry with a texture of its own.
  TexEntry* slash = g_TextureFact->Acquire("img/a.png", 1);
  TexEntry* back = g_TextureFact->Acquire("img\\a.png", 1);
  ASSERT_NE(slash, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_NE(slash, back);
  EXPECT_NE(slash->texture, back->texture);
  EXPECT_EQ(slash->refCount, 1);
  EXPECT_EQ(g_TextureFact->Acquire("IMG/A.png", 1), nullptr);
  g_TextureFact->Release("img/a.png");
  g_TextureFact->Release("img\\a.png");

  // A packaged picture wins over a loose file of the same name.
  WriteSolid("pkgpic.png", 2, 2, 0xFF0000FF);
  std::vector<uint8_t> packaged = textest::ReadBytes("pkgpic.png");
  WriteSolid("pkgpic.png", 4, 4, 0xFFFF0000);
  SetPackageKey(pkgtest::kKey);
  pkgtest::ArchiveBuilder().Add("pkgpic.png", std::string(packaged.begin(), packaged.end())).WriteTo("./data.pkg");
  ASSERT_EQ(BuildPackageIndex(), kPackageIndexOk);
  TexEntry* p = g_TextureFact->Acquire("pkgpic.png", 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->size.imageWidth, 2);
  EXPECT_EQ(TexelsOf(p->texture)[0], 0xFF0000FFu);
  img::ImageInfo info;
  ASSERT_EQ(GetImageInfoFromPackage("pkgpic.png", &info), gpu::kOk);
  EXPECT_EQ(info.width, 2u);
  EXPECT_EQ(info.fileFormat, img::FileFormat::Png);
  g_TextureFact->Release("pkgpic.png");
  SetPackageKey(std::nullopt);
}

TEST_F(TextureTest, LoadersTakeSizeFilterAndMipLevels) {
  // 2 x 1: red, blue.
  WritePicture("two.png", 2, 1, {0xFFFF0000, 0xFF0000FF});
  struct Case {
    gpu::TextureFilter filter;
    std::vector<uint32_t> want;  // the 4 x 2 texture's first row
  } cases[] = {
      {gpu::TextureFilter::Point, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}},
      {gpu::TextureFilter::None, {0xFFFF0000, 0xFF0000FF, 0, 0}},
  };
  for (const Case& c : cases) {
    gpu::Texture* t = nullptr;
    img::ImageInfo info;
    ASSERT_EQ(CreateTextureExFromPackage("two.png", 4, 2, 1, gpu::Pool::Managed, c.filter, gpu::TextureFilter::None,
                                         &t, &info),
              gpu::kOk);
    std::vector<uint32_t> texels = TexelsOf(t);
    ASSERT_EQ(texels.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(texels.begin(), texels.begin() + 4), c.want) << static_cast<int>(c.filter);
    EXPECT_EQ(info.width, 2u);
    t->Release();
  }
  // Linear keeps the ends of the picture at the ends of the texture.
  gpu::Texture* t = nullptr;
  ASSERT_EQ(CreateTextureExFromPackage("two.png", 8, 1, 1, gpu::Pool::Managed, gpu::TextureFilter::Linear,
                                       gpu::TextureFilter::Linear, &t),
            gpu::kOk);
  std::vector<uint32_t> row = TexelsOf(t);
  EXPECT_EQ(row.front(), 0xFFFF0000u);
  EXPECT_EQ(row.back(), 0xFF0000FFu);
  t->Release();

  // The loading screen's loader: the loading device, a full chain.
  g_LoadingDevice = g_Device;
  ASSERT_EQ(CreateTextureFromPackage("two.png", &t), gpu::kOk);
  EXPECT_EQ(t->GetLevelCount(), 2u);  // 2x1, 1x1
  t->Release();
  g_LoadingDevice = nullptr;
  EXPECT_EQ(CreateTextureFromPackage("two.png", &t), gpu::kInvalidCall);
  EXPECT_EQ(t, nullptr);

  EXPECT_LT(CreateTextureExFromPackage("none.png", 0, 0, 1, gpu::Pool::Managed, gpu::TextureFilter::Linear,
                                       gpu::TextureFilter::Linear, &t),
            0);
  EXPECT_EQ(t, nullptr);
  img::ImageInfo info;
  EXPECT_LT(GetImageInfoFromPackage("none.png", &info), 0);
}

// A texture asked for at an explicit size has exactly that many texels, power of two or
// not, and a picture asked for at its own size is its pixels unchanged whatever the
// filter: the composed pictures address texels one for one. One side 0 takes the
// picture's own side; both 0 round up to powers of two.
TEST_F(TextureTest, AnExplicitSizeIsKeptExactly) {
  std::vector<uint32_t> px(300 * 5);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  WritePicture("odd.png", 300, 5, px);
  struct Case {
    uint32_t w, h, wantW, wantH;
  } sizes[] = {{300, 5, 300, 5}, {300, 0, 300, 5}, {0, 5, 300, 5}, {0, 0, 512, 8}, {77, 3, 77, 3}};
  for (gpu::TextureFilter f : {gpu::TextureFilter::None, gpu::TextureFilter::Point, gpu::TextureFilter::Linear}) {
    for (const Case& c : sizes) {
      SCOPED_TRACE(testing::Message() << "filter " << static_cast<int>(f) << " size " << c.w << "x" << c.h);
      gpu::Texture* t = nullptr;
      ASSERT_EQ(CreateTextureExFromPackage("odd.png", c.w, c.h, 0, gpu::Pool::SystemMem, f, f, &t), gpu::kOk);
      gpu::SurfaceDesc d{};
      t->GetLevelDesc(0, &d);
      EXPECT_EQ(d.width, c.wantW);
      EXPECT_EQ(d.height, c.wantH);
      if (c.wantW == 300 && c.wantH == 5) EXPECT_EQ(TexelsOf(t), px);
      t->Release();
    }
  }
}

TEST_F(TextureTest, BuiltinPictureNames) {
  const char* want[] = {"obj\\img\\tipCcircle.png", "obj\\img\\tipTriangle.png", "obj\\img\\tipSquare.png",
                        "obj\\img\\tipViewArea.png", "obj\\img\\target1.png",    "obj\\img\\weaponLine.bmp"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(GetBuiltinPictureName(i), want[i]) << i;
  for (int i : {6, 100, -1}) EXPECT_STREQ(GetBuiltinPictureName(i), "") << i;
}

}  // namespace
