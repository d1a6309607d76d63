/*
 * Implements the device's textures, surfaces, buffers and shader programs on OpenGL objects. Pixel
 * and vertex data pass through memory: a lock hands out a pointer into a byte copy, and the unlock
 * uploads the locked range, for textures through Update, which also tracks whether the picture is
 * all white. A mip chain is only noted when requested, so LockRect, Update, GetSurfaceLevel and
 * Attach build a pending one before they go on. Constructors expect a current context. A failed
 * allocation of a texture or buffer leaves the name 0, which ok() reports.
 */
#include "platform/gpu/gl_resources.h"

#include "platform/gpu/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace gpu {
namespace {
// A resource used on a thread without a context of its device (or after the device was
// released) must not reach GL: that would end the process. It fails or leaks instead.
bool HaveContext() { return SDL_GL_GetCurrentContext() != nullptr; }
}  // namespace

// Gives the upload layout and sampling swizzle of a format; a format without an entry returns
// false and leaves *out alone. The swizzle makes one-channel storage answer like the engine's
// format: an L8 byte of 0x80 samples as 0x80 in red, green and blue, with alpha one.
bool LookUpGlFormat(Format f, GlFormat* out) {
  switch (f) {
    case Format::A8R8G8B8:
      // BGRA bytes read as one little-endian 32-bit word are exactly 0xAARRGGBB.
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
      return true;
    case Format::X8R8G8B8:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
      return true;
    case Format::A8: *out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}}; return true;
    case Format::L8: *out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}}; return true;
    case Format::R32F: *out = {GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}}; return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------
// GlTexture

GlTexture::GlTexture(Pool pool, std::shared_ptr<LiveCounts> counts, uint32_t w, uint32_t h, uint32_t levels,
                     uint32_t usage, Format format)
    : RefCounted(pool, std::move(counts)), usage_(usage), format_(format), bpp_(BytesPerPixel(format)) {
  // An unsupported format leaves the texture without levels and with name 0, so the level checks
  // in the other methods refuse every call.
  if (!LookUpGlFormat(format, &gl_)) return;
  if (!(usage & Usage::RenderTarget) && gl_.format == GL_BGRA) {
    // Textures that are only sampled keep the BGRA bytes in RGBA order and swap red and
    // blue when sampled: drivers store RGBA8 as R, G, B, A bytes, so uploads and
    // read-backs become plain copies instead of a swizzle of every texel (a full-screen
    // picture uploads several times faster). Render targets keep the true layout, since
    // what is drawn into them is not swizzled.
    gl_.format = GL_RGBA;
    // Example: the texel 0xFFFF8000 lies in memory as 00 80 FF FF, so it is stored with red 00 and
    // blue FF; the swapped swizzle samples red from the blue channel and gets FF back. LockRect
    // reads back with the same format and type, so callers see the byte order they uploaded.
    gl_.type = GL_UNSIGNED_BYTE;
    std::swap(gl_.swizzle[0], gl_.swizzle[2]);
  }
  // Each side halves per level but stops at 1: for a 64 x 16 texture, level 5 is 2 x 1.
  for (uint32_t i = 0; i < levels; ++i) sizes_.emplace_back(std::max(1u, w >> i), std::max(1u, h >> i));
  locks_.resize(levels);
  whiteLevels_.assign(levels, 0);
  glGenTextures(1, &tex_);
  // Binding on the scratch unit keeps the textures bound to the device's stages in place. The
  // scratch unit stays active afterwards, so code that binds a stage must select its unit first.
  glActiveTexture(kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // New textures start cleared, as the engine's device gave them. The driver clears them
  // where it can; otherwise zeros go up a band of rows at a time. A buffer of zeros the
  // size of the texture would raise the peak memory by that much for every picture made.
  static const bool driverClears = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_clear_texture");
  std::vector<uint8_t> zero;
  for (uint32_t i = 0; i < levels; ++i) {
    const auto [lw, lh] = sizes_[i];
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(gl_.internal), static_cast<GLsizei>(lw),
                 static_cast<GLsizei>(lh), 0, gl_.format, gl_.type, nullptr);
    if (driverClears) {
      glClearTexImage(tex_, static_cast<GLint>(i), gl_.format, gl_.type, nullptr);
      continue;
    }
    // A band holds as many whole rows as fit in 256 KiB, at least one and at most the level's
    // height. With 1024 texels of 4 bytes a row takes 4096 bytes, so a band is 64 rows; the last
    // band is cut to the rows left.
    const uint32_t band = std::max(1u, std::min(lh, (256u << 10) / std::max(1u, lw * bpp_)));
    zero.assign(static_cast<size_t>(lw) * band * bpp_, 0);
    for (uint32_t y = 0; y < lh; y += band)
      glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, static_cast<GLint>(y), static_cast<GLsizei>(lw),
                      static_cast<GLsizei>(std::min(band, lh - y)), gl_.format, gl_.type, zero.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // GL's default maximum level is far above a short chain, and mipmapped sampling would then treat
  // the texture as incomplete. The limit also stops glGenerateMipmap at the levels allocated here.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gl_.swizzle);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &tex_);
    tex_ = 0;
  }
}

