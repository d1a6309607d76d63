// The graphics device the engine draws with. The engine was written for a fixed-function
// device with render states, texture stages, lights, pre-transformed vertices and
// reference-counted resources; this interface keeps that model so the drawing code reads
// the same, while the backends are OpenGL 3.3 core (gl_device.h, platform code only) and a
// null device that records what it is asked to do (tests without a display).
//
// Conventions every backend keeps:
// - Matrices are row-major, applied to row vectors (v' = v * M), left-handed; the world,
//   view and projection chain is world * view * proj. Clip-space depth runs 0..1.
// - Pixel centres sit at integer coordinates: a pre-transformed vertex at x = 0.0 hits the
//   centre of pixel column 0. Code that wants texel centres subtracts 0.5 itself.
// - Colours are packed 0xAARRGGBB; texture rows run top to bottom (row 0 is v = 0).
// - Results are HRESULT-style codes: 0 or positive is success, negative a failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/vertex_formats.h"

namespace gpu {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kFail = static_cast<int32_t>(0x80004005u);
constexpr Result kInvalidArg = static_cast<int32_t>(0x80070057u);
constexpr Result kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr Result kDeviceLost = static_cast<int32_t>(0x88760868u);      // wait, then test again
constexpr Result kDeviceNotReset = static_cast<int32_t>(0x88760869u);  // Reset now
constexpr Result kInvalidCall = static_cast<int32_t>(0x8876086Cu);
constexpr Result kNotAvailable = static_cast<int32_t>(0x8876086Au);
inline bool Failed(Result r) { return r < 0; }
inline bool Succeeded(Result r) { return r >= 0; }

// ---------------------------------------------------------------------------------------
// Small value types

// 4x4 row-major matrix, m[row * 4 + col]; the translation sits in m[12..14].
struct Matrix {
  float m[16];
  static Matrix Identity() {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  }
  float& operator()(int row, int col) { return m[row * 4 + col]; }
  float operator()(int row, int col) const { return m[row * 4 + col]; }
};
Matrix Multiply(const Matrix& a, const Matrix& b);  // a then b for row vectors: a * b

struct Vec3 {
  float x, y, z;
};
struct Color4 {
  float r, g, b, a;
};
Color4 ColorFromArgb(uint32_t argb);
uint32_t ArgbFromColor(const Color4& c);  // clamped, rounded

struct Rect {
  int32_t left, top, right, bottom;
};

struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

// A light as the fixed-function pipeline knows it. The GL backend evaluates directional
// lights; point and spot lights are accepted and stored, and lit as directional ones.
struct Light {
  LightType type = LightType::Directional;
  Color4 diffuse{1, 1, 1, 0};
  Color4 specular{0, 0, 0, 0};
  Color4 ambient{0, 0, 0, 0};
  Vec3 position{0, 0, 0};
  Vec3 direction{0, 0, 1};
  float range = 0, falloff = 0;
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
};

struct Material {
  Color4 diffuse{1, 1, 1, 1};
  Color4 ambient{0, 0, 0, 0};
  Color4 specular{0, 0, 0, 0};
  Color4 emissive{0, 0, 0, 0};
  float power = 0;
};

// ---------------------------------------------------------------------------------------
// State names and values

enum class RenderState : uint32_t {
  ZEnable,                  // bool [true when an automatic depth surface exists]
  ZWriteEnable,             // bool [true]
  ZFunc,                    // CompareFunc [LessEqual]
  AlphaTestEnable,          // bool [false]
  AlphaRef,                 // 0..255 [0]
  AlphaFunc,                // CompareFunc [Always]
  AlphaBlendEnable,         // bool [false]
  SrcBlend,                 // BlendMode [One]
  DestBlend,                // BlendMode [Zero]
  BlendOp,                  // BlendOperation [Add]
  SeparateAlphaBlendEnable, // bool [false]
  SrcBlendAlpha,            // BlendMode [One]
  DestBlendAlpha,           // BlendMode [Zero]
  BlendOpAlpha,             // BlendOperation [Add]
  BlendFactor,              // 0xAARRGGBB [0xFFFFFFFF]
  ColorWriteEnable,         // bits 1 r, 2 g, 4 b, 8 a [0xF]
  CullMode,                 // Cull [CounterClockwise]
  FillMode,                 // Fill [Solid]
  ShadeMode,                // Shade [Gouraud]; Flat takes each triangle's first vertex
  DitherEnable,             // bool [false], stored only
  Lighting,                 // bool [true]
  Ambient,                  // 0xAARRGGBB [0]
  SpecularEnable,           // bool [false]
  NormalizeNormals,         // bool [false]
  ColorVertex,              // bool [true]
  LocalViewer,              // bool [true]
  DiffuseMaterialSource,    // MaterialSource [Color1]
  SpecularMaterialSource,   // MaterialSource [Color2]
  AmbientMaterialSource,    // MaterialSource [Material]
  EmissiveMaterialSource,   // MaterialSource [Material]
  FogEnable,                // bool [false]
  FogColor,                 // 0xAARRGGBB [0]
  FogVertexMode,            // FogMode [None]
  FogTableMode,             // FogMode [None]
  FogStart,                 // float bits [0.0]
  FogEnd,                   // float bits [1.0]
  FogDensity,               // float bits [1.0]
  RangeFogEnable,           // bool [false]
  TextureFactor,            // 0xAARRGGBB [0xFFFFFFFF]
  StencilEnable,            // bool [false]
  StencilFunc,              // CompareFunc [Always]
  StencilRef,               // [0]
  StencilMask,              // [0xFFFFFFFF]
  StencilWriteMask,         // [0xFFFFFFFF]
  StencilFail,              // StencilOperation [Keep]
  StencilZFail,             // StencilOperation [Keep]
  StencilPass,              // StencilOperation [Keep]
  ScissorTestEnable,        // bool [false]
  // Vertex blending: n (1..3) blends each vertex by n stored weights and one more that is
  // one minus their sum, over world matrices 0..n (0 [default]: world matrix 0 only).
  // With IndexedVertexBlendEnable the vertex's four blend indices choose the matrices
  // (0..kMaxWorldMatrices-1); with 0 and indices, index 0 alone chooses.
  VertexBlend,              // 0..3 [0]
  IndexedVertexBlendEnable, // bool [false]
  Count
};

enum class CompareFunc : uint32_t {
  Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always
};
enum class BlendMode : uint32_t {
  Zero = 1, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
  DestColor, InvDestColor, SrcAlphaSat, BlendFactor = 14, InvBlendFactor
};
enum class BlendOperation : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class Cull : uint32_t { None = 1, Clockwise, CounterClockwise };
enum class Fill : uint32_t { Point = 1, Wireframe, Solid };
enum class Shade : uint32_t { Flat = 1, Gouraud };
enum class StencilOperation : uint32_t {
  Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr
};
enum class FogMode : uint32_t { None = 0, Exp, Exp2, Linear };
enum class MaterialSource : uint32_t { Material = 0, Color1, Color2 };

// Texture stages combine the texture, the interpolated colour and the texture factor.
constexpr int kMaxTextureStages = 2;

enum class StageState : uint32_t {
  ColorOp,                // TextureOp [stage 0 Modulate, others Disable]
  ColorArg1,              // TextureArg [Texture]
  ColorArg2,              // TextureArg [Current]
  AlphaOp,                // TextureOp [stage 0 SelectArg1, others Disable]
  AlphaArg1,              // TextureArg [Texture]
  AlphaArg2,              // TextureArg [Current]
  TexCoordIndex,          // which vertex coordinate set [stage number]
  TextureTransformFlags,  // TextureTransform [Disable]
  Count
};
enum class TextureOp : uint32_t {
  Disable = 1, SelectArg1, SelectArg2, Modulate, Modulate2x, Modulate4x, Add, AddSigned,
  AddSigned2x, Subtract, AddSmooth, BlendDiffuseAlpha, BlendTextureAlpha, BlendFactorAlpha,
  BlendTextureAlphaPM, BlendCurrentAlpha
};
// Argument source in the low bits, modifiers or'ed in.
namespace TextureArg {
constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, Factor = 3, Specular = 4;
constexpr uint32_t SourceMask = 0x0F;
constexpr uint32_t Complement = 0x10, AlphaReplicate = 0x20;
}  // namespace TextureArg
// Texture coordinate transform: Count2 multiplies (u, v, 1, 0) by the stage's texture
// matrix and keeps x, y.
enum class TextureTransform : uint32_t { Disable = 0, Count2 = 2 };

enum class SamplerState : uint32_t {
  AddressU,   // TextureAddress [Wrap]
  AddressV,   // TextureAddress [Wrap]
  MagFilter,  // TextureFilter [Point]
  MinFilter,  // TextureFilter [Point]
  MipFilter,  // TextureFilter [None]
  BorderColor,  // 0xAARRGGBB [0]
  // Added to the level of detail the sampler computes before it picks a mip level:
  // negative sharpens, positive blurs. Float bits, as SetRenderStateF writes [0.0].
  MipMapLodBias,
  Count
};
enum class TextureAddress : uint32_t { Wrap = 1, Mirror, Clamp, Border };
enum class TextureFilter : uint32_t { None = 0, Point, Linear, Anisotropic };

enum class TransformKind : uint32_t { World, View, Projection, Texture0, Texture1, Count };
// World matrices that vertex blending indexes; matrix 0 is TransformKind::World.
constexpr uint32_t kMaxWorldMatrices = 48;

enum class PrimitiveType : uint32_t {
  PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan
};

// Vertex layout bits. Attributes are packed in this order: position (XYZ: 3 floats, or
// XYZRHW: 4 floats), blend weights (n floats), blend indices (4 bytes), normal (3 floats),
// diffuse (0xAARRGGBB), specular (0xAARRGGBB), texture coordinate sets (2 floats each).
namespace Fvf {
constexpr uint32_t Xyz = 0x0001;
constexpr uint32_t XyzRhw = 0x0002;
constexpr uint32_t Normal = 0x0004;
constexpr uint32_t Diffuse = 0x0008;
constexpr uint32_t Specular = 0x0010;
constexpr uint32_t BlendIndices = 0x0020;    // four unsigned bytes after the weights
constexpr uint32_t WeightShift = 8;          // bits 8..10: number of blend weights 0..4
constexpr uint32_t WeightMask = 0x0700;
constexpr uint32_t TexShift = 12;            // bits 12..13: texture coordinate sets 0..2
constexpr uint32_t TexMask = 0x3000;
constexpr uint32_t Tex1 = 1u << TexShift;
constexpr uint32_t Tex2 = 2u << TexShift;
constexpr uint32_t Weights(uint32_t n) { return n << WeightShift; }
// The formats of vertex_formats.h.
constexpr uint32_t kScreen = XyzRhw | Diffuse | Tex1;          // ScreenVertex
constexpr uint32_t kNormalTex = Xyz | Normal | Tex1;           // NormalTexVertex
constexpr uint32_t kColorTex = Xyz | Diffuse | Tex1;           // ColorTexVertex
constexpr uint32_t kNormalColorTex = Xyz | Normal | Diffuse | Tex1;  // NormalColorTexVertex
}  // namespace Fvf
uint32_t VertexSize(uint32_t fvf);  // bytes of one vertex of that layout; 0 when invalid

enum class Format : uint32_t {
  Unknown = 0,
  A8R8G8B8,  // 32-bit, read and written as 0xAARRGGBB
  X8R8G8B8,  // as A8R8G8B8, alpha reads as 255
  A8,        // one byte of alpha; samples as (0, 0, 0, a)
  L8,        // one byte of luminance; samples as (l, l, l, 1)
  R32F,      // one float; samples as (r, 1, 1, 1)
  D24S8,     // depth surfaces
  D16
};
uint32_t BytesPerPixel(Format f);

// Default-pool resources must be released before Reset succeeds; managed ones survive.
enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2 };
namespace Usage {
constexpr uint32_t RenderTarget = 0x1, DepthStencil = 0x2, Dynamic = 0x200;
}
namespace LockFlags {
constexpr uint32_t ReadOnly = 0x10, Discard = 0x2000, NoOverwrite = 0x1000;
}
namespace ClearFlags {
constexpr uint32_t Target = 1, ZBuffer = 2, Stencil = 4;
}

