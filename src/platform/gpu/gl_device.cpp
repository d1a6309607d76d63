// The OpenGL 3.3 core device.
//
// Sections: creation and contexts; loss and reset; frame and pacing; resources; binding;
// state translation; drawing; read-back.
//
// Render targets and textures store their top row first, so textures, render targets and
// read-back share one row order. The back buffer is, where it can be, the window's own
// framebuffer (bottom row first): draws to it use the upper-left clip origin, which turns
// the picture, its winding and its rasterisation rules over exactly as a target stored top
// first has them, viewport and scissor are given from the bottom, read-back flips the rows,
// and Present only swaps. Where the window cannot be the
// back buffer (another size, another pixel format, the loading device, the back buffer or
// its depth surface paired with a surface the window cannot hold), the back buffer is a
// renderbuffer of the device's own, presented by a flipped blit; the device moves there
// for good, copying what the window held, the first time such a pairing is drawn.
//
// Each device keeps its context current on a hidden 1x1 window of its own and takes the
// real window's surface only while it draws to the window or presents: a surface may be
// current on one thread at a time, and the loading device draws on its thread while the
// main device keeps working on the main one. Building resources and Present give the
// window's surface back.
//
// Some window systems (GLX on X11) free a window's colour, depth and stencil buffers
// whenever no context is current on it, so giving the surface back would throw the picture
// away. The device finds that out at creation by clearing the window, moving off it and
// back and reading a pixel; where the picture did not survive, a context of its own that
// never draws stays current on the window on a parked thread for the device's lifetime,
// which keeps the buffers alive. Where even that does not help, the back buffer is the
// device's own.
#include "platform/gpu/gl_device.h"

#include <epoxy/gl.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/debug_out.h"
#include "platform/gpu/device_state.h"
#include "platform/gpu/gl_fixed_function.h"
#include "platform/gpu/gl_resources.h"
#include "platform/gpu/gl_translate.h"
#include "platform/gpu/memory_texture.h"

namespace gpu {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(16'666'667);

// The values a fixed-function program was last given, by uniform: uniforms are the
// program's own state, and a draw that changes only the world matrix should upload only
// that (each upload makes the driver rebuild the program's constants).
class UniformShadow {
 public:
  enum Slot {
    kWorldView, kProj, kNormalMat, kPixelFix, kViewport, kDepthRange, kLightDir, kLightDiffuse, kLightSpecular,
    kLightAmbient, kGlobalAmbient, kMatDiffuse, kMatAmbient, kMatSpecular, kMatEmissive, kMatPower, kFog, kFogColor,
    kTexMat0, kTexMat1, kFactor, kAlphaRef, kSlotCount
  };
  // Records the value; true when it differs from the last one (or there was none).
  bool Changed(Slot slot, const float* v, int count) {
    size_t bytes = static_cast<size_t>(count) * sizeof(float);
    if (count_[slot] == count && std::memcmp(values_[slot], v, bytes) == 0) return false;
    std::memcpy(values_[slot], v, bytes);
    count_[slot] = static_cast<uint8_t>(count);
    return true;
  }

 private:
  float values_[kSlotCount][16] = {};
  uint8_t count_[kSlotCount] = {};
};

struct FixedEntry {
  FixedProgram program;
  UniformShadow uploaded;
};

void Uniform4(GLint loc, UniformShadow& up, UniformShadow::Slot slot, const Color4& c) {
  const float v[4] = {c.r, c.g, c.b, c.a};
  if (loc >= 0 && up.Changed(slot, v, 4)) glUniform4fv(loc, 1, v);
}

void UniformMatrix(GLint loc, UniformShadow& up, UniformShadow::Slot slot, const float* m) {
  if (loc >= 0 && up.Changed(slot, m, 16)) glUniformMatrix4fv(loc, 1, GL_FALSE, m);
}

bool SoftwareRenderer() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!r) return false;
  std::string s = r;
  return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
         s.find("swrast") != std::string::npos;
}

class GlDevice : public StatefulDevice {
 public:
  GlDevice(SDL_Window* window, SDL_Window* work, SDL_GLContext ctx, const PresentParams& params);
  ~GlDevice() override;
  bool Init();
  void MakePrimary() { primary_ = true; }
  bool DrawsIntoWindow() const { return direct_; }

  Result Reset(const PresentParams& params) override;
  int DefaultPoolResourceCount() const override { return counts_->defaultPool; }
  Result GetCaps(DeviceCaps* out) const override;

  Result BeginScene() override;
  Result EndScene() override;
  Result Present() override;
  void SetFramePacing(bool enabled) override { pacing_ = enabled; }
  Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;

  Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                       Texture** out) override;
  Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out) override;
  Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, IndexFormat format, Pool pool, IndexBuffer** out) override;
  Result CreateProgram(const std::string& vs, const std::string& fs, Program** out, std::string* log) override;
  bool ProgramLinkedBefore(const std::string& vs, const std::string& fs) override;

  Result SetTexture(uint32_t stage, Texture* texture) override;
  Texture* GetTexture(uint32_t stage) const override;
  Result SetRenderTarget(uint32_t index, Surface* surface) override;
  Result GetRenderTarget(uint32_t index, Surface** out) override;
  Result SetDepthStencilSurface(Surface* surface) override;
  Result GetDepthStencilSurface(Surface** out) override;
  Result GetBackBuffer(Surface** out) override;
  Result SetStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result SetProgram(Program* program) override;

  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount) override;
  Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
  Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                                const void* indices, IndexFormat indexFormat, const void* vertices,
                                uint32_t stride) override;

  Result ReadPixels(Surface* surface, const Rect* rect, uint32_t* argb, int32_t pitch) override;
  void DetachFromThread() override;
  Result CreateSharedDevice(const PresentParams& params, Device** out) override;

 protected:
  void TargetSize(uint32_t* width, uint32_t* height) const override;

 private:
  void Current();
  void Build();
  bool CurrentOnWindow();
  bool WindowFitsBackBuffer();
  bool WindowKeepsPicture();
  bool HoldWindow();
  void ReleaseWindowHold();
  bool directAllowed_ = false;  // the window may serve as the back buffer
  void LeaveWindow();
  void SetClipOrigin(GLenum origin) {
    if (clipOrigin_ != origin) glClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    clipOrigin_ = origin;
  }
  bool ToWindow() const { return direct_ && target_.get() == backBuffer_; }
  GLint FlipY(int32_t top, int32_t height) const {
    return static_cast<GLint>(params_.backBufferHeight) - top - height;
  }
  bool CreateBackBuffer();
  void ReleaseBackBuffer();
  bool BindTarget();
  void ApplyRasterState();
  bool ApplyProgram();
  bool SamplesAsNoTexture(int stage) const;
  void ApplySamplers(int units);
  void ApplyVertexLayout(GLuint buffer, uintptr_t offset, uint32_t stride);
  void Pace();

  SDL_Window* window_;
  SDL_Window* work_;  // hidden, owned: where the context is current between presents
  SDL_GLContext ctx_;
  // The context that keeps the window's buffers alive, and its parked thread.
  SDL_GLContext holdCtx_ = nullptr;
  std::thread holder_;
  std::mutex holdLock_;
  std::condition_variable holdWake_;
  int holdStage_ = 0;  // 1: current on the window (or failed), 2: asked to let go
  bool intervalSet_ = false;
  std::shared_ptr<LiveCounts> counts_ = std::make_shared<LiveCounts>();
  GLuint vao_ = 0, streamVbo_ = 0, streamIbo_ = 0, fbo_ = 0, readFbo_ = 0, white_ = 0;
  GLuint samplers_[kMaxSamplers] = {};
  // What each sampler object was last given, so an unchanged draw sets nothing: each
  // parameter call costs the driver a state check and often a revalidation at the draw.
  struct SamplerShadow {
    bool set = false;
    GLenum minF = 0, magF = 0, wrapS = 0, wrapT = 0;
    float border[4] = {};
    float lodBias = 0;
  } samplerShadow_[kMaxSamplers];
  bool samplersBound_ = false;
  // The layout last given for the device's own stream buffer (the only buffer whose name
  // is never freed and reused while the device lives), to skip specifying it again.
  struct StreamLayout {
    bool set = false;
    uint32_t fvf = 0, stride = 0;
  } streamLayout_;
  GlSurface* backBuffer_ = nullptr;
  GlSurface* autoDepth_ = nullptr;
  Ref<Surface> target_, depth_;
  Ref<Texture> textures_[kMaxSamplers];
  Ref<VertexBuffer> stream_;
  uint32_t streamOffset_ = 0, streamStride_ = 0;
  Ref<IndexBuffer> indices_;
  Ref<Program> program_;
  std::unordered_map<std::string, FixedEntry> fixed_;
  // The entry of the last draw's key: consecutive draws mostly share their program.
  std::string lastKey_;
  FixedEntry* lastFixed_ = nullptr;
  bool primary_ = false;  // the device on the window; shared devices never draw into it
  bool direct_ = false;   // the back buffer is the window's framebuffer
  bool clipControl_ = false;   // the upper-left clip origin is available
  GLenum clipOrigin_ = GL_LOWER_LEFT;
  bool inScene_ = false;
  bool pacing_ = true;
  bool selfPace_ = false;
  int presents_ = 0, quickPresents_ = 0;
  Clock::time_point lastPresent_{}, nextFrame_{};
};

