// System-memory textures of the OpenGL device: the processor's own copies of pictures.
// They keep what is written to them through locks and updates, build their chain from
// level 0 when a smaller level is asked for, and are never sampled or drawn into.
#include <vector>

#include "support/gl_fixture.h"

namespace {

using testsupport::GlDeviceTest;

TEST_F(GlDeviceTest, SystemMemoryTexturesKeepTheirTexelsOffTheGpu) {
  const int defaultBefore = dev()->DefaultPoolResourceCount();
  gpu::Texture* t = nullptr;
  ASSERT_EQ(dev()->CreateTexture(3, 2, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &t), gpu::kOk);
  EXPECT_EQ(t->GetPool(), gpu::Pool::SystemMem);
  EXPECT_EQ(t->GetLevelCount(), 2u);  // 3 x 2, 1 x 1
  EXPECT_EQ(dev()->DefaultPoolResourceCount(), defaultBefore);

  // Cleared at creation; a lock of a rectangle points into the level at its pitch.
  gpu::LockedRect lr{};
  const gpu::Rect right{1, 0, 3, 2};
  ASSERT_EQ(t->LockRect(0, &lr, &right, 0), gpu::kOk);
  EXPECT_EQ(lr.pitch, 12);
  auto* row = static_cast<uint32_t*>(lr.bits);
  EXPECT_EQ(row[0], 0u);
  row[0] = 0xFF102030;
  row[1] = 0xFF405060;
  row[3] = 0x80FFFFFF;  // row 1, column 1
  row[4] = 0x80000000;
  EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), gpu::kInvalidCall);  // one lock a level
  ASSERT_EQ(t->UnlockRect(0), gpu::kOk);
  const uint32_t first[1] = {0xFFFFFFFF};
  const gpu::Rect corner{0, 0, 1, 1};
  ASSERT_EQ(t->Update(0, &corner, first, 4), gpu::kOk);
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, gpu::LockFlags::ReadOnly), gpu::kOk);
  const auto* all = static_cast<const uint32_t*>(lr.bits);
  EXPECT_EQ(std::vector<uint32_t>(all, all + 6),
            (std::vector<uint32_t>{0xFFFFFFFF, 0xFF102030, 0xFF405060, 0, 0x80FFFFFF, 0x80000000}));
  t->UnlockRect(0);

  // The 1 x 1 level is the rounded mean of the top-left 2 x 2 block.
  t->GenerateMipSubLevels();
  ASSERT_EQ(t->LockRect(1, &lr, nullptr, gpu::LockFlags::ReadOnly), gpu::kOk);
  EXPECT_EQ(*static_cast<const uint32_t*>(lr.bits), 0xA084888Cu);
  t->UnlockRect(1);

  // Nothing of it is on the GPU: no stage takes it, no draw goes into it.
  EXPECT_EQ(dev()->SetTexture(0, t), gpu::kInvalidCall);
  EXPECT_EQ(dev()->GetTexture(0), nullptr);
  gpu::Surface* s = nullptr;
  EXPECT_EQ(t->GetSurfaceLevel(0, &s), gpu::kInvalidCall);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(t->Release(), 0u);

  EXPECT_EQ(dev()->CreateTexture(0, 2, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::SystemMem, &t), gpu::kInvalidCall);
  EXPECT_EQ(t, nullptr);
}

}  // namespace