// ---------------------------------------------------------------------------------------
// Resources. Reference-counted: creation hands out one reference; Release drops one and
// destroys the object at zero. A resource must not outlive its device.

class Resource {
 public:
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual Pool GetPool() const = 0;

 protected:
  virtual ~Resource() = default;
};

struct SurfaceDesc {
  Format format;
  uint32_t usage;
  Pool pool;
  uint32_t width, height;
};

struct LockedRect {
  int32_t pitch;  // bytes from one row to the next
  void* bits;     // first pixel of the locked rectangle
};

class Texture;

// A render-target level of a texture, the back buffer, or a depth-stencil surface.
class Surface : public Resource {
 public:
  virtual Result GetDesc(SurfaceDesc* out) const = 0;
  // The texture this surface is a level of (a new reference), or null.
  virtual Texture* GetContainer() = 0;
};

class Texture : public Resource {
 public:
  virtual uint32_t GetLevelCount() const = 0;
  virtual Result GetLevelDesc(uint32_t level, SurfaceDesc* out) const = 0;
  // Surface of one level, for SetRenderTarget (a new reference in *out).
  virtual Result GetSurfaceLevel(uint32_t level, Surface** out) = 0;
  // Locks a rectangle of one level (null: the whole level). The bits hold the current
  // contents unless LockFlags::Discard is given; for A8R8G8B8 each pixel is a uint32_t
  // 0xAARRGGBB. Render-target textures cannot be locked (kInvalidCall).
  virtual Result LockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual Result UnlockRect(uint32_t level) = 0;
  // Copies pixels in the texture's format into a rectangle of one level (null: all).
  virtual Result Update(uint32_t level, const Rect* rect, const void* pixels, int32_t pitch) = 0;
  // Rebuilds levels 1.. from level 0 with a box filter.
  virtual void GenerateMipSubLevels() = 0;
};

