/*
 * Serves the engine's device calls without a GPU: resources are byte arrays in memory, and calls
 * become lines of text added through Record. The Create methods hand out Null resources and
 * register them in Impl, so later lines can name them as res#N; the Set methods bind them by
 * holding references, and the draw methods check their inputs, record and count. Pixels change
 * through locks, Update, GenerateMipSubLevels and Clear, and ReadPixels copies them back out. Impl
 * holds the device's own back buffer and depth surface, and shares its LiveCounts with the
 * resources made for the caller, so leftovers can be counted at Reset and at destruction.
 */
#include "platform/gpu/null_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/debug_out.h"
#include "platform/gpu/resource_base.h"
#include "platform/gpu/state_names.h"

namespace gpu {
namespace {

// Fixed width keeps recorded lines comparable as text: 255 gives 0x000000ff. The result is ten
// characters and a terminator, so it fits the 16-byte buffer.
std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08x", v);
  return b;
}

// Pixels of one level or surface.
struct Plane {
  uint32_t width = 0, height = 0, bpp = 4;
  std::vector<uint8_t> bytes;
  void Allocate(uint32_t w, uint32_t h, uint32_t b) {
    width = w;
    height = h;
    bpp = b;
    // Widening to size_t before multiplying keeps the byte count from wrapping at 32 bits. New
    // contents are all zero.
    bytes.assign(static_cast<size_t>(w) * h * b, 0);
  }
};

class NullTexture;

// Either owns its pixels or views one level of a texture. A view holds a reference on that
// texture, so the plane it points at cannot disappear while the surface lives.
class NullSurface : public RefCounted<Surface> {
 public:
  // Standalone surface (back buffer, depth surface) owning its plane, or a texture level.
  NullSurface(Pool pool, std::shared_ptr<LiveCounts> counts, SurfaceDesc desc, NullTexture* owner,
              Plane* plane);
  ~NullSurface() override;
  Result GetDesc(SurfaceDesc* out) const override {
    if (!out) return kInvalidCall;
    *out = desc_;
    return kOk;
  }
  Texture* GetContainer() override;
  Plane* plane() { return plane_; }
  const SurfaceDesc& desc() const { return desc_; }

