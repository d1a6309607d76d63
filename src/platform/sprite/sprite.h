// The screen sprite batcher. Pictures are drawn as screen-space quads in batches: Begin
// switches the device into the states 2D pictures need (with AlphaBlend: source-alpha
// blending and an alpha test so fully transparent texels never touch the depth buffer; no
// culling so mirrored sprites stay visible; lighting and fog off; stage 0 texture x
// diffuse; world and view identity and a projection that maps x, y to target pixels, so
// quads the 2D code draws itself between Begin and End land in screen space too), and End
// restores every state it changed, so the 3D code around the 2D passes keeps its own
// settings.
//
// Draw queues a quad; a run of quads of one texture goes out in one draw when the texture
// changes, at Flush and at End. Drawing directly on the device between Begin and End is
// allowed: the next run sets its own vertex format and texture again. Such a draw lands
// before the quads still queued, so code that needs it on top calls Flush first.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"

namespace gpu {

namespace SpriteFlags {
constexpr uint32_t DontSaveState = 0x1;  // Begin changes states, End leaves them
constexpr uint32_t AlphaBlend = 0x10;    // blend with source alpha (else opaque)
}  // namespace SpriteFlags

class Sprite {
 public:
  explicit Sprite(Device* device) : device_(device) {}
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  Device* GetDevice() const { return device_; }

  // A batch. A second Begin without End, or End without Begin, is refused (kInvalidCall).
  Result Begin(uint32_t flags);
  Result End();
  bool InBatch() const { return begun_; }
  // Draws what is queued now (texture changes and End do it as well).
  Result Flush();

  // Applied to each quad's corners: v' = v * transform, then x, y are back-buffer pixels
  // and z the depth (0..1).
  void SetTransform(const Matrix& m) { transform_ = m; }
  const Matrix& GetTransform() const { return transform_; }

  // Queues the source rectangle of the texture (null: the whole level 0) with its corner
  // at -centre (null: the origin) moved by position (null: none), tinted by colour.
  Result Draw(Texture* texture, const Rect* source, const Vec3* centre, const Vec3* position,
              uint32_t colour);

  // Device loss: nothing of ours lives in the default pool, but a batch cannot span a reset.
  void OnLostDevice();
  void OnResetDevice() {}

  // The projection Begin sets: target pixels (x right, y down, the viewport's origin at its
  // top-left corner) to clip space, depth unchanged. Pixel centres stay at integer
  // coordinates, as for pre-transformed vertices.
  static Matrix ScreenProjection(const Viewport& vp);
  // Quads queued and not yet drawn.
  size_t PendingQuads() const { return vertices_.size() / 6; }

 private:
  struct Saved {
    std::vector<std::pair<RenderState, uint32_t>> render;
    std::vector<std::pair<StageState, uint32_t>> stage0, stage1;
    std::vector<std::pair<SamplerState, uint32_t>> sampler0;
    Matrix world, view, projection;
    uint32_t fvf = 0;
    Texture* texture = nullptr;
  };
  void SetStates();
  void RestoreStates();

  Device* device_;
  Matrix transform_ = Matrix::Identity();
  bool begun_ = false;
  uint32_t flags_ = 0;
  Saved saved_;
  Texture* batchTexture_ = nullptr;
  std::vector<ScreenVertex> vertices_;
};

}  // namespace gpu