class VertexBuffer : public Resource {
 public:
  virtual uint32_t GetSize() const = 0;
  virtual Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
  virtual Result Unlock() = 0;
};

enum class IndexFormat : uint32_t { Index16 = 16, Index32 = 32 };

class IndexBuffer : public Resource {
 public:
  virtual uint32_t GetSize() const = 0;
  virtual IndexFormat GetFormat() const = 0;
  virtual Result Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
  virtual Result Unlock() = 0;
};

// A linked vertex and fragment program in GLSL 3.30 (the effect layer builds these).
// While one is set on the device it replaces the fixed-function stages; render, sampler
// and depth states still apply. The device supplies these attribute names:
//   in vec4 in_Position; in vec4 in_BlendWeights; in vec4 in_BlendIndices (0..255);
//   in vec3 in_Normal; in vec4 in_Color (diffuse, 0..1); in vec4 in_Specular;
//   in vec2 in_TexCoord0; in vec2 in_TexCoord1;
// and writes gl_Position in the engine's clip convention (depth 0..1, y up); the device
// adapts it to the target. Sampler uniforms are bound by SetSamplerStage.
class Program : public Resource {
 public:
  // Location of a uniform by its GLSL name ("matW[0]", "Diffuse"), -1 when absent.
  virtual int32_t GetUniformLocation(const char* name) = 0;
  // Values of float, vec2..4, int/bool and mat4 uniforms; count for arrays. Matrices are
  // the engine's row-major Matrix; in GLSL "M * v" then applies them as v * M does here.
  virtual void SetFloats(int32_t location, const float* values, uint32_t components,
                         uint32_t count) = 0;
  virtual void SetInts(int32_t location, const int32_t* values, uint32_t components,
                       uint32_t count) = 0;
  virtual void SetMatrices(int32_t location, const Matrix* values, uint32_t count) = 0;
  virtual void SetSamplerStage(int32_t location, uint32_t stage) = 0;
};