 private:
  SurfaceDesc desc_;
  // Null for a standalone surface; otherwise a counted reference, taken in the constructor and
  // given back in the destructor.
  NullTexture* owner_;
  Plane own_;
  // Points at own_ or at a level inside owner_, and is not null once the constructor ends. As it
  // may point into this same object, a member-wise copy of a surface would refer to the wrong
  // plane.
  Plane* plane_;
};

// Levels are created once in the constructor and the vector is never resized afterwards. Surfaces
// and locked pointers depend on that, because they keep addresses into it.
class NullTexture : public RefCounted<Texture> {
 public:
  NullTexture(Pool pool, std::shared_ptr<LiveCounts> counts, uint32_t w, uint32_t h, uint32_t levels,
              uint32_t usage, Format format, int id)
      : RefCounted(pool, std::move(counts)), usage_(usage), format_(format), id_(id) {
    uint32_t bpp = BytesPerPixel(format);
    // Each level halves the size, rounding down but not below 1: an 8x2 texture gives 8x2, 4x1,
    // 2x1 and 1x1.
    for (uint32_t i = 0; i < levels; ++i) {
      levels_.emplace_back();
      levels_.back().Allocate(std::max(1u, w >> i), std::max(1u, h >> i), bpp);
    }
  }
  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(levels_.size()); }
  Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const override {
    if (level >= levels_.size() || !out) return kInvalidCall;
    *out = {format_, usage_, pool_, levels_[level].width, levels_[level].height};
    return kOk;
  }
  // Makes a new surface object on each call, so two calls for one level give different pointers to
  // the same pixels. The surface gets no counts, as its texture is already counted, though its
  // description still reports the texture's pool.
  Result GetSurfaceLevel(uint32_t level, Surface** out) override {
    if (!out || level >= levels_.size()) return kInvalidCall;
    SurfaceDesc d;
    GetLevelDesc(level, &d);
    *out = new NullSurface(Pool::SystemMem, nullptr, d, this, &levels_[level]);
    return kOk;
  }
  // Gives direct access to the level's bytes, with one lock at a time per level; different levels
  // may be locked together. Render-target textures are refused.
  Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override {
    if (!out || level >= levels_.size() || (usage_ & Usage::RenderTarget) || locked_.count(level))
      return kInvalidCall;
    Plane& p = levels_[level];
    Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(p.width), static_cast<int32_t>(p.height)};
    // The rectangle is half-open: right and bottom may equal the level's size, but an empty or
    // inverted rectangle is refused.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > static_cast<int32_t>(p.width) || r.bottom > static_cast<int32_t>(p.height))
      return kInvalidCall;
    // The pitch is that of the whole level even when only a part is locked, while bits points at
    // the rectangle's first pixel. For a level 64 wide at 4 bytes per pixel, the pitch is 256, and
    // a rectangle at left 2, top 3 starts at byte (3 * 64 + 2) * 4 = 776.
    out->pitch = static_cast<int32_t>(p.width * p.bpp);
    out->bits = p.bytes.data() + (static_cast<size_t>(r.top) * p.width + r.left) * p.bpp;
    locked_[level] = true;
    return kOk;
  }
  Result UnlockRect(uint32_t level) override {
    // erase returns how many entries it removed, so unlocking a level that is not locked fails
    // here.
    if (!locked_.erase(level)) return kInvalidCall;
    return kOk;
  }
  // Copies the caller's rows into the level. Unlike LockRect it also accepts render-target
  // textures and does not look at locks.
  Result Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) override {
    if (level >= levels_.size() || !pixels) return kInvalidCall;
    Plane& p = levels_[level];
    Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(p.width), static_cast<int32_t>(p.height)};
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > static_cast<int32_t>(p.width) || r.bottom > static_cast<int32_t>(p.height))
      return kInvalidCall;
    // The first source row belongs to the rectangle's top, not to the level's. The source advances
    // by the caller's pitch in bytes and the destination by the level's own row size, so the two
    // widths may differ.
    size_t rowBytes = static_cast<size_t>(r.right - r.left) * p.bpp;
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(p.bytes.data() + (static_cast<size_t>(y) * p.width + r.left) * p.bpp,
                  static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y - r.top) * pitch, rowBytes);
    return kOk;
  }
  // Box filter of 32-bit pixels, channel by channel.
  void GenerateMipSubLevels() override {
    // Levels must be built in rising order, since each one is averaged from the level just above
    // it.
    for (size_t l = 1; l < levels_.size(); ++l) {
      Plane& src = levels_[l - 1];
      Plane& dst = levels_[l];
      // Other pixel sizes leave the lower levels as they were.
      if (src.bpp != 4) return;
      for (uint32_t y = 0; y < dst.height; ++y)
        for (uint32_t x = 0; x < dst.width; ++x) {
          uint32_t sum[4] = {}, n = 0;
          for (uint32_t dy = 0; dy < 2; ++dy)
            for (uint32_t dx = 0; dx < 2; ++dx) {
              // Clamping repeats the last column or row when the source is one pixel wide or high.
              // From a 4x1 level, both values of dy read row 0, so n is still 4 and the average
              // stays correct.
              uint32_t sx = std::min(src.width - 1, x * 2 + dx), sy = std::min(src.height - 1, y * 2 + dy);
              uint32_t p;
              std::memcpy(&p, src.bytes.data() + (static_cast<size_t>(sy) * src.width + sx) * 4, 4);
              for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
              ++n;
            }
          uint32_t out = 0;
          // Adding n / 2 rounds to nearest: channel values 0, 0, 1, 1 sum to 2, and (2 + 2) / 4
          // gives 1. The largest result is (1020 + 2) / 4 = 255, so a channel cannot spill into
          // its neighbour.
          for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (c * 8);
          std::memcpy(dst.bytes.data() + (static_cast<size_t>(y) * dst.width + x) * 4, &out, 4);
        }
    }
  }
  int id() const { return id_; }
  uint32_t usage() const { return usage_; }

 private:
  uint32_t usage_;
  Format format_;
  int id_;
  std::vector<Plane> levels_;
  // Holds an entry just for the levels locked now; the presence of the key is what counts, not the
  // value.
  std::map<uint32_t, bool> locked_;
};

NullSurface::NullSurface(Pool pool, std::shared_ptr<LiveCounts> counts, SurfaceDesc desc, NullTexture* owner,
                         Plane* plane)
    : RefCounted(pool, std::move(counts)), desc_(desc), owner_(owner), plane_(plane) {
  if (owner_) owner_->AddRef();
  // A standalone surface gets 4 bytes per pixel whatever its format says. Clear and ReadPixels,
  // which handle 4-byte pixels only, therefore work on a back buffer of any format.
  if (!plane_) {
    own_.Allocate(desc.width, desc.height, 4);
    plane_ = &own_;
  }
}
NullSurface::~NullSurface() {
  // This may be the last reference, which frees the texture and the level behind plane_, so
  // nothing may use the plane after it.
  if (owner_) owner_->Release();
}
// Returns a new reference that the caller must release, or null for a standalone surface.
Texture* NullSurface::GetContainer() {
  if (owner_) owner_->AddRef();
  return owner_;
}