GlTexture::~GlTexture() {
  if (tex_ && HaveContext()) glDeleteTextures(1, &tex_);
}

Result GlTexture::GetLevelDesc(uint32_t level, SurfaceDesc* out) const {
  if (!out || level >= sizes_.size()) return kInvalidCall;
  *out = {format_, usage_, pool_, sizes_[level].first, sizes_[level].second};
  return kOk;
}

// Makes a new surface object on each successful call, so two calls for one level return different
// pointers. The pending chain is built first because the caller may draw into the level through
// the surface.
Result GlTexture::GetSurfaceLevel(uint32_t level, Surface** out) {
  BuildPendingMips();
  if (!out || level >= sizes_.size()) return kInvalidCall;
  *out = new GlSurface(this, level);
  return kOk;
}

// A null rect means the whole level. Edges are half-open, so an 8 x 8 level accepts right = 8 but
// not 9; empty or inverted rects are refused, and *out is written only on success.
bool GlTexture::ValidRect(uint32_t level, const Rect* rect, Rect* out) const {
  if (level >= sizes_.size()) return false;
  auto [w, h] = sizes_[level];
  Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > static_cast<int32_t>(w) ||
      r.bottom > static_cast<int32_t>(h))
    return false;
  *out = r;
  return true;
}

Result GlTexture::LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
  // Has to come before the caller can change level 0, or the chain would be made from the new
  // pixels instead of those present at the request.
  BuildPendingMips();
  Rect r;
  // ValidRect also checks the level index, so it must stay ahead of the locks_[level] test. Render
  // targets can't be locked, and a level takes one lock at a time.
  if (!out || !tex_ || (usage_ & Usage::RenderTarget) || !ValidRect(level, rect, &r) || locks_[level].locked ||
      !HaveContext())
    return kInvalidCall;
  LockState& L = locks_[level];
  auto [w, h] = sizes_[level];
  // The copy spans the whole level even for a small rect, because glGetTexImage reads whole levels
  // and the pitch handed out is that of a full row. With Discard the read-back is skipped and the
  // caller starts from zeros, so whatever it leaves unwritten inside the rect is uploaded as zero.
  L.bytes.assign(static_cast<size_t>(w) * h * bpp_, 0);
  if (!(flags & LockFlags::Discard)) {
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), gl_.format, gl_.type, L.bytes.data());
  }
  L.locked = true;
  L.readOnly = flags & LockFlags::ReadOnly;
  L.rect = r;
  out->pitch = static_cast<int32_t>(w * bpp_);
  // Points at the rect's top left texel. In a level 256 texels wide with 4 bytes each, left 16 and
  // top 2 give (2 * 256 + 16) * 4 = 2112 bytes.
  out->bits = L.bytes.data() + (static_cast<size_t>(r.top) * w + r.left) * bpp_;
  return kOk;
}