// ---------------------------------------------------------------------------------------
// Device

enum class PresentInterval : uint32_t { One = 0, Immediate = 1 };

struct PresentParams {
  uint32_t backBufferWidth = 0, backBufferHeight = 0;  // 0: the window's size
  Format backBufferFormat = Format::A8R8G8B8;  // or X8R8G8B8: alpha stays one, as a desktop format
  bool windowed = true;
  bool autoDepthStencil = true;  // D24S8
  Format autoDepthStencilFormat = Format::D24S8;
  bool lockableBackBuffer = true;
  PresentInterval interval = PresentInterval::One;
};

struct DeviceCaps {
  uint32_t vertexShaderVersion;  // 0xFFFE0000 | major << 8 | minor
  uint32_t pixelShaderVersion;   // 0xFFFF0000 | major << 8 | minor
  uint32_t maxTextureWidth, maxTextureHeight;
  bool powerOfTwoOnly;           // textures must have power-of-two sides
  uint64_t availableTextureMemory;
};

// A state the device is in, as the cooperative-level test reports it.
enum class SimulatedLoss { None, Lost, NotReset };

class Device {
 public:
  virtual ~Device() = default;
  // Releases the device. Resources still alive are reported on the debug output.
  virtual void Release() { delete this; }

  // --- loss and reset
  // kOk while usable, kDeviceLost while lost, kDeviceNotReset when Reset would succeed.
  virtual Result TestCooperativeLevel() = 0;
  // Applies new presentation parameters (size, window mode). Refused with kInvalidCall while
  // default-pool resources (render targets, depth surfaces, default-pool buffers) are
  // alive, and while the device is lost and not yet ready for a reset.
  virtual Result Reset(const PresentParams& params) = 0;
  // Test hook: the device never loses itself on OpenGL, so tests and the harness put it
  // into a lost state: the test reports kDeviceLost for lostAnswers calls (Present also
  // answers kDeviceLost and draws do nothing), then kDeviceNotReset until Reset succeeds.
  virtual void SimulateDeviceLoss(int lostAnswers = 1) = 0;
  virtual SimulatedLoss GetSimulatedLoss() const = 0;
  // Number of default-pool resources alive (what blocks Reset).
  virtual int DefaultPoolResourceCount() const = 0;