// Storage and lock rules shared by the vertex and index buffers, which forward to it and drop the
// lock flags. A buffer can have one lock at a time.
class NullBuffer {
 public:
  explicit NullBuffer(uint32_t bytes) : bytes_(bytes) {}
  Result Lock(uint32_t offset, uint32_t size, void** out) {
    if (!out || locked_ || offset > bytes_.size()) return kInvalidCall;
    // Size 0 means everything from offset to the end. This is done before the range check so that
    // the check sees the real length.
    if (size == 0) size = static_cast<uint32_t>(bytes_.size()) - offset;
    // Comparing with the space left avoids a wrapping sum: in a 16-byte buffer, offset 8 and size
    // 0xFFFFFFFC would add up to 4 in 32 bits and look valid, while here the size is compared with
    // 8 and refused.
    if (size > bytes_.size() - offset) return kInvalidCall;
    *out = bytes_.data() + offset;
    locked_ = true;
    return kOk;
  }
  Result Unlock() {
    if (!locked_) return kInvalidCall;
    locked_ = false;
    return kOk;
  }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
};

class NullVertexBuffer : public RefCounted<VertexBuffer> {
 public:
  NullVertexBuffer(Pool pool, std::shared_ptr<LiveCounts> c, uint32_t bytes) : RefCounted(pool, std::move(c)), b_(bytes) {}
  uint32_t GetSize() const override { return b_.size(); }
  Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return b_.Lock(offset, size, out); }
  Result Unlock() override { return b_.Unlock(); }

 private:
  NullBuffer b_;
};

class NullIndexBuffer : public RefCounted<IndexBuffer> {
 public:
  NullIndexBuffer(Pool pool, std::shared_ptr<LiveCounts> c, uint32_t bytes, IndexFormat f)
      : RefCounted(pool, std::move(c)), b_(bytes), format_(f) {}
  uint32_t GetSize() const override { return b_.size(); }
  IndexFormat GetFormat() const override { return format_; }
  Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override { return b_.Lock(offset, size, out); }
  Result Unlock() override { return b_.Unlock(); }

 private:
  NullBuffer b_;
  IndexFormat format_;
};

// Uniforms get locations on first request, so effects can set them by name.
class NullProgram : public RefCounted<Program> {
 public:
  NullProgram(std::shared_ptr<LiveCounts> c, NullDevice* dev, int id) : RefCounted(Pool::Managed, std::move(c)), dev_(dev), id_(id) {}
  // A location is the name's index in names_. Names are only appended, so a location stays valid
  // for the program's life, and asking again for a name returns the same one. Any non-null name is
  // accepted, whether or not the shader source mentions it.
  int32_t GetUniformLocation(const char* name) override {
    if (!name) return -1;
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end()) return static_cast<int32_t>(it - names_.begin());
    names_.push_back(name);
    return static_cast<int32_t>(names_.size() - 1);
  }
  void SetFloats(int32_t loc, const float* v, uint32_t comps, uint32_t count) override {
    // Location -1 and other unknown locations are ignored without a line, so callers need not test
    // what they got from GetUniformLocation(nullptr).
    if (loc < 0 || loc >= static_cast<int32_t>(names_.size()) || !v) return;
    std::string line = "Uniform " + names_[loc];
    // Only the first 16 values go into the line, which keeps large arrays from swelling the
    // record. With comps 4 and count 2, eight values are written.
    for (uint32_t i = 0; i < comps * count && i < 16; ++i) {
      char b[24];
      std::snprintf(b, sizeof b, " %g", v[i]);
      line += b;
    }
    dev_->Record(line);
  }
  void SetInts(int32_t loc, const int32_t* v, uint32_t comps, uint32_t count) override {
    if (loc < 0 || loc >= static_cast<int32_t>(names_.size()) || !v) return;
    std::string line = "Uniform " + names_[loc];
    for (uint32_t i = 0; i < comps * count && i < 16; ++i) line += " " + std::to_string(v[i]);
    dev_->Record(line);
  }
  void SetMatrices(int32_t loc, const Matrix* m, uint32_t count) override {
    if (loc < 0 || loc >= static_cast<int32_t>(names_.size()) || !m) return;
    // Just the number of matrices is recorded, so a test can see that an upload happened but not
    // its values.
    dev_->Record("Uniform " + names_[loc] + " matrix x" + std::to_string(count));
  }
  void SetSamplerStage(int32_t loc, uint32_t stage) override {
    if (loc < 0 || loc >= static_cast<int32_t>(names_.size())) return;
    dev_->Record("Uniform " + names_[loc] + " stage " + std::to_string(stage));
  }
  int id() const { return id_; }

 private:
  // A plain pointer with no reference: the setters record through it, so they must not be called
  // once the device is gone.
  NullDevice* dev_;
  int id_;
  std::vector<std::string> names_;
};

}  // namespace