// Sends only the locked rect back through Update, using the same offset and pitch as LockRect gave
// out. A read-only lock uploads nothing, so changes made under it are lost. The lock ends and its
// memory is freed even when the upload fails; the result tells the caller.
Result GlTexture::UnlockRect(uint32_t level) {
  if (level >= locks_.size() || !locks_[level].locked) return kInvalidCall;
  LockState& L = locks_[level];
  Result res = kOk;
  if (!L.readOnly) {
    auto w = sizes_[level].first;
    res = Update(level, &L.rect, L.bytes.data() + (static_cast<size_t>(L.rect.top) * w + L.rect.left) * bpp_,
                 static_cast<int32_t>(w * bpp_));
  }
  L.locked = false;
  L.bytes.clear();
  L.bytes.shrink_to_fit();
  return res;
}

Result GlTexture::Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) {
  BuildPendingMips();
  Rect r;
  // GL takes the row length in texels, so the pitch must be a whole number of texels and cover the
  // rect's width. For 4-byte texels a pitch of 1024 becomes a row length of 256.
  if (!pixels || !tex_ || !HaveContext() || !ValidRect(level, rect, &r) || pitch <= 0 || pitch % static_cast<int32_t>(bpp_) != 0 ||
      pitch / static_cast<int32_t>(bpp_) < r.right - r.left)
    return kInvalidCall;
  glActiveTexture(kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / static_cast<int32_t>(bpp_));
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                  gl_.format, gl_.type, pixels);
  ++GlWork().textureUploads;
  // Row length is context state; left set, it would skew later uploads that expect tightly packed
  // rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  NoteWhite(level, r, pixels, pitch);
  return kOk;
}

void GlTexture::NoteWhite(uint32_t level, const Rect& r, const void* pixels, int32_t pitch) {
  // Only 32-bit colour formats are tracked; anything else never counts as white.
  if (bpp_ != 4 || (usage_ & Usage::RenderTarget)) return;
  // X8R8G8B8 samples with alpha one whatever its top byte holds, so that byte is masked out;
  // A8R8G8B8 must have full alpha too. White reads the same with red and blue swapped, so the
  // swizzle needs no care here.
  const uint32_t white = format_ == Format::X8R8G8B8 ? 0x00FFFFFFu : 0xFFFFFFFFu;
  bool allWhite = true;
  for (int32_t y = 0; allWhite && y < r.bottom - r.top; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
    for (int32_t x = 0; x < r.right - r.left; ++x)
      if ((row[x] & white) != white) {
        allWhite = false;
        break;
      }
  }
  auto [w, h] = sizes_[level];
  // The flag errs towards "not white": a level turned white by two half uploads stays unmarked,
  // since neither upload covers it whole.
  bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(w) && r.bottom == static_cast<int32_t>(h);
  // A white patch keeps a white level white; a whole white level makes it white.
  if (!allWhite) whiteLevels_[level] = 0;
  else if (whole) whiteLevels_[level] = 1;
  UpdateAllWhite();
}

// One level that isn't known to be white clears the flag for the texture, as does having no
// levels. Relaxed order suits a flag read alone; it orders no other memory for the reader.
void GlTexture::UpdateAllWhite() {
  bool all = !whiteLevels_.empty();
  for (char c : whiteLevels_) all = all && c;
  allWhite_.store(all, std::memory_order_relaxed);
}

void GlTexture::GenerateMipSubLevels() {
  if (!tex_ || sizes_.size() < 2 || !HaveContext()) return;
  mipsPending_ = true;
  // A box filter of white is white.
  for (size_t i = 1; i < whiteLevels_.size(); ++i) whiteLevels_[i] = whiteLevels_[0];
  UpdateAllWhite();
}

void GlTexture::BuildPendingMips() {
  // Without a context the request stays pending, so a later call can still build the chain.
  if (!mipsPending_ || !HaveContext()) return;
  mipsPending_ = false;
  glActiveTexture(kScratchUnit);
  glBindTexture(GL_TEXTURE_2D, tex_);
  glGenerateMipmap(GL_TEXTURE_2D);
}