GlDevice::GlDevice(SDL_Window* window, SDL_Window* work, SDL_GLContext ctx, const PresentParams& params)
    : window_(window), work_(work), ctx_(ctx) {
  PresentParams p = params;
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    p.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
    p.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
  }
  ResetStates(p);
}

// ---------------------------------------------------------------------------------------
// Creation and contexts

// The context, on whichever of its surfaces it already has on this thread.
void GlDevice::Current() {
  if (SDL_GL_GetCurrentContext() != ctx_) SDL_GL_MakeCurrent(work_, ctx_);
}

// The context on the hidden window: what building resources uses, so the window is free
// for the loading device meanwhile.
void GlDevice::Build() {
  if (SDL_GL_GetCurrentContext() != ctx_ || SDL_GL_GetCurrentWindow() != work_) SDL_GL_MakeCurrent(work_, ctx_);
}

bool GlDevice::CurrentOnWindow() {
  if (SDL_GL_GetCurrentContext() == ctx_ && SDL_GL_GetCurrentWindow() == window_) return true;
  if (SDL_GL_MakeCurrent(window_, ctx_) == 0) return true;
  SDL_GL_MakeCurrent(work_, ctx_);
  return false;
}

// The window can be the back buffer when it has the back buffer's size and pixel layout,
// and the automatic depth surface's.
bool GlDevice::WindowFitsBackBuffer() {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (dw != static_cast<int>(params_.backBufferWidth) || dh != static_cast<int>(params_.backBufferHeight)) return false;
  if (params_.autoDepthStencil && params_.autoDepthStencilFormat != Format::D24S8) return false;
  if (!CurrentOnWindow()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  GLint drawBuffer = GL_BACK, samples = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  GLenum colour = drawBuffer == GL_FRONT ? GL_FRONT_LEFT : GL_BACK_LEFT;
  auto get = [](GLenum attachment, GLenum what) {
    GLint v = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &v);
    return v;
  };
  bool fits = samples == 0 && get(colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
              get(colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
              get(colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8 &&
              (params_.backBufferFormat == Format::X8R8G8B8 || get(colour, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) == 8);
  if (params_.autoDepthStencil)
    fits = fits && get(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
           get(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 8;
  while (glGetError() != GL_NO_ERROR) {
  }
  return fits;
}

// Whether the window's framebuffer keeps what was drawn into it while the context is
// current on the hidden window instead. Clears the window's colour.
bool GlDevice::WindowKeepsPicture() {
  if (!CurrentOnWindow()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_MakeCurrent(work_, ctx_);
  if (!CurrentOnWindow()) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  uint32_t px = 0;
  glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &px);
  while (glGetError() != GL_NO_ERROR) {
  }
  return (px & 0x00FFFFFFu) == 0x0000FF00u;
}

// Starts the thread whose context stays current on the window (see the top of the file).
bool GlDevice::HoldWindow() {
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  holdCtx_ = SDL_GL_CreateContext(window_);  // also makes it current here
  SDL_GL_MakeCurrent(previousWindow ? previousWindow : work_, previous ? previous : ctx_);
  if (!holdCtx_) return false;
  bool held = false;
  holder_ = std::thread([this, &held] {
    bool ok = SDL_GL_MakeCurrent(window_, holdCtx_) == 0;
    std::unique_lock<std::mutex> lock(holdLock_);
    held = ok;
    holdStage_ = 1;
    holdWake_.notify_all();
    holdWake_.wait(lock, [this] { return holdStage_ == 2; });
    if (ok) SDL_GL_MakeCurrent(window_, nullptr);
  });
  std::unique_lock<std::mutex> lock(holdLock_);
  holdWake_.wait(lock, [this] { return holdStage_ >= 1; });
  return held;
}

void GlDevice::ReleaseWindowHold() {
  if (holder_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(holdLock_);
      holdStage_ = 2;
    }
    holdWake_.notify_all();
    holder_.join();
  }
  if (holdCtx_) SDL_GL_DeleteContext(holdCtx_);
  holdCtx_ = nullptr;
  holdStage_ = 0;
}

// Moves the back buffer (and the automatic depth surface) from the window into the
// device's own renderbuffers, rows turned to top first.
void GlDevice::LeaveWindow() {
  if (!direct_) return;
  direct_ = false;
  if (!CurrentOnWindow()) return;
  GLint w = static_cast<GLint>(params_.backBufferWidth), h = static_cast<GLint>(params_.backBufferHeight);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
  backBuffer_->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (autoDepth_) {
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    autoDepth_->Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // A window whose depth layout the copy cannot take leaves the depth unknown.
    if (glGetError() != GL_NO_ERROR) autoDepth_->known() = GlSurface::Known{};
  }
  while (glGetError() != GL_NO_ERROR) {
  }
}

// A hidden window whose surface suits the same contexts as the real one: the pixel sizes
// are left as the real window was made with, so both get the same configuration.
SDL_Window* CreateWorkWindow() {
  PrepareGlContextAttributes();
  return SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

bool GlDevice::Init() {
  Build();
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &streamVbo_);
  glGenBuffers(1, &streamIbo_);
  glGenFramebuffers(1, &fbo_);
  glGenFramebuffers(1, &readFbo_);
  glGenSamplers(kMaxSamplers, samplers_);
  // A stage without a texture reads opaque white, so untextured draws show their colour.
  glGenTextures(1, &white_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white_);
  uint32_t px = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Flat shading takes a triangle's first vertex, as the engine's device did.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // The window may report an sRGB encoding; colours are written as they are.
  glDisable(GL_FRAMEBUFFER_SRGB);
  clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // Interval one; where the display gives no vertical sync the device paces itself.
  SDL_GL_MakeCurrent(window_, ctx_);
  bool vsync = params_.interval == PresentInterval::One && SDL_GL_SetSwapInterval(1) == 0;
  if (params_.interval == PresentInterval::Immediate) SDL_GL_SetSwapInterval(0);
  SDL_GL_MakeCurrent(work_, ctx_);
  intervalSet_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  selfPace_ = !vsync || headless || SoftwareRenderer();
  // The window serves as the back buffer where its buffers outlive a change of surface,
  // by themselves or held (see the top of the file).
  directAllowed_ = primary_ && clipControl_;
  if (directAllowed_ && !WindowKeepsPicture()) {
    directAllowed_ = HoldWindow() && WindowKeepsPicture();
    if (!directAllowed_) ReleaseWindowHold();
  }
  Build();
  if (!CreateBackBuffer()) return false;
  return glGetError() == GL_NO_ERROR;
}

bool GlDevice::CreateBackBuffer() {
  SurfaceDesc bd{params_.backBufferFormat, Usage::RenderTarget, Pool::Default, params_.backBufferWidth,
                 params_.backBufferHeight};
  direct_ = primary_ && clipControl_ && directAllowed_ && WindowFitsBackBuffer();
  // The device's own surfaces are not the caller's default-pool resources. While the
  // window is the back buffer they hold nothing, and get their memory when the device
  // leaves the window.
  backBuffer_ = new GlSurface(Pool::Default, nullptr, bd, direct_);
  if (!backBuffer_->ok()) return false;
  target_.Set(backBuffer_);
  if (params_.autoDepthStencil) {
    SurfaceDesc dd{params_.autoDepthStencilFormat, Usage::DepthStencil, Pool::Default, bd.width, bd.height};
    autoDepth_ = new GlSurface(Pool::Default, nullptr, dd, direct_);
    if (!autoDepth_->ok()) return false;
    depth_.Set(autoDepth_);
  }
  Clear(ClearFlags::Target | (autoDepth_ ? ClearFlags::ZBuffer | ClearFlags::Stencil : 0), 0xFF000000, 1.0f, 0);
  return true;
}

void GlDevice::ReleaseBackBuffer() {
  direct_ = false;
  target_.Reset();
  depth_.Reset();
  if (backBuffer_) backBuffer_->Release();
  if (autoDepth_) autoDepth_->Release();
  backBuffer_ = autoDepth_ = nullptr;
}

GlDevice::~GlDevice() {
  Build();
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  program_.Reset();
  ReleaseBackBuffer();
  for (auto& [k, p] : fixed_) glDeleteProgram(p.program.program);
  glDeleteSamplers(kMaxSamplers, samplers_);
  glDeleteTextures(1, &white_);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteFramebuffers(1, &readFbo_);
  glDeleteBuffers(1, &streamVbo_);
  glDeleteBuffers(1, &streamIbo_);
  glDeleteVertexArrays(1, &vao_);
  if (counts_->total > 0)
    sys::WriteDebug("gpu: device released with " + std::to_string(counts_->total.load()) + " resources alive\n");
  SDL_GL_MakeCurrent(work_, nullptr);
  ReleaseWindowHold();
  SDL_GL_DeleteContext(ctx_);
  SDL_DestroyWindow(work_);
}

void GlDevice::DetachFromThread() {
  if (SDL_GL_GetCurrentContext() == ctx_) SDL_GL_MakeCurrent(work_, nullptr);
}

Result GlDevice::CreateSharedDevice(const PresentParams& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  Build();
  SDL_Window* work = CreateWorkWindow();
  if (!work) return kNotAvailable;
  Build();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext ctx = SDL_GL_CreateContext(work);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!ctx) {
    sys::WriteDebug(std::string("gpu: no shared context: ") + SDL_GetError() + "\n");
    SDL_DestroyWindow(work);
    Build();
    return kNotAvailable;
  }
  auto* dev = new GlDevice(window_, work, ctx, params);
  bool ok = dev->Init();
  if (!ok) {
    delete dev;
    Build();
    return kNotAvailable;
  }
  // The new context stays free for the thread that will draw with it.
  dev->DetachFromThread();
  Build();
  *out = dev;
  return kOk;
}

Result GlDevice::GetCaps(DeviceCaps* out) const {
  if (!out) return kInvalidCall;
  GLint maxTex = 4096;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  // Programs are GLSL; the level reported is the one start-up asks for before it loads
  // the effect files.
  *out = {0xFFFE0200, 0xFFFF0200, static_cast<uint32_t>(maxTex), static_cast<uint32_t>(maxTex), false,
          512ull << 20};
  return kOk;
}

void GlDevice::TargetSize(uint32_t* width, uint32_t* height) const {
  SurfaceDesc d{};
  if (target_) target_->GetDesc(&d);
  *width = d.width;
  *height = d.height;
}

// ---------------------------------------------------------------------------------------
// Loss and reset

Result GlDevice::Reset(const PresentParams& in) {
  Build();
  // Bindings go back to their defaults first, so only the caller's references count.
  for (auto& t : textures_) t.Reset();
  stream_.Reset();
  indices_.Reset();
  program_.Reset();
  target_.Set(backBuffer_);
  depth_.Set(autoDepth_);
  Result r = CheckResetAllowed();
  if (Failed(r)) {
    if (loss_ == SimulatedLoss::None) loss_ = SimulatedLoss::NotReset;
    return r;
  }
  PresentParams p = in;
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    p.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
    p.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
  }
  ReleaseBackBuffer();
  ResetStates(p);
  intervalSet_ = false;
  if (!CreateBackBuffer()) return kOutOfMemory;
  return kOk;
}

// ---------------------------------------------------------------------------------------
// Frame and pacing

Result GlDevice::BeginScene() {
  if (inScene_) return kInvalidCall;
  inScene_ = true;
  Current();
  return kOk;
}

Result GlDevice::EndScene() {
  if (!inScene_) return kInvalidCall;
  inScene_ = false;
  return kOk;
}

void GlDevice::Pace() {
  auto now = Clock::now();
  if (!selfPace_ && presents_ < 30) {
    // A display that swaps far faster than any refresh rate gives no vertical sync.
    if (presents_ > 0 && now - lastPresent_ < std::chrono::milliseconds(4)) ++quickPresents_;
    if (++presents_ == 30 && quickPresents_ >= 20) selfPace_ = true;
  }
  lastPresent_ = now;
  if (!selfPace_ || !pacing_ || params_.interval == PresentInterval::Immediate) return;
  if (nextFrame_ == Clock::time_point{} || now - nextFrame_ > kFramePeriod) {
    nextFrame_ = now;  // first frame, or fell behind: start the beat again
  } else if (now < nextFrame_) {
    std::this_thread::sleep_until(nextFrame_);
  }
  nextFrame_ += kFramePeriod;
}

Result GlDevice::Present() {
  Current();
  if (loss_ != SimulatedLoss::None) {
    Pace();
    return kDeviceLost;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (direct_ && (dw != static_cast<int>(params_.backBufferWidth) || dh != static_cast<int>(params_.backBufferHeight)))
    LeaveWindow();  // the window was resized under the back buffer
  // The window's surface only for drawing, the blit and the swap (see the top of the
  // file); the lock keeps two devices on one window from presenting at once.
  static std::mutex presentLock;
  std::lock_guard<std::mutex> hold(presentLock);
  if (direct_) {
    if (!CurrentOnWindow()) return kFail;
    if (!intervalSet_) {
      SDL_GL_SetSwapInterval(params_.interval == PresentInterval::One ? 1 : 0);
      intervalSet_ = true;
    }
    SDL_GL_SwapWindow(window_);
    // Between frames the window is free for the loading device's thread.
    SDL_GL_MakeCurrent(work_, ctx_);
    Pace();
    return kOk;
  }
  if (SDL_GL_MakeCurrent(window_, ctx_) != 0) {
    SDL_GL_MakeCurrent(work_, ctx_);
    return kFail;
  }
  if (!intervalSet_) {
    SDL_GL_SetSwapInterval(params_.interval == PresentInterval::One ? 1 : 0);
    intervalSet_ = true;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  backBuffer_->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint w = static_cast<GLint>(params_.backBufferWidth), h = static_cast<GLint>(params_.backBufferHeight);
  // Rows are stored top first; the window's origin is at the bottom.
  glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, (w == dw && h == dh) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  SDL_GL_MakeCurrent(work_, ctx_);
  Pace();
  return kOk;
}

bool GlDevice::BindTarget() {
  auto* t = static_cast<GlSurface*>(target_.get());
  auto* d = static_cast<GlSurface*>(depth_.get());
  if (!t) return false;
  if (direct_) {
    // The window holds the back buffer and the automatic depth surface only as a pair.
    bool toBack = t == backBuffer_;
    if ((toBack && d && d != autoDepth_) || (!toBack && d && d == autoDepth_)) LeaveWindow();
  }
  const Viewport& vp = state_.viewport;
  if (ToWindow()) {
    if (!CurrentOnWindow()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SetClipOrigin(GL_UPPER_LEFT);
    glViewport(static_cast<GLint>(vp.x), FlipY(static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.height)),
               static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
    return true;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  SetClipOrigin(GL_LOWER_LEFT);
  t->Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  if (d && d->desc().format == Format::D24S8) {
    d->Attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
  } else {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (d) d->Attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // Rows are stored top first, so the viewport's top is GL's y.
  glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
             static_cast<GLsizei>(vp.height));
  glDepthRange(vp.minZ, vp.maxZ);
  return true;
}

Result GlDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  Current();
  if (Lost()) return kOk;
  // A clear of nothing only makes the context current; it leaves the window free for the
  // loading device's thread.
  if (flags == 0 && ToWindow()) {
    Build();
    return kOk;
  }
  if (!BindTarget()) return kInvalidCall;
  const Viewport& vp = state_.viewport;
  glEnable(GL_SCISSOR_TEST);
  GLint sy = ToWindow() ? FlipY(static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.height)) : static_cast<GLint>(vp.y);
  glScissor(static_cast<GLint>(vp.x), sy, static_cast<GLsizei>(vp.width), static_cast<GLsizei>(vp.height));
  GLbitfield bits = 0;
  if (flags & ClearFlags::Target) {
    SurfaceDesc d{};
    target_->GetDesc(&d);
    Color4 c = ColorFromArgb(argb);
    if (d.format == Format::X8R8G8B8) c.a = 1.0f;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth_) {
    auto* ds = static_cast<GlSurface*>(depth_.get());
    GlSurface::Known& known = ds->known();
    const SurfaceDesc& dd = ds->desc();
    SurfaceDesc td{};
    target_->GetDesc(&td);
    // Whether the clear reaches every pixel of the depth surface.
    bool whole = vp.x == 0 && vp.y == 0 && vp.width >= dd.width && vp.height >= dd.height && td.width >= dd.width &&
                 td.height >= dd.height;
    bool hasStencil = dd.format == Format::D24S8;
    float zc = std::clamp(z, 0.0f, 1.0f);
    uint8_t sc = static_cast<uint8_t>(stencil & 0xFF);
    bool depthBit = (flags & ClearFlags::ZBuffer) && !(known.depth && known.depthValue == zc);
    bool stencilBit = hasStencil && (flags & ClearFlags::Stencil) && !(known.stencil && known.stencilValue == sc);
    // Clearing depth alone is a masked write on a packed depth-stencil buffer; taking along
    // a stencil that is known to hold one value everywhere changes nothing and is cheaper.
    if (depthBit && hasStencil && !stencilBit && whole && known.stencil) {
      stencilBit = true;
      sc = known.stencilValue;
    }
    if (depthBit) {
      glDepthMask(GL_TRUE);
      glClearDepth(zc);
      bits |= GL_DEPTH_BUFFER_BIT;
      if (whole) known.depth = true, known.depthValue = zc;
      else if (!(known.depth && known.depthValue == zc)) known.depth = false;
    }
    if (stencilBit) {
      glStencilMask(0xFF);
      glClearStencil(sc);
      bits |= GL_STENCIL_BUFFER_BIT;
      if (whole) known.stencil = true, known.stencilValue = sc;
      else if (!(known.stencil && known.stencilValue == sc)) known.stencil = false;
    }
  }
  if (bits) glClear(bits);
  glDisable(GL_SCISSOR_TEST);
  return kOk;
}

// ---------------------------------------------------------------------------------------
// Resources

Result GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                               Pool pool, Texture** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  Build();
  GLint maxTex = 4096;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  GlFormat gf;
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxTex) || height > static_cast<uint32_t>(maxTex) ||
      !LookUpGlFormat(format, &gf))
    return kInvalidCall;
  if ((usage & Usage::RenderTarget) && pool != Pool::Default) return kInvalidCall;
  if (pool == Pool::SystemMem) {
    // Only the processor touches these: they stay in memory, off the GPU.
    auto* m = new MemoryTexture(counts_, width, height, levels, format);
    if (!m->ok()) {
      m->Release();
      return kInvalidCall;
    }
    *out = m;
    return kOk;
  }
  uint32_t full = 1;
  while ((width >> full) > 0 || (height >> full) > 0) ++full;
  if (levels == 0 || levels > full) levels = full;
  if (usage & Usage::RenderTarget) levels = 1;
  auto* t = new GlTexture(pool, counts_, width, height, levels, usage, format);
  if (!t->ok()) {
    t->Release();
    return kOutOfMemory;
  }
  *out = t;
  return kOk;
}

Result GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (width == 0 || height == 0 || (format != Format::D24S8 && format != Format::D16)) return kInvalidCall;
  Build();
  auto* s = new GlSurface(Pool::Default, counts_, SurfaceDesc{format, Usage::DepthStencil, Pool::Default, width, height});
  if (!s->ok()) {
    s->Release();
    return kOutOfMemory;
  }
  *out = s;
  return kOk;
}