// Keeps the resource types out of the header. The Ref members are the current bindings and hold
// references, while backBuffer and autoDepth are raw pointers whose references must be released by
// hand.
struct NullDevice::Impl {
  // Shared ownership lets a resource that outlives the device still reach the counters after Impl
  // is deleted.
  std::shared_ptr<LiveCounts> counts = std::make_shared<LiveCounts>();
  NullSurface* backBuffer = nullptr;
  NullSurface* autoDepth = nullptr;
  Ref<Surface> target, depth;
  Ref<Texture> textures[kMaxSamplers];
  Ref<VertexBuffer> stream;
  Ref<IndexBuffer> indices;
  Ref<Program> program;
  int nextId = 1;
  // Keyed by bare address. Entries are not removed when a resource goes, but Register overwrites
  // the entry when a new resource gets the same address.
  std::map<const void*, int> ids;  // resource -> id for the record

  std::string Name(const void* p) const {
    if (!p) return "null";
    auto it = ids.find(p);
    // A resource that was not registered with this device, such as one from another device, shows
    // as res#?.
    return it == ids.end() ? "res#?" : "res#" + std::to_string(it->second);
  }
  int Register(const void* p) {
    int id = nextId++;
    ids[p] = id;
    return id;
  }
};

// The type is checked at run time, so another kind of device, or null, gives null.
NullDevice* AsNullDevice(Device* device) { return dynamic_cast<NullDevice*>(device); }

Device* CreateNullDevice(const PresentParams& params) { return new NullDevice(params); }

// Fills in each missing dimension on its own: 0x600 becomes 1280x600. Both the constructor and
// Reset need it, because the back buffer is allocated from these sizes.
static PresentParams Sized(PresentParams p) {
  if (p.backBufferWidth == 0) p.backBufferWidth = 1280;
  if (p.backBufferHeight == 0) p.backBufferHeight = 720;
  return p;
}

NullDevice::NullDevice(const PresentParams& params) : impl_(new Impl) {
  // CreateTexture checks sizes against these caps, so changing them through SetCaps also changes
  // which textures can be made.
  caps_ = {0xFFFE0200, 0xFFFF0200, 4096, 4096, false, 256ull << 20};
  // Must come before the surfaces are described, as their formats and sizes are read from params_.
  ResetStates(Sized(params));
  SurfaceDesc bd{params_.backBufferFormat, Usage::RenderTarget, Pool::Default, params_.backBufferWidth,
                 params_.backBufferHeight};
  // The device's own surfaces do not count as the caller's default-pool resources.
  impl_->backBuffer = new NullSurface(Pool::Default, nullptr, bd, nullptr, nullptr);
  // The back buffer now has two holders, the creation reference in Impl and the binding. Binding
  // another target therefore does not destroy it.
  impl_->target.Set(impl_->backBuffer);
  if (params_.autoDepthStencil) {
    SurfaceDesc dd{params_.autoDepthStencilFormat, Usage::DepthStencil, Pool::Default, bd.width, bd.height};
    impl_->autoDepth = new NullSurface(Pool::Default, nullptr, dd, nullptr, nullptr);
    impl_->depth.Set(impl_->autoDepth);
  }
}

NullDevice::~NullDevice() {
  // Bindings are dropped before counting, so a resource kept alive only by being bound is freed
  // and not reported. What remains in the count is held from outside the device.
  impl_->target.Reset();
  impl_->depth.Reset();
  for (auto& t : impl_->textures) t.Reset();
  impl_->stream.Reset();
  impl_->indices.Reset();
  impl_->program.Reset();
  if (impl_->backBuffer) impl_->backBuffer->Release();
  if (impl_->autoDepth) impl_->autoDepth->Release();
  if (impl_->counts->total > 0)
    sys::WriteDebug("gpu: null device released with " + std::to_string(impl_->counts->total.load()) +
                    " resources alive\n");
  delete impl_;
}