  virtual const PresentParams& GetPresentParams() const = 0;
  virtual Result GetCaps(DeviceCaps* out) const = 0;

  // --- frame
  virtual Result BeginScene() = 0;
  virtual Result EndScene() = 0;
  // Shows the back buffer. With PresentInterval::One the frame is paced to the display; a
  // display without vertical sync (software GL, offscreen) is paced to 60 Hz by the device
  // unless pacing is switched off.
  virtual Result Present() = 0;
  virtual void SetFramePacing(bool enabled) = 0;
  // Clears the viewport rectangle of the current target and depth surface (states such
  // as the colour write mask and depth writing do not apply).
  virtual Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;

  // --- states
  virtual Result SetRenderState(RenderState state, uint32_t value) = 0;
  virtual uint32_t GetRenderState(RenderState state) const = 0;
  Result SetRenderStateF(RenderState state, float value);
  Result SetRenderState(RenderState state, bool value) { return SetRenderState(state, value ? 1u : 0u); }
  template <typename E>
  Result SetRenderState(RenderState state, E value) { return SetRenderState(state, static_cast<uint32_t>(value)); }
  virtual Result SetTextureStageState(uint32_t stage, StageState state, uint32_t value) = 0;
  virtual uint32_t GetTextureStageState(uint32_t stage, StageState state) const = 0;
  template <typename E>
  Result SetTextureStageState(uint32_t stage, StageState state, E value) {
    return SetTextureStageState(stage, state, static_cast<uint32_t>(value));
  }
  virtual Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) = 0;
  virtual uint32_t GetSamplerState(uint32_t stage, SamplerState state) const = 0;
  Result SetSamplerStateF(uint32_t stage, SamplerState state, float value);
  template <typename E>
  Result SetSamplerState(uint32_t stage, SamplerState state, E value) {
    return SetSamplerState(stage, state, static_cast<uint32_t>(value));
  }
  virtual Result SetTransform(TransformKind kind, const Matrix& m) = 0;
  virtual Result GetTransform(TransformKind kind, Matrix* out) const = 0;
  // World matrix 0..kMaxWorldMatrices-1 of vertex blending (0 is the world transform).
  virtual Result SetWorldMatrix(uint32_t index, const Matrix& m) = 0;
  virtual Result GetWorldMatrix(uint32_t index, Matrix* out) const = 0;
  virtual Result SetLight(uint32_t index, const Light& light) = 0;
  virtual Result GetLight(uint32_t index, Light* out) const = 0;
  virtual Result LightEnable(uint32_t index, bool enable) = 0;
  virtual bool IsLightEnabled(uint32_t index) const = 0;
  virtual Result SetMaterial(const Material& m) = 0;
  virtual Result GetMaterial(Material* out) const = 0;
  virtual Result SetViewport(const Viewport& vp) = 0;
  virtual Result GetViewport(Viewport* out) const = 0;
  virtual Result SetScissorRect(const Rect& r) = 0;

  // --- resources
  // levels 0 makes the full chain down to 1x1. Usage::RenderTarget needs Pool::Default.
  virtual Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                               Format format, Pool pool, Texture** out) = 0;
  virtual Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                           Surface** out) = 0;
  virtual Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool pool,
                                    VertexBuffer** out) = 0;
  virtual Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, IndexFormat format, Pool pool,
                                   IndexBuffer** out) = 0;
  // Links a program; on failure *log gets the compiler's words.
  virtual Result CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                               Program** out, std::string* log) = 0;
  // Whether these sources were linked by this driver before (their program is in the
  // cache), so that linking them again cannot fail; a caller may then link them when they
  // are first used instead of now. False where the device keeps no such record.
  virtual bool ProgramLinkedBefore(const std::string& vertexSource, const std::string& fragmentSource) {
    (void)vertexSource;
    (void)fragmentSource;
    return false;
  }

  // --- binding
  virtual Result SetTexture(uint32_t stage, Texture* texture) = 0;  // not owned
  virtual Texture* GetTexture(uint32_t stage) const = 0;            // no reference added
  virtual Result SetRenderTarget(uint32_t index, Surface* surface) = 0;  // resets the viewport
  virtual Result GetRenderTarget(uint32_t index, Surface** out) = 0;     // adds a reference
  virtual Result SetDepthStencilSurface(Surface* surface) = 0;
  virtual Result GetDepthStencilSurface(Surface** out) = 0;  // adds a reference; null: none
  virtual Result GetBackBuffer(Surface** out) = 0;           // adds a reference
  virtual Result SetVertexFormat(uint32_t fvf) = 0;
  virtual uint32_t GetVertexFormat() const = 0;
  virtual Result SetStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
  virtual Result SetIndices(IndexBuffer* buffer) = 0;
  virtual Result SetProgram(Program* program) = 0;  // null: the fixed-function stages

  // --- drawing
  virtual Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                      uint32_t vertexCount, uint32_t startIndex,
                                      uint32_t primitiveCount) = 0;
  // From memory: the vertices (and indices) are copied at the call.
  virtual Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) = 0;
  virtual Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                        uint32_t primitiveCount, const void* indices,
                                        IndexFormat indexFormat, const void* vertices,
                                        uint32_t stride) = 0;

  // --- read-back
  // Copies a rectangle (null: all) of a render-target surface (null: the back buffer) as
  // 0xAARRGGBB pixels, top row first, pitch in bytes.
  virtual Result ReadPixels(Surface* surface, const Rect* rect, uint32_t* argb, int32_t pitch) = 0;
  // The whole back buffer, width * height pixels, top row first.
  Result ReadBackBuffer(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height);

  // --- threads
  // The device's context is made current on the thread that calls it. A thread that is
  // done with a device (the loading thread) lets go of it before another thread uses it.
  virtual void DetachFromThread() {}
  // A second device on the same window whose resources are shared with this one, for a
  // thread that draws while this one builds (the loading screen). Null when unsupported.
  virtual Result CreateSharedDevice(const PresentParams& params, Device** out) = 0;
};

// A managed A8R8G8B8 texture holding 0xAARRGGBB pixels (BGRA bytes in memory), top row
// first, pitch in bytes; levels 0 builds the full chain from them.
Result CreateTextureFromArgb(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                             const uint32_t* pixels, int32_t pitch, Texture** out);

// Opaque handle to the platform window the real device draws into (the window code hands
// it out; game code never looks inside).
struct NativeWindow;

// The real device on a window. Null window or failure: a failure code and *out null.
Result CreateDevice(NativeWindow* window, const PresentParams& params, Device** out);

// A device that draws nothing and records every call (see null_device.h for the record).
Device* CreateNullDevice(const PresentParams& params);

}  // namespace gpu