Result GlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool pool, VertexBuffer** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (bytes == 0 || bytes > (256u << 20)) return kInvalidCall;
  Build();
  auto* b = new GlVertexBuffer(pool, counts_, bytes, usage & Usage::Dynamic);
  if (b->name() == 0) {
    b->Release();
    return kOutOfMemory;
  }
  *out = b;
  return kOk;
}

Result GlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, IndexFormat format, Pool pool, IndexBuffer** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (bytes == 0 || bytes > (256u << 20)) return kInvalidCall;
  Build();
  auto* b = new GlIndexBuffer(pool, counts_, bytes, format, usage & Usage::Dynamic);
  if (b->name() == 0) {
    b->Release();
    return kOutOfMemory;
  }
  *out = b;
  return kOk;
}

// Removes a #version line the author may have written; the device sets its own.
static std::string WithoutVersion(const std::string& src) {
  size_t p = src.find("#version");
  if (p == std::string::npos) return src;
  size_t e = src.find('\n', p);
  return src.substr(0, p) + (e == std::string::npos ? "" : src.substr(e));
}

// The author's main runs first; its clip position is then adapted to the target.
static std::string DeviceVertexSource(const std::string& vs) {
  return std::string("#version 330 core\n") + kClipFixGlsl + "void orv_UserMain();\n#define main orv_UserMain\n#line 1\n" +
         WithoutVersion(vs) + "\n#undef main\nvoid main() { orv_UserMain(); gl_Position = orv_FixClip(gl_Position); }\n";
}
static std::string DeviceFragmentSource(const std::string& fs) {
  return std::string("#version 330 core\n#line 1\n") + WithoutVersion(fs);
}