// Matching is on plain text, so a short prefix can take in other calls: "SetTexture" also counts
// SetTextureStageState lines, while "SetTexture " with a trailing space does not. An empty prefix
// counts every line.
int NullDevice::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const auto& c : calls_)
    if (c.compare(0, prefix.size(), prefix) == 0) ++n;
  return n;
}

void NullDevice::TargetSize(uint32_t* width, uint32_t* height) const {
  SurfaceDesc d{};
  // Without a bound target the size is reported as 0x0.
  if (impl_->target) impl_->target->GetDesc(&d);
  *width = d.width;
  *height = d.height;
}

Result NullDevice::TestCooperativeLevel() {
  Result r = StatefulDevice::TestCooperativeLevel();
  // Only answers other than kOk are recorded, so polling a healthy device each frame leaves no
  // lines.
  if (r != kOk) Record("TestCooperativeLevel " + Hex(static_cast<uint32_t>(r)));
  return r;
}

int NullDevice::DefaultPoolResourceCount() const { return impl_->counts->defaultPool; }

// Works in two stages: bindings return to their defaults and the reset is checked, then the
// device's surfaces are rebuilt with the new parameters. A refused reset keeps the old surfaces
// and parameters, but the bindings have been dropped by then.
Result NullDevice::Reset(const PresentParams& in) {
  PresentParams params = Sized(in);
  // The device's bindings go back to their defaults first, so only the caller's own
  // references keep default-pool resources alive.
  for (auto& t : impl_->textures) t.Reset();
  impl_->stream.Reset();
  impl_->indices.Reset();
  impl_->program.Reset();
  impl_->target.Set(impl_->backBuffer);
  impl_->depth.Set(impl_->autoDepth);
  Result r = CheckResetAllowed();
  Record("Reset " + Hex(static_cast<uint32_t>(r)));
  if (Failed(r)) {
    // A refused reset on a healthy device leaves it needing one, so Present fails from then on. A
    // loss already in progress keeps its own state.
    if (loss_ == SimulatedLoss::None) loss_ = SimulatedLoss::NotReset;
    return r;
  }
  // The binding and the creation reference both have to go, or the old surface would stay alive
  // beside its replacement.
  impl_->target.Reset();
  impl_->depth.Reset();
  impl_->backBuffer->Release();
  if (impl_->autoDepth) impl_->autoDepth->Release();
  // The new parameters may ask for no depth surface. Clearing the pointer keeps the destructor and
  // the next Reset from releasing the old one again.
  impl_->autoDepth = nullptr;
  ResetStates(params);
  SurfaceDesc bd{params_.backBufferFormat, Usage::RenderTarget, Pool::Default, params_.backBufferWidth,
                 params_.backBufferHeight};
  impl_->backBuffer = new NullSurface(Pool::Default, nullptr, bd, nullptr, nullptr);
  impl_->target.Set(impl_->backBuffer);
  if (params_.autoDepthStencil) {
    SurfaceDesc dd{params_.autoDepthStencilFormat, Usage::DepthStencil, Pool::Default, bd.width, bd.height};
    impl_->autoDepth = new NullSurface(Pool::Default, nullptr, dd, nullptr, nullptr);
    impl_->depth.Set(impl_->autoDepth);
  }
  return kOk;
}

void NullDevice::SimulateDeviceLoss(int lostAnswers) {
  StatefulDevice::SimulateDeviceLoss(lostAnswers);
  Record("SimulateDeviceLoss " + std::to_string(lostAnswers));
}

Result NullDevice::GetCaps(DeviceCaps* out) const {
  if (!out) return kInvalidCall;
  *out = caps_;
  return kOk;
}

Result NullDevice::BeginScene() {
  if (inScene_) return kInvalidCall;
  inScene_ = true;
  Record("BeginScene");
  return kOk;
}

Result NullDevice::EndScene() {
  if (!inScene_) return kInvalidCall;
  inScene_ = false;
  Record("EndScene");
  return kOk;
}

// The call is recorded even during a simulated loss, but only a successful one adds to
// PresentCount.
Result NullDevice::Present() {
  Record("Present");
  if (loss_ != SimulatedLoss::None) return kDeviceLost;
  ++presents_;
  return kOk;
}

