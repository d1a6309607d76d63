// Resources of the OpenGL device. They live in the share group of the main context and
// its loading-screen twin; their methods use whichever of those contexts is current on
// the calling thread (every device call makes its context current first).
#pragma once
#include <epoxy/gl.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/gpu/resource_base.h"

namespace gpu {

// How a format is stored and sampled.
struct GlFormat {
  GLenum internal, format, type;
  GLint swizzle[4];
};
bool LookUpGlFormat(Format f, GlFormat* out);

// Texture units 0..7 are the device's stages; this one is free for uploads.
constexpr GLenum kScratchUnit = GL_TEXTURE15;

class GlTexture : public RefCounted<Texture> {
 public:
  GlTexture(Pool pool, std::shared_ptr<LiveCounts> counts, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage,
            Format format);
  ~GlTexture() override;
  bool ok() const { return tex_ != 0; }

  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(sizes_.size()); }
  Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const override;
  Result GetSurfaceLevel(uint32_t level, Surface** out) override;
  Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  Result UnlockRect(uint32_t level) override;
  Result Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) override;
  // Only notes that the levels are to be made from level 0: most pictures are never
  // drawn minified, and building a chain on the GPU is costly where the rasteriser is
  // software (the first one compiles a blit program). The chain is built from level 0 as
  // it was at the request, before anything reads or writes the texture again, or when a
  // draw first samples it with mipmaps.
  void GenerateMipSubLevels() override;
  void BuildPendingMips();

  GLuint name() const { return tex_; }
  Format format() const { return format_; }
  // True when red and blue are swapped as the texture is sampled (see the constructor);
  // the sampler's border colour must then be given swapped too.
  bool SwapsRedAndBlue() const { return gl_.swizzle[0] == GL_BLUE; }
  // Every texel of every level is known to be opaque white (a plain "white" picture,
  // which the 2D layers stretch over the screen): sampling it can be folded away.
  bool AllWhite() const { return allWhite_.load(std::memory_order_relaxed); }
  uint32_t usage() const { return usage_; }

 private:
  bool ValidRect(uint32_t level, const Rect* rect, Rect* out) const;
  void NoteWhite(uint32_t level, const Rect& r, const void* pixels, int32_t pitch);
  void UpdateAllWhite();

  GLuint tex_ = 0;
  uint32_t usage_;
  Format format_;
  GlFormat gl_{};
  uint32_t bpp_;
  std::vector<std::pair<uint32_t, uint32_t>> sizes_;
  struct LockState {
    bool locked = false;
    bool readOnly = false;
    Rect rect{};
    std::vector<uint8_t> bytes;
  };
  std::vector<LockState> locks_;
  std::vector<char> whiteLevels_;
  std::atomic<bool> allWhite_{false};
  bool mipsPending_ = false;
};

// A texture level (owner set) or a renderbuffer (back buffer colour, depth surfaces).
class GlSurface : public RefCounted<Surface> {
 public:
  GlSurface(GlTexture* owner, uint32_t level);
  // A renderbuffer. Deferred, its storage is made when it is first attached: the device's
  // own back buffer and depth surface are only drawn into once the device leaves the
  // window, and on a software rasteriser each holds its size in zeroed memory.
  GlSurface(Pool pool, std::shared_ptr<LiveCounts> counts, const SurfaceDesc& desc, bool deferStorage = false);
  ~GlSurface() override;
  bool ok() const { return owner_ || rb_ != 0; }

  Result GetDesc(SurfaceDesc* out) const override;
  Texture* GetContainer() override;

  GlTexture* owner() const { return owner_; }
  uint32_t level() const { return level_; }
  GLuint renderbuffer() const { return rb_; }
  const SurfaceDesc& desc() const { return desc_; }
  // What a depth-stencil surface is known to hold everywhere, kept by the device's clears
  // and draws so a clear that would change nothing is skipped, and a depth clear can take
  // the unchanged stencil along (one whole-buffer clear instead of a masked one).
  struct Known {
    bool depth = false, stencil = false;
    float depthValue = 0;
    uint8_t stencilValue = 0;
  };
  Known& known() { return known_; }
  // Attaches this surface to the bound draw framebuffer.
  void Attach(GLenum target, GLenum attachment) const;

 private:
  GlTexture* owner_ = nullptr;
  uint32_t level_ = 0;
  GLuint rb_ = 0;
  mutable bool storageDue_ = false;
  SurfaceDesc desc_{};
  Known known_{};
};

// Vertex and index buffers keep a copy in memory: locks hand that out, unlock uploads.
class GlBufferStore {
 public:
  GlBufferStore(GLenum target, uint32_t bytes, bool dynamic);
  ~GlBufferStore();
  Result Lock(uint32_t offset, uint32_t size, void** out);
  Result Unlock();
  GLuint name() const { return buf_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  bool ok() const { return buf_ != 0; }

 private:
  GLenum target_;
  GLuint buf_ = 0;
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
  uint32_t lockOffset_ = 0, lockSize_ = 0;
};

class GlVertexBuffer : public RefCounted<VertexBuffer> {
 public:
  GlVertexBuffer(Pool pool, std::shared_ptr<LiveCounts> c, uint32_t bytes, bool dynamic)
      : RefCounted(pool, std::move(c)), store_(GL_ARRAY_BUFFER, bytes, dynamic) {}
  uint32_t GetSize() const override { return store_.size(); }
  Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return store_.Lock(offset, size, out); }
  Result Unlock() override { return store_.Unlock(); }
  GLuint name() const { return store_.name(); }

 private:
  GlBufferStore store_;
};

class GlIndexBuffer : public RefCounted<IndexBuffer> {
 public:
  GlIndexBuffer(Pool pool, std::shared_ptr<LiveCounts> c, uint32_t bytes, IndexFormat f, bool dynamic)
      : RefCounted(pool, std::move(c)), store_(GL_ARRAY_BUFFER, bytes, dynamic), format_(f) {}
  uint32_t GetSize() const override { return store_.size(); }
  IndexFormat GetFormat() const override { return format_; }
  Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return store_.Lock(offset, size, out); }
  Result Unlock() override { return store_.Unlock(); }
  GLuint name() const { return store_.name(); }

 private:
  GlBufferStore store_;
  IndexFormat format_;
};

class GlProgram : public RefCounted<Program> {
 public:
  GlProgram(std::shared_ptr<LiveCounts> c, GLuint program);
  ~GlProgram() override;
  int32_t GetUniformLocation(const char* name) override;
  void SetFloats(int32_t location, const float* values, uint32_t components, uint32_t count) override;
  void SetInts(int32_t location, const int32_t* values, uint32_t components, uint32_t count) override;
  void SetMatrices(int32_t location, const Matrix* values, uint32_t count) override;
  void SetSamplerStage(int32_t location, uint32_t stage) override;
  GLuint name() const { return program_; }
  GLint pixelFix() const { return pixelFix_; }

 private:
  GLuint program_;
  GLint pixelFix_;
};

}  // namespace gpu