bool GlDevice::ProgramLinkedBefore(const std::string& vs, const std::string& fs) {
  Build();
  return ProgramInCache(DeviceVertexSource(vs), DeviceFragmentSource(fs));
}

Result GlDevice::CreateProgram(const std::string& vs, const std::string& fs, Program** out, std::string* log) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  Build();
  std::string vsrc = DeviceVertexSource(vs), fsrc = DeviceFragmentSource(fs);
  std::string err;
  GLuint p = LinkProgram(vsrc, fsrc, &err);
  if (!p) {
    if (log) *log = err;
    return kFail;
  }
  *out = new GlProgram(counts_, p);
  return kOk;
}

// ---------------------------------------------------------------------------------------
// Binding

Result GlDevice::SetTexture(uint32_t stage, Texture* texture) {
  if (stage >= kMaxSamplers) return kInvalidCall;
  // A system-memory texture has nothing on the GPU to sample.
  if (texture && texture->GetPool() == Pool::SystemMem) return kInvalidCall;
  textures_[stage].Set(texture);
  return kOk;
}

Texture* GlDevice::GetTexture(uint32_t stage) const { return stage < kMaxSamplers ? textures_[stage].get() : nullptr; }

Result GlDevice::SetRenderTarget(uint32_t index, Surface* surface) {
  if (index != 0 || !surface) return kInvalidCall;
  SurfaceDesc d{};
  surface->GetDesc(&d);
  if (!(d.usage & Usage::RenderTarget)) return kInvalidCall;
  target_.Set(surface);
  state_.viewport = {0, 0, d.width, d.height, 0.0f, 1.0f};
  return kOk;
}