void NullDevice::SetFramePacing(bool enabled) { Record(std::string("SetFramePacing ") + (enabled ? "1" : "0")); }

// Fills colour only; the depth and stencil values go into the record and touch no memory. On a
// lost device the call is still recorded and reported as kOk, but the pixels stay as they were.
Result NullDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  char b[96];
  std::snprintf(b, sizeof b, "Clear %u %s %g %u", flags, Hex(argb).c_str(), z, stencil);
  Record(b);
  if (Lost()) return kOk;
  // The cast is unchecked, so a bound target must be a surface of this device type.
  auto* t = static_cast<NullSurface*>(impl_->target.get());
  if ((flags & ClearFlags::Target) && t && t->plane()->bpp == 4) {
    Plane* p = t->plane();
    const Viewport& vp = state_.viewport;
    // One row of the colour, copied into each row of the viewport: clears of large
    // targets are frequent in the tests and fuzz runs that use this device.
    const uint64_t x1 = std::min<uint64_t>(uint64_t(vp.x) + vp.width, p->width);
    // A viewport that starts at or beyond the right edge clears nothing; without this test the row
    // length would come from a negative difference.
    if (x1 > vp.x) {
      std::vector<uint32_t> row(static_cast<size_t>(x1 - vp.x), argb);
      for (uint32_t y = vp.y; y < vp.y + vp.height && y < p->height; ++y)
        std::memcpy(p->bytes.data() + (static_cast<size_t>(y) * p->width + vp.x) * 4, row.data(), row.size() * 4);
    }
  }
  return kOk;
}

// The base class stores the state and gives the result. The line is written whatever that result
// is, so the record shows what was asked for, including refused values.
Result NullDevice::SetRenderState(RenderState state, uint32_t value) {
  Result r = StatefulDevice::SetRenderState(state, value);
  Record(std::string("SetRenderState ") + RenderStateName(state) + " " + std::to_string(value));
  return r;
}

Result NullDevice::SetTextureStageState(uint32_t stage, StageState state, uint32_t value) {
  Result r = StatefulDevice::SetTextureStageState(stage, state, value);
  Record("SetTextureStageState " + std::to_string(stage) + " " + StageStateName(state) + " " +
         std::to_string(value));
  return r;
}

Result NullDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
  Result r = StatefulDevice::SetSamplerState(stage, state, value);
  Record("SetSamplerState " + std::to_string(stage) + " " + SamplerStateName(state) + " " + std::to_string(value));
  return r;
}

Result NullDevice::SetTransform(TransformKind kind, const Matrix& m) {
  Record(std::string("SetTransform ") + TransformName(kind));
  return StatefulDevice::SetTransform(kind, m);
}

Result NullDevice::SetLight(uint32_t index, const Light& light) {
  Record("SetLight " + std::to_string(index));
  return StatefulDevice::SetLight(index, light);
}

Result NullDevice::LightEnable(uint32_t index, bool enable) {
  Record("LightEnable " + std::to_string(index) + (enable ? " 1" : " 0"));
  return StatefulDevice::LightEnable(index, enable);
}

Result NullDevice::SetMaterial(const Material& m) {
  Record("SetMaterial");
  return StatefulDevice::SetMaterial(m);
}

Result NullDevice::SetViewport(const Viewport& vp) {
  Record("SetViewport " + std::to_string(vp.x) + " " + std::to_string(vp.y) + " " + std::to_string(vp.width) +
         " " + std::to_string(vp.height));
  return StatefulDevice::SetViewport(vp);
}

Result NullDevice::SetVertexFormat(uint32_t fvf) {
  Record("SetVertexFormat " + Hex(fvf));
  return StatefulDevice::SetVertexFormat(fvf);
}

Result NullDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                                 Pool pool, Texture** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  // Depth formats are refused because they go through CreateDepthStencilSurface. A format without
  // a pixel size could not be given storage.
  if (width == 0 || height == 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
      BytesPerPixel(format) == 0 || format == Format::D24S8 || format == Format::D16)
    return kInvalidCall;
  if ((usage & Usage::RenderTarget) && pool != Pool::Default) return kInvalidCall;
  // Counts the levels down to 1x1, led by the longer side: 256x64 gives 9, since 256 >> 8 is 1 and
  // 256 >> 9 is 0.
  uint32_t full = 1;
  while ((width >> full) > 0 || (height >> full) > 0) ++full;
  if (levels == 0 || levels > full) levels = full;
  // A render target has one level, whatever was requested.
  if (usage & Usage::RenderTarget) levels = 1;
  // The texture is given nextId before Register uses and advances it, so its own id and the one in
  // the record agree. Registering anything between these two statements would break that.
  auto* t = new NullTexture(pool, impl_->counts, width, height, levels, usage, format, impl_->nextId);
  impl_->Register(t);
  *out = t;
  Record("CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " " + impl_->Name(t));
  return kOk;
}