// ---------------------------------------------------------------------------------------
// GlSurface

GlSurface::GlSurface(GlTexture* owner, uint32_t level)
    : RefCounted(Pool::SystemMem, nullptr), owner_(owner), level_(level) {
  // The level keeps its texture alive, so a bound or remembered target stays valid.
  owner_->AddRef();
  owner_->GetLevelDesc(level, &desc_);
  // The base starts with a placeholder pool; the surface reports the pool of its texture.
  pool_ = owner_->GetPool();
}

namespace {
// Any format other than the two depth formats gets RGBA8 storage, so a colour surface without
// alpha has an alpha channel in memory as well.
GLenum RenderbufferFormat(Format f) {
  if (f == Format::D24S8) return GL_DEPTH24_STENCIL8;
  if (f == Format::D16) return GL_DEPTH_COMPONENT16;
  return GL_RGBA8;
}
}  // namespace

GlSurface::GlSurface(Pool pool, std::shared_ptr<LiveCounts> counts, const SurfaceDesc& desc, bool deferStorage)
    : RefCounted(pool, std::move(counts)), desc_(desc) {
  glGenRenderbuffers(1, &rb_);
  // Only the name is reserved here, so ok() is already true while no storage exists; Attach
  // allocates it on first use.
  if (deferStorage) {
    storageDue_ = true;
    return;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, rb_);
  glRenderbufferStorage(GL_RENDERBUFFER, RenderbufferFormat(desc.format), static_cast<GLsizei>(desc.width),
                        static_cast<GLsizei>(desc.height));
  if (glGetError() != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &rb_);
    rb_ = 0;
  }
}

GlSurface::~GlSurface() {
  // Gives back the reference taken in the constructor, which may destroy the texture if this
  // surface was its last user.
  if (owner_) owner_->Release();
  if (rb_ && HaveContext()) glDeleteRenderbuffers(1, &rb_);
}

Result GlSurface::GetDesc(SurfaceDesc* out) const {
  if (!out) return kInvalidCall;
  *out = desc_;
  return kOk;
}

// The caller receives its own reference and must release it; a renderbuffer has no container and
// returns null.
Texture* GlSurface::GetContainer() {
  if (owner_) owner_->AddRef();
  return owner_;
}

void GlSurface::Attach(GLenum target, GLenum attachment) const {
  if (owner_) owner_->BuildPendingMips();  // drawn into or read: the chain is due first
  // Allocates the deferred storage once, before the framebuffer refers to it. The flag is mutable
  // because Attach is const.
  if (!owner_ && storageDue_) {
    storageDue_ = false;
    glBindRenderbuffer(GL_RENDERBUFFER, rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, RenderbufferFormat(desc_.format), static_cast<GLsizei>(desc_.width),
                          static_cast<GLsizei>(desc_.height));
  }
  if (owner_)
    glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, owner_->name(), static_cast<GLint>(level_));
  else
    glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, rb_);
}

// ---------------------------------------------------------------------------------------
// Buffers

GlBufferStore::GlBufferStore(GLenum target, uint32_t bytes, bool dynamic) : target_(target), bytes_(bytes, 0) {
  glGenBuffers(1, &buf_);
  glBindBuffer(target_, buf_);
  // The memory copy starts as zeros and is uploaded as it is, so both sides agree from the
  // beginning.
  glBufferData(target_, bytes, bytes_.data(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &buf_);
    buf_ = 0;
  }
}

GlBufferStore::~GlBufferStore() {
  if (buf_ && HaveContext()) glDeleteBuffers(1, &buf_);
}

// Hands out a pointer into the memory copy, which keeps earlier contents, so a partial rewrite is
// fine. Only one lock can be open, as a single range is remembered for Unlock.
Result GlBufferStore::Lock(uint32_t offset, uint32_t size, void** out) {
  if (!out || locked_ || offset > bytes_.size()) return kInvalidCall;
  // Size 0 means the rest of the buffer: 1024 bytes locked at offset 256 give 768.
  if (size == 0) size = static_cast<uint32_t>(bytes_.size()) - offset;
  // Compared by subtraction because offset + size could wrap around in 32 bits; the offset check
  // above keeps the difference from going below zero.
  if (size > bytes_.size() - offset) return kInvalidCall;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = size;
  *out = bytes_.data() + offset;
  return kOk;
}