Result GlDevice::GetRenderTarget(uint32_t index, Surface** out) {
  if (index != 0 || !out) return kInvalidCall;
  *out = target_.get();
  if (!*out) return kNotAvailable;
  (*out)->AddRef();
  return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface) {
  if (surface) {
    SurfaceDesc d{};
    surface->GetDesc(&d);
    if (!(d.usage & Usage::DepthStencil)) return kInvalidCall;
  }
  depth_.Set(surface);
  return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** out) {
  if (!out) return kInvalidCall;
  *out = depth_.get();
  if (!*out) return kNotAvailable;
  (*out)->AddRef();
  return kOk;
}

Result GlDevice::GetBackBuffer(Surface** out) {
  if (!out || !backBuffer_) return kInvalidCall;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return kOk;
}

Result GlDevice::SetStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  stream_.Set(buffer);
  streamOffset_ = offset;
  streamStride_ = stride;
  return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer) {
  indices_.Set(buffer);
  return kOk;
}

Result GlDevice::SetProgram(Program* program) {
  program_.Set(program);
  return kOk;
}

// ---------------------------------------------------------------------------------------
// State translation

void GlDevice::ApplyRasterState() {
  const auto& s = state_;
  bool hasDepth = static_cast<bool>(depth_);
  if (hasDepth && s.R(RenderState::ZEnable)) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(s.R(RenderState::ZFunc)));
    glDepthMask(s.R(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  bool stencil = hasDepth && s.R(RenderState::StencilEnable) &&
                 static_cast<GlSurface*>(depth_.get())->desc().format == Format::D24S8;
  if (stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GlCompare(s.R(RenderState::StencilFunc)), static_cast<GLint>(s.R(RenderState::StencilRef) & 0xFF),
                  s.R(RenderState::StencilMask));
    glStencilMask(s.R(RenderState::StencilWriteMask));
    glStencilOp(GlStencilOp(s.R(RenderState::StencilFail)), GlStencilOp(s.R(RenderState::StencilZFail)),
                GlStencilOp(s.R(RenderState::StencilPass)));
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  // What this draw may write to the depth surface is no longer known.
  if (hasDepth) {
    GlSurface::Known& known = static_cast<GlSurface*>(depth_.get())->known();
    if (s.R(RenderState::ZEnable) && s.R(RenderState::ZWriteEnable)) known.depth = false;
    auto keep = static_cast<uint32_t>(StencilOperation::Keep);
    if (stencil && (s.R(RenderState::StencilWriteMask) & 0xFF) &&
        (s.R(RenderState::StencilFail) != keep || s.R(RenderState::StencilZFail) != keep ||
         s.R(RenderState::StencilPass) != keep))
      known.stencil = false;
  }
  if (s.R(RenderState::AlphaBlendEnable)) {
    glEnable(GL_BLEND);
    GLenum src = GlBlend(s.R(RenderState::SrcBlend)), dst = GlBlend(s.R(RenderState::DestBlend));
    GLenum op = GlBlendOp(s.R(RenderState::BlendOp));
    if (s.R(RenderState::SeparateAlphaBlendEnable)) {
      glBlendFuncSeparate(src, dst, GlBlend(s.R(RenderState::SrcBlendAlpha)), GlBlend(s.R(RenderState::DestBlendAlpha)));
      glBlendEquationSeparate(op, GlBlendOp(s.R(RenderState::BlendOpAlpha)));
    } else {
      glBlendFunc(src, dst);
      glBlendEquation(op);
    }
    Color4 f = ColorFromArgb(s.R(RenderState::BlendFactor));
    glBlendColor(f.r, f.g, f.b, f.a);
  } else {
    glDisable(GL_BLEND);
  }
  uint32_t mask = s.R(RenderState::ColorWriteEnable);
  SurfaceDesc td{};
  target_->GetDesc(&td);
  // A target without alpha keeps its alpha at one, so destination alpha reads as opaque.
  bool alphaWrite = (mask & 8) && td.format != Format::X8R8G8B8;
  glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, alphaWrite);
  // Rows are stored top first (the window's through the upper-left clip origin), so the
  // screen's clockwise is GL's counter-clockwise.
  const GLenum screenClockwise = GL_CCW;
  switch (static_cast<Cull>(s.R(RenderState::CullMode))) {
    case Cull::Clockwise:
      glEnable(GL_CULL_FACE);
      glFrontFace(screenClockwise);
      glCullFace(GL_FRONT);
      break;
    case Cull::CounterClockwise:
      glEnable(GL_CULL_FACE);
      glFrontFace(screenClockwise);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
  switch (static_cast<Fill>(s.R(RenderState::FillMode))) {
    case Fill::Point: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
    case Fill::Wireframe: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
    default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
  }
  if (s.R(RenderState::ScissorTestEnable)) {
    glEnable(GL_SCISSOR_TEST);
    GLsizei sh = std::max(0, s.scissor.bottom - s.scissor.top);
    glScissor(s.scissor.left, ToWindow() ? FlipY(s.scissor.top, sh) : s.scissor.top,
              std::max(0, s.scissor.right - s.scissor.left), sh);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void GlDevice::ApplySamplers(int units) {
  for (int i = 0; i < units; ++i) {
    auto* t = static_cast<GlTexture*>(textures_[i].get());
    bool mipped = t && t->GetLevelCount() > 1;
    uint32_t mag = state_.Smp(i, SamplerState::MagFilter), min = state_.Smp(i, SamplerState::MinFilter),
             mip = state_.Smp(i, SamplerState::MipFilter);
    // Sampled with mipmaps: a chain still to be built is built now (on the scratch unit).
    if (mipped && mip >= static_cast<uint32_t>(TextureFilter::Point)) t->BuildPendingMips();
    // Bound every time: a texture's name is freed and reused as textures come and go.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, t ? t->name() : white_);
    GLuint smp = samplers_[i];
    bool minLinear = min == static_cast<uint32_t>(TextureFilter::Linear) ||
                     min == static_cast<uint32_t>(TextureFilter::Anisotropic);
    GLenum minF = minLinear ? GL_LINEAR : GL_NEAREST;
    if (mipped && mip == static_cast<uint32_t>(TextureFilter::Point))
      minF = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mipped && mip >= static_cast<uint32_t>(TextureFilter::Linear))
      minF = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    GLenum magF = mag == static_cast<uint32_t>(TextureFilter::Point) || mag == 0 ? GL_NEAREST : GL_LINEAR;
    GLenum wrapS = GlAddress(state_.Smp(i, SamplerState::AddressU));
    GLenum wrapT = GlAddress(state_.Smp(i, SamplerState::AddressV));
    Color4 b = ColorFromArgb(state_.Smp(i, SamplerState::BorderColor));
    // The sampling swizzle applies to the border colour as well.
    if (t && t->SwapsRedAndBlue()) std::swap(b.r, b.b);
    float border[4] = {b.r, b.g, b.b, b.a};
    float lodBias;
    const uint32_t biasBits = state_.Smp(i, SamplerState::MipMapLodBias);
    std::memcpy(&lodBias, &biasBits, sizeof lodBias);
    // Bits that are no number would reach the driver as an undefined bias.
    if (!std::isfinite(lodBias)) lodBias = 0;
    SamplerShadow& sh = samplerShadow_[i];
    if (!sh.set || sh.minF != minF) glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minF));
    if (!sh.set || sh.magF != magF) glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magF));
    if (!sh.set || sh.wrapS != wrapS) glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    if (!sh.set || sh.wrapT != wrapT) glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
    if (!sh.set || std::memcmp(sh.border, border, sizeof border) != 0)
      glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, border);
    if (!sh.set || sh.lodBias != lodBias) glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, lodBias);
    sh = {true, minF, magF, wrapS, wrapT, {border[0], border[1], border[2], border[3]}, lodBias};
  }
  // The sampler objects stay bound to their units for the device's lifetime.
  if (!samplersBound_) {
    for (int i = 0; i < kMaxSamplers; ++i) glBindSampler(static_cast<GLuint>(i), samplers_[i]);
    samplersBound_ = true;
  }
}