Result NullDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (width == 0 || height == 0 || (format != Format::D24S8 && format != Format::D16)) return kInvalidCall;
  SurfaceDesc d{format, Usage::DepthStencil, Pool::Default, width, height};
  auto* s = new NullSurface(Pool::Default, impl_->counts, d, nullptr, nullptr);
  impl_->Register(s);
  *out = s;
  Record("CreateDepthStencilSurface " + std::to_string(width) + "x" + std::to_string(height) + " " + impl_->Name(s));
  return kOk;
}

Result NullDevice::CreateVertexBuffer(uint32_t bytes, uint32_t, Pool pool, VertexBuffer** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  // The limit is 256 MiB, or 268435456 bytes. Buffers are registered so that later lines can name
  // them, but creating one adds no line.
  if (bytes == 0 || bytes > (256u << 20)) return kInvalidCall;
  auto* b = new NullVertexBuffer(pool, impl_->counts, bytes);
  impl_->Register(b);
  *out = b;
  return kOk;
}

Result NullDevice::CreateIndexBuffer(uint32_t bytes, uint32_t, IndexFormat format, Pool pool, IndexBuffer** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (bytes == 0 || bytes > (256u << 20)) return kInvalidCall;
  auto* b = new NullIndexBuffer(pool, impl_->counts, bytes, format);
  impl_->Register(b);
  *out = b;
  return kOk;
}

Result NullDevice::CreateProgram(const std::string& vs, const std::string& fs, Program** out, std::string* log) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  // Empty source is the only compile failure this device reports; log is written just in that case
  // and may be null.
  if (vs.empty() || fs.empty()) {
    if (log) *log = "empty shader source";
    return kFail;
  }
  auto* p = new NullProgram(impl_->counts, this, impl_->nextId);
  impl_->Register(p);
  *out = p;
  Record("CreateProgram " + impl_->Name(p));
  return kOk;
}

Result NullDevice::SetTexture(uint32_t stage, Texture* texture) {
  // As on the real device: a system-memory texture is the processor's, not a stage's.
  if (stage >= kMaxSamplers || (texture && texture->GetPool() == Pool::SystemMem)) return kInvalidCall;
  // The stage holds a reference until it is replaced, so the caller may release a bound texture.
  // Null unbinds the stage and is recorded as "null".
  impl_->textures[stage].Set(texture);
  Record("SetTexture " + std::to_string(stage) + " " + impl_->Name(texture));
  return kOk;
}

// The pointer is borrowed: no reference is added, unlike the surface getters below, so the caller
// must not release it.
Texture* NullDevice::GetTexture(uint32_t stage) const {
  return stage < kMaxSamplers ? impl_->textures[stage].get() : nullptr;
}

// Only target 0 exists, and it cannot be unbound with null.
Result NullDevice::SetRenderTarget(uint32_t index, Surface* surface) {
  if (index != 0 || !surface) return kInvalidCall;
  SurfaceDesc d{};
  surface->GetDesc(&d);
  if (!(d.usage & Usage::RenderTarget)) return kInvalidCall;
  impl_->target.Set(surface);
  // Changing the target sets the viewport to the whole surface with depth range 0 to 1. The state
  // is written directly, so no SetViewport line appears in the record.
  state_.viewport = {0, 0, d.width, d.height, 0, 1};
  Record("SetRenderTarget " + std::string(surface == impl_->backBuffer ? "backbuffer" : "surface"));
  return kOk;
}

Result NullDevice::GetRenderTarget(uint32_t index, Surface** out) {
  if (index != 0 || !out) return kInvalidCall;
  *out = impl_->target.get();
  // The caller receives its own reference and must release it.
  if (*out) (*out)->AddRef();
  return *out ? kOk : kNotAvailable;
}

// Null is allowed here and unbinds the depth surface. Its size is not compared with the target's.
Result NullDevice::SetDepthStencilSurface(Surface* surface) {
  if (surface) {
    SurfaceDesc d{};
    surface->GetDesc(&d);
    if (!(d.usage & Usage::DepthStencil)) return kInvalidCall;
  }
  impl_->depth.Set(surface);
  Record(std::string("SetDepthStencilSurface ") + (surface ? "surface" : "null"));
  return kOk;
}