Result GlBufferStore::Unlock() {
  if (!locked_) return kInvalidCall;
  // Cleared before the context check so that a failed upload doesn't leave the buffer locked for
  // good. The memory copy keeps the edit in that case, while the GL buffer keeps its old bytes.
  locked_ = false;
  if (!HaveContext()) return kInvalidCall;
  glBindBuffer(target_, buf_);
  glBufferSubData(target_, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
  ++GlWork().bufferUploads;
  return kOk;
}

// ---------------------------------------------------------------------------------------
// GlProgram

GlProgram::GlProgram(std::shared_ptr<LiveCounts> c, GLuint program)
    : RefCounted(Pool::Managed, std::move(c)), program_(program) {
  // The location is -1 when the linked program doesn't use this uniform, and GL ignores uniform
  // calls on -1.
  pixelFix_ = glGetUniformLocation(program_, "orv_PixelFix");
}

GlProgram::~GlProgram() {
  if (HaveContext()) glDeleteProgram(program_);
}

int32_t GlProgram::GetUniformLocation(const char* name) {
  if (!name || !HaveContext()) return -1;
  return glGetUniformLocation(program_, name);
}

namespace {
// GL 3.3 sets uniforms on the program in use; the previous one is put back.
struct UseProgram {
  GLint previous = 0;
  explicit UseProgram(GLuint p) {
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    if (static_cast<GLuint>(previous) != p) glUseProgram(p);
  }
  // Restoring on scope exit lets the setters below run between draws without changing the program
  // the device has in use.
  ~UseProgram() { glUseProgram(static_cast<GLuint>(previous)); }
};
}  // namespace

// The count is in vectors, not floats: comps 4 with count 2 reads eight floats. A component count
// outside 1 to 4 sets nothing.
void GlProgram::SetFloats(int32_t loc, const float* v, uint32_t comps, uint32_t count) {
  if (loc < 0 || !v || count == 0) return;
  if (!HaveContext()) return;
  UseProgram use(program_);
  auto n = static_cast<GLsizei>(count);
  switch (comps) {
    case 1: glUniform1fv(loc, n, v); break;
    case 2: glUniform2fv(loc, n, v); break;
    case 3: glUniform3fv(loc, n, v); break;
    case 4: glUniform4fv(loc, n, v); break;
    default: break;
  }
}

void GlProgram::SetInts(int32_t loc, const int32_t* v, uint32_t comps, uint32_t count) {
  if (loc < 0 || !v || count == 0) return;
  if (!HaveContext()) return;
  UseProgram use(program_);
  auto n = static_cast<GLsizei>(count);
  switch (comps) {
    case 1: glUniform1iv(loc, n, v); break;
    case 2: glUniform2iv(loc, n, v); break;
    case 3: glUniform3iv(loc, n, v); break;
    case 4: glUniform4iv(loc, n, v); break;
    default: break;
  }
}

void GlProgram::SetMatrices(int32_t loc, const Matrix* m, uint32_t count) {
  if (loc < 0 || !m || count == 0) return;
  if (!HaveContext()) return;
  UseProgram use(program_);
  // Row-major memory read as column-major is the transpose, which turns GLSL's M * v
  // into the engine's v * M.
  glUniformMatrix4fv(loc, static_cast<GLsizei>(count), GL_FALSE, m[0].m);
}

void GlProgram::SetSamplerStage(int32_t loc, uint32_t stage) {
  if (loc < 0) return;
  if (!HaveContext()) return;
  UseProgram use(program_);
  // A sampler uniform takes the bare unit index, so stage 1 is sent as 1 and not as GL_TEXTURE1.
  glUniform1i(loc, static_cast<GLint>(stage));
}

}  // namespace gpu