// True when stage i's texture is all white and the stage only multiplies by it, so the
// stage gives the same result without sampling (white times x is x exactly). The 2D layers
// stretch such a texture over the whole screen for fades: sampling it is most of the cost.
bool GlDevice::SamplesAsNoTexture(int i) const {
  auto* t = static_cast<GlTexture*>(textures_[i].get());
  if (!t || !t->AllWhite()) return false;
  // Filtering at an edge with a border address mixes in the border colour.
  for (SamplerState a : {SamplerState::AddressU, SamplerState::AddressV})
    if (state_.Smp(i, a) == static_cast<uint32_t>(TextureAddress::Border) &&
        state_.Smp(i, SamplerState::BorderColor) != 0xFFFFFFFFu)
      return false;
  auto isTex = [](uint32_t arg) { return (arg & TextureArg::SourceMask) == TextureArg::Texture; };
  auto foldable = [&](StageState opS, StageState a1S, StageState a2S) {
    uint32_t op = state_.S(i, opS), a1 = state_.S(i, a1S), a2 = state_.S(i, a2S);
    switch (static_cast<TextureOp>(op)) {
      case TextureOp::Disable: return true;
      case TextureOp::SelectArg1: return !isTex(a1);
      case TextureOp::SelectArg2: return !isTex(a2);
      case TextureOp::Modulate:
        // The complement of white is black, which does not fold away.
        return !(isTex(a1) && (a1 & TextureArg::Complement)) && !(isTex(a2) && (a2 & TextureArg::Complement));
      default: return false;
    }
  };
  return foldable(StageState::ColorOp, StageState::ColorArg1, StageState::ColorArg2) &&
         foldable(StageState::AlphaOp, StageState::AlphaArg1, StageState::AlphaArg2);
}