Result NullDevice::GetDepthStencilSurface(Surface** out) {
  if (!out) return kInvalidCall;
  *out = impl_->depth.get();
  if (!*out) return kNotAvailable;
  (*out)->AddRef();
  return kOk;
}

Result NullDevice::GetBackBuffer(Surface** out) {
  if (!out) return kInvalidCall;
  impl_->backBuffer->AddRef();
  *out = impl_->backBuffer;
  return kOk;
}

Result NullDevice::SetStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  impl_->stream.Set(buffer);
  Record("SetStreamSource " + impl_->Name(buffer) + " " + std::to_string(offset) + " " + std::to_string(stride));
  return kOk;
}

Result NullDevice::SetIndices(IndexBuffer* buffer) {
  impl_->indices.Set(buffer);
  Record("SetIndices " + impl_->Name(buffer));
  return kOk;
}

Result NullDevice::SetProgram(Program* program) {
  impl_->program.Set(program);
  Record("SetProgram " + impl_->Name(program));
  return kOk;
}

// A draw without a vertex buffer fails before Record, so the record holds accepted draws only.
// Ranges are not checked against the buffer.
Result NullDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t count) {
  if (!impl_->stream) return kInvalidCall;
  Record(std::string("DrawPrimitive ") + PrimitiveName(type) + " " + std::to_string(startVertex) + " " +
         std::to_string(count));
  // Draws on a lost device still succeed and are recorded, but DrawCount leaves them out.
  if (!Lost()) ++draws_;
  return kOk;
}

Result NullDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t vertexCount,
                                        uint32_t startIndex, uint32_t count) {
  if (!impl_->stream || !impl_->indices) return kInvalidCall;
  Record(std::string("DrawIndexedPrimitive ") + PrimitiveName(type) + " " + std::to_string(baseVertex) + " " +
         std::to_string(vertexCount) + " " + std::to_string(startIndex) + " " + std::to_string(count));
  if (!Lost()) ++draws_;
  return kOk;
}

// The vertices are tested for null but not read, so nothing of their contents reaches the record.
Result NullDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t count, const void* vertices, uint32_t stride) {
  if (!vertices || stride == 0) return kInvalidCall;
  Record(std::string("DrawPrimitiveUP ") + PrimitiveName(type) + " " + std::to_string(count));
  if (!Lost()) ++draws_;
  return kOk;
}

Result NullDevice::DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t, uint32_t vertexCount, uint32_t count,
                                          const void* indices, IndexFormat, const void* vertices, uint32_t stride) {
  if (!vertices || !indices || stride == 0) return kInvalidCall;
  Record(std::string("DrawIndexedPrimitiveUP ") + PrimitiveName(type) + " " + std::to_string(vertexCount) + " " +
         std::to_string(count));
  if (!Lost()) ++draws_;
  return kOk;
}

// Copies raw 4-byte pixels from a render target, or from the back buffer when surface is null. It
// adds no line and still works during a simulated loss.
Result NullDevice::ReadPixels(Surface* surface, const Rect* rect, uint32_t* argb, int32_t pitch) {
  auto* s = static_cast<NullSurface*>(surface ? surface : impl_->backBuffer);
  if (!argb || !(s->desc().usage & Usage::RenderTarget) || s->plane()->bpp != 4) return kInvalidCall;
  Plane* p = s->plane();
  Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(p->width), static_cast<int32_t>(p->height)};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
      r.right > static_cast<int32_t>(p->width) || r.bottom > static_cast<int32_t>(p->height))
    return kInvalidCall;
  // The output starts at the rectangle's corner and pitch counts bytes, not pixels. A rectangle of
  // left 10, top 20, right 14, bottom 22 writes two rows of 16 bytes, the second at byte offset
  // pitch.
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(argb) + static_cast<size_t>(y - r.top) * pitch,
                p->bytes.data() + (static_cast<size_t>(y) * p->width + r.left) * 4,
                static_cast<size_t>(r.right - r.left) * 4);
  return kOk;
}

// The new device has its own Impl, so its resource counts, ids and record are separate. The line
// about its creation goes to this device's record.
Result NullDevice::CreateSharedDevice(const PresentParams& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = new NullDevice(params);
  Record("CreateSharedDevice");
  return kOk;
}

}  // namespace gpu