bool GlDevice::ApplyProgram() {
  const Viewport& vp = state_.viewport;
  float fix[2] = {1.0f / static_cast<float>(vp.width), 1.0f / static_cast<float>(vp.height)};
  if (program_) {
    auto* p = static_cast<GlProgram*>(program_.get());
    glUseProgram(p->name());
    if (p->pixelFix() >= 0) glUniform2fv(p->pixelFix(), 1, fix);
    ApplySamplers(kMaxSamplers);
    return true;
  }
  uint32_t textured = 0;
  for (int i = 0; i < kMaxTextureStages; ++i)
    if (textures_[i] && !SamplesAsNoTexture(i)) textured |= 1u << i;
  FixedKey key = MakeFixedKey(state_, textured);
  if (!lastFixed_ || key.bytes != lastKey_) {
    auto it = fixed_.find(key.bytes);
    if (it == fixed_.end()) {
      FixedEntry e;
      std::string log;
      if (!BuildFixedProgram(state_, textured, &e.program, &log)) {
        sys::WriteDebug("gpu: fixed-function program failed: " + log + "\n");
        return false;
      }
      it = fixed_.emplace(key.bytes, e).first;
    }
    lastKey_ = std::move(key.bytes);
    lastFixed_ = &it->second;
  }
  const FixedProgram& f = lastFixed_->program;
  UniformShadow& up = lastFixed_->uploaded;
  using U = UniformShadow;
  glUseProgram(f.program);
  const auto& s = state_;
  Matrix wv = Multiply(s.T(TransformKind::World), s.T(TransformKind::View));
  UniformMatrix(f.worldView, up, U::kWorldView, wv.m);
  if (f.palette >= 0) {
    // Only blended draws have the palette; they change it every draw, so no shadow.
    float pal[kMaxWorldMatrices * 16];
    for (uint32_t i = 0; i < kMaxWorldMatrices; ++i) {
      Matrix m = Multiply(s.W(i), s.T(TransformKind::View));
      std::memcpy(pal + i * 16, m.m, sizeof m.m);
    }
    glUniformMatrix4fv(f.palette, kMaxWorldMatrices, GL_FALSE, pal);
  }
  UniformMatrix(f.proj, up, U::kProj, s.T(TransformKind::Projection).m);
  if (f.normalMat >= 0) {
    float n[9];
    NormalMatrix(wv, n);
    if (up.Changed(U::kNormalMat, n, 9)) glUniformMatrix3fv(f.normalMat, 1, GL_FALSE, n);
  }
  if (f.pixelFix >= 0 && up.Changed(U::kPixelFix, fix, 2)) glUniform2fv(f.pixelFix, 1, fix);
  if (f.viewport >= 0) {
    const float v[4] = {static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.width),
                        static_cast<float>(vp.height)};
    if (up.Changed(U::kViewport, v, 4)) glUniform4fv(f.viewport, 1, v);
  }
  if (f.depthRange >= 0) {
    const float v[2] = {vp.minZ, vp.maxZ};
    if (up.Changed(U::kDepthRange, v, 2)) glUniform2fv(f.depthRange, 1, v);
  }
  const Light& L = s.lights[0];
  if (f.lightDir >= 0) {
    // Towards the light, in view space.
    const Matrix& v = s.T(TransformKind::View);
    float x = L.direction.x * v(0, 0) + L.direction.y * v(1, 0) + L.direction.z * v(2, 0);
    float y = L.direction.x * v(0, 1) + L.direction.y * v(1, 1) + L.direction.z * v(2, 1);
    float z = L.direction.x * v(0, 2) + L.direction.y * v(1, 2) + L.direction.z * v(2, 2);
    float len = std::sqrt(x * x + y * y + z * z);
    float d[3] = {0, 0, 0};
    if (len > 0) d[0] = -x / len, d[1] = -y / len, d[2] = -z / len;
    if (up.Changed(U::kLightDir, d, 3)) glUniform3fv(f.lightDir, 1, d);
  }
  Uniform4(f.lightDiffuse, up, U::kLightDiffuse, L.diffuse);
  Uniform4(f.lightSpecular, up, U::kLightSpecular, L.specular);
  Uniform4(f.lightAmbient, up, U::kLightAmbient, L.ambient);
  Uniform4(f.globalAmbient, up, U::kGlobalAmbient, ColorFromArgb(s.R(RenderState::Ambient)));
  Uniform4(f.matDiffuse, up, U::kMatDiffuse, s.material.diffuse);
  Uniform4(f.matAmbient, up, U::kMatAmbient, s.material.ambient);
  Uniform4(f.matSpecular, up, U::kMatSpecular, s.material.specular);
  Uniform4(f.matEmissive, up, U::kMatEmissive, s.material.emissive);
  if (f.matPower >= 0 && up.Changed(U::kMatPower, &s.material.power, 1)) glUniform1f(f.matPower, s.material.power);
  if (f.fog >= 0) {
    const float v[3] = {s.RF(RenderState::FogStart), s.RF(RenderState::FogEnd), s.RF(RenderState::FogDensity)};
    if (up.Changed(U::kFog, v, 3)) glUniform3fv(f.fog, 1, v);
  }
  if (f.fogColor >= 0) {
    Color4 c = ColorFromArgb(s.R(RenderState::FogColor));
    const float v[3] = {c.r, c.g, c.b};
    if (up.Changed(U::kFogColor, v, 3)) glUniform3fv(f.fogColor, 1, v);
  }
  UniformMatrix(f.texMat[0], up, U::kTexMat0, s.T(TransformKind::Texture0).m);
  UniformMatrix(f.texMat[1], up, U::kTexMat1, s.T(TransformKind::Texture1).m);
  Uniform4(f.factor, up, U::kFactor, ColorFromArgb(s.R(RenderState::TextureFactor)));
  if (f.alphaRef >= 0) {
    const float ref = static_cast<float>(s.R(RenderState::AlphaRef) & 0xFF);
    if (up.Changed(U::kAlphaRef, &ref, 1)) glUniform1i(f.alphaRef, static_cast<GLint>(ref));
  }
  ApplySamplers(kMaxTextureStages);
  return true;
}

void GlDevice::ApplyVertexLayout(GLuint buffer, uintptr_t offset, uint32_t stride) {
  uint32_t fvf = state_.fvf;
  // The one vertex array object stays bound; only the stream buffer's layout is kept.
  const bool stream = buffer == streamVbo_ && offset == 0;
  if (stream && streamLayout_.set && streamLayout_.fvf == fvf && streamLayout_.stride == stride) return;
  streamLayout_ = {stream, fvf, stride};
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  auto ptr = [&](uintptr_t at) { return reinterpret_cast<const void*>(offset + at); };
  bool on[kAttrCount] = {};
  uintptr_t at = 0;
  auto floats = [&](GLuint loc, int n) {
    glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), ptr(at));
    on[loc] = true;
    at += static_cast<uintptr_t>(n) * 4;
  };
  floats(kAttrPosition, (fvf & Fvf::XyzRhw) ? 4 : 3);
  uint32_t weights = (fvf & Fvf::WeightMask) >> Fvf::WeightShift;
  if (weights) floats(kAttrBlendWeights, static_cast<int>(weights));
  if (fvf & Fvf::BlendIndices) {
    glVertexAttribPointer(kAttrBlendIndices, 4, GL_UNSIGNED_BYTE, GL_FALSE, static_cast<GLsizei>(stride), ptr(at));
    on[kAttrBlendIndices] = true;
    at += 4;
  }
  if (fvf & Fvf::Normal) floats(kAttrNormal, 3);
  // Packed 0xAARRGGBB colours are BGRA bytes in memory.
  if (fvf & Fvf::Diffuse) {
    glVertexAttribPointer(kAttrColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), ptr(at));
    on[kAttrColor] = true;
    at += 4;
  }
  if (fvf & Fvf::Specular) {
    glVertexAttribPointer(kAttrSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), ptr(at));
    on[kAttrSpecular] = true;
    at += 4;
  }
  uint32_t tex = (fvf & Fvf::TexMask) >> Fvf::TexShift;
  if (tex >= 1) floats(kAttrTexCoord0, 2);
  if (tex >= 2) floats(kAttrTexCoord1, 2);
  for (GLuint i = 0; i < kAttrCount; ++i) {
    if (on[i]) {
      glEnableVertexAttribArray(i);
    } else {
      glDisableVertexAttribArray(i);
      // What a program reads for an attribute the layout lacks.
      if (i == kAttrColor) glVertexAttrib4f(i, 1, 1, 1, 1);
      else glVertexAttrib4f(i, 0, 0, 0, i == kAttrPosition ? 1.0f : 0.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Drawing

// One draw call of n vertices that sent `uploads` arrays of its own along.
void CountDraw(uint32_t n, uint32_t uploads) {
  GlWorkCounts& c = GlWork();
  ++c.draws;
  c.vertices += n;
  c.bufferUploads += uploads;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  if (!stream_ || VertexSize(state_.fvf) == 0) return kInvalidCall;
  Current();
  if (Lost() || primitiveCount == 0) return kOk;
  uint32_t stride = streamStride_ ? streamStride_ : VertexSize(state_.fvf);
  uint32_t n = VertexCountOf(type, primitiveCount);
  // The last vertex read must lie inside the buffer.
  uint64_t end = streamOffset_ + (static_cast<uint64_t>(startVertex) + n - 1) * stride + VertexSize(state_.fvf);
  if (n == 0 || end > stream_->GetSize()) return kInvalidCall;
  if (!BindTarget() || !ApplyProgram()) return kFail;
  ApplyRasterState();
  ApplyVertexLayout(static_cast<GlVertexBuffer*>(stream_.get())->name(), streamOffset_, stride);
  glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(n));
  CountDraw(n, 0);
  return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t startIndex, uint32_t primitiveCount) {
  if (!stream_ || !indices_ || VertexSize(state_.fvf) == 0) return kInvalidCall;
  Current();
  if (Lost() || primitiveCount == 0) return kOk;
  auto* ib = static_cast<GlIndexBuffer*>(indices_.get());
  uint32_t isz = ib->GetFormat() == IndexFormat::Index16 ? 2 : 4;
  uint32_t n = VertexCountOf(type, primitiveCount);
  if ((static_cast<uint64_t>(startIndex) + n) * isz > ib->GetSize()) return kInvalidCall;
  uint32_t stride = streamStride_ ? streamStride_ : VertexSize(state_.fvf);
  if (!BindTarget() || !ApplyProgram()) return kFail;
  ApplyRasterState();
  ApplyVertexLayout(static_cast<GlVertexBuffer*>(stream_.get())->name(), streamOffset_, stride);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
  glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(n), isz == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * isz), baseVertex);
  CountDraw(n, 0);
  return kOk;
}

Result GlDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  if (!vertices || stride == 0 || VertexSize(state_.fvf) == 0 || stride < VertexSize(state_.fvf)) return kInvalidCall;
  Current();
  // As with the engine's device, drawing from memory drops the stream binding.
  stream_.Reset();
  if (Lost() || primitiveCount == 0) return kOk;
  uint32_t n = VertexCountOf(type, primitiveCount);
  if (!BindTarget() || !ApplyProgram()) return kFail;
  ApplyRasterState();
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<uint64_t>(n) * stride), vertices, GL_STREAM_DRAW);
  ApplyVertexLayout(streamVbo_, 0, stride);
  glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(n));
  CountDraw(n, 1);
  return kOk;
}

Result GlDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                        const void* vertices, uint32_t stride) {
  if (!vertices || !indices || stride == 0 || VertexSize(state_.fvf) == 0 || stride < VertexSize(state_.fvf))
    return kInvalidCall;
  Current();
  stream_.Reset();
  indices_.Reset();
  if (Lost() || primitiveCount == 0) return kOk;
  uint32_t n = VertexCountOf(type, primitiveCount);
  uint32_t isz = indexFormat == IndexFormat::Index16 ? 2 : 4;
  if (!BindTarget() || !ApplyProgram()) return kFail;
  ApplyRasterState();
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((static_cast<uint64_t>(minIndex) + vertexCount) * stride),
               vertices, GL_STREAM_DRAW);
  ApplyVertexLayout(streamVbo_, 0, stride);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<uint64_t>(n) * isz), indices, GL_STREAM_DRAW);
  glDrawElements(GlPrimitive(type), static_cast<GLsizei>(n), isz == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
  CountDraw(n, 2);
  return kOk;
}

// ---------------------------------------------------------------------------------------
// Read-back

Result GlDevice::ReadPixels(Surface* surface, const Rect* rect, uint32_t* argb, int32_t pitch) {
  auto* s = static_cast<GlSurface*>(surface ? surface : backBuffer_);
  if (!argb || !s || !(s->desc().usage & Usage::RenderTarget) || pitch <= 0 || pitch % 4) return kInvalidCall;
  const SurfaceDesc& d = s->desc();
  Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > static_cast<int32_t>(d.width) ||
      r.bottom > static_cast<int32_t>(d.height) || pitch / 4 < r.right - r.left)
    return kInvalidCall;
  Current();
  if (direct_ && s == backBuffer_) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (dw != static_cast<int>(d.width) || dh != static_cast<int>(d.height)) LeaveWindow();
  }
  int32_t rw = r.right - r.left, rh = r.bottom - r.top;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
  if (direct_ && s == backBuffer_) {
    if (!CurrentOnWindow()) return kFail;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(r.left, FlipY(r.top, rh), rw, rh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    // The window's rows run bottom first.
    std::vector<uint32_t> swap(static_cast<size_t>(rw));
    auto row = [&](int32_t y) {
      return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) + static_cast<size_t>(y) * pitch);
    };
    for (int32_t y = 0; y < rh / 2; ++y) {
      std::memcpy(swap.data(), row(y), swap.size() * 4);
      std::memcpy(row(y), row(rh - 1 - y), swap.size() * 4);
      std::memcpy(row(rh - 1 - y), swap.data(), swap.size() * 4);
    }
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    s->Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are stored top first, so GL's y is the surface's row.
    glReadPixels(r.left, r.top, rw, rh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
  }
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  if (d.format == Format::X8R8G8B8)
    for (int32_t y = 0; y < r.bottom - r.top; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) + static_cast<size_t>(y) * pitch);
      for (int32_t x = 0; x < r.right - r.left; ++x) row[x] |= 0xFF000000u;
    }
  return glGetError() == GL_NO_ERROR ? kOk : kFail;
}

}  // namespace

GlWorkCounts& GlWork() {
  static GlWorkCounts counts;
  return counts;
}

// ---------------------------------------------------------------------------------------
// Entry points

void PrepareGlContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void PrepareGlWindowAttributes() {
  PrepareGlContextAttributes();
  // What the window needs to be the back buffer itself (see the top of the file).
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

Result CreateGlDevice(SDL_Window* window, const PresentParams& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!window) return kInvalidCall;
  SDL_Window* work = CreateWorkWindow();
  if (!work) {
    sys::WriteDebug(std::string("gpu: no hidden GL window: ") + SDL_GetError() + "\n");
    return kNotAvailable;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GLContext ctx = SDL_GL_CreateContext(work);
  if (!ctx) {
    sys::WriteDebug(std::string("gpu: no OpenGL 3.3 core context: ") + SDL_GetError() + "\n");
    SDL_DestroyWindow(work);
    return kNotAvailable;
  }
  SDL_GL_MakeCurrent(work, ctx);
  if (epoxy_gl_version() < 33) {
    sys::WriteDebug("gpu: OpenGL 3.3 is needed\n");
    SDL_GL_MakeCurrent(work, nullptr);
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(work);
    return kNotAvailable;
  }
  auto* dev = new GlDevice(window, work, ctx, params);
  dev->MakePrimary();
  if (!dev->Init()) {
    delete dev;
    return kNotAvailable;
  }
  *out = dev;
  return kOk;
}

bool GlDeviceDrawsIntoWindow(Device* device) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  return gl && gl->DrawsIntoWindow();
}

Result CreateDevice(NativeWindow* window, const PresentParams& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!window) return kInvalidCall;
  return CreateGlDevice(AsSdlWindow(window), params, out);
}

}  // namespace gpu
