/*
 * Translates between the device's state enumerators and their text names, and turns a value
 * written as text into the raw 32-bit word a state takes. Two kinds of table serve this: plain
 * name arrays indexed by enumerator, and name/number pairs for values that are not dense from
 * zero. Reading a setting takes three steps: find the state by name, ask its value kind, then
 * parse the text under that kind. The resulting word does not record its kind, so the kind has to
 * come from the same state. All tables are constant, so there is no shared mutable state and no
 * required call order beyond those steps.
 */
#include "platform/gpu/state_names.h"

#include <charconv>
#include <cstring>

namespace gpu {
namespace {

// One accepted spelling and the number it stands for. The number is written out because these sets
// may start at 1 or have gaps, so a position in the table would not do.
struct NamedValue {
  const char* name;
  uint32_t value;
};

// Position is meaning here: entry i names the RenderState whose value is i, for printing and for
// lookup alike. A new state needs its name inserted at the same place as in the enum.
constexpr const char* kRenderStateNames[] = {
    "ZEnable", "ZWriteEnable", "ZFunc", "AlphaTestEnable", "AlphaRef", "AlphaFunc",
    "AlphaBlendEnable", "SrcBlend", "DestBlend", "BlendOp", "SeparateAlphaBlendEnable",
    "SrcBlendAlpha", "DestBlendAlpha", "BlendOpAlpha", "BlendFactor", "ColorWriteEnable",
    "CullMode", "FillMode", "ShadeMode", "DitherEnable", "Lighting", "Ambient",
    "SpecularEnable", "NormalizeNormals", "ColorVertex", "LocalViewer",
    "DiffuseMaterialSource", "SpecularMaterialSource", "AmbientMaterialSource",
    "EmissiveMaterialSource", "FogEnable", "FogColor", "FogVertexMode", "FogTableMode",
    "FogStart", "FogEnd", "FogDensity", "RangeFogEnable", "TextureFactor", "StencilEnable",
    "StencilFunc", "StencilRef", "StencilMask", "StencilWriteMask", "StencilFail",
    "StencilZFail", "StencilPass", "ScissorTestEnable", "VertexBlend", "IndexedVertexBlendEnable"};
// Catches a missing or extra name, but not two names in the wrong order, since only the lengths
// are compared.
static_assert(std::size(kRenderStateNames) == static_cast<size_t>(RenderState::Count));

// Indexed by StageState in the same way, so the order must follow the enum.
constexpr const char* kStageStateNames[] = {"ColorOp",   "ColorArg1",     "ColorArg2",
                                            "AlphaOp",   "AlphaArg1",     "AlphaArg2",
                                            "TexCoordIndex", "TextureTransformFlags"};
static_assert(std::size(kStageStateNames) == static_cast<size_t>(StageState::Count));

constexpr const char* kSamplerStateNames[] = {"AddressU",  "AddressV",  "MagFilter",
                                              "MinFilter", "MipFilter", "BorderColor",
                                              "MipMapLodBias"};
static_assert(std::size(kSamplerStateNames) == static_cast<size_t>(SamplerState::Count));

constexpr NamedValue kCompare[] = {{"Never", 1}, {"Less", 2}, {"Equal", 3}, {"LessEqual", 4},
                                   {"Greater", 5}, {"NotEqual", 6}, {"GreaterEqual", 7},
                                   {"Always", 8}};
// The values jump from 11 to 14, so "BlendFactor" gives 14 although it is the twelfth entry.
constexpr NamedValue kBlend[] = {
    {"Zero", 1}, {"One", 2}, {"SrcColor", 3}, {"InvSrcColor", 4}, {"SrcAlpha", 5},
    {"InvSrcAlpha", 6}, {"DestAlpha", 7}, {"InvDestAlpha", 8}, {"DestColor", 9},
    {"InvDestColor", 10}, {"SrcAlphaSat", 11}, {"BlendFactor", 14}, {"InvBlendFactor", 15}};
constexpr NamedValue kBlendOp[] = {{"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3}, {"Min", 4},
                                   {"Max", 5}};
constexpr NamedValue kCull[] = {{"None", 1}, {"Clockwise", 2}, {"CounterClockwise", 3}};
constexpr NamedValue kFill[] = {{"Point", 1}, {"Wireframe", 2}, {"Solid", 3}};
constexpr NamedValue kShade[] = {{"Flat", 1}, {"Gouraud", 2}};
constexpr NamedValue kStencilOp[] = {{"Keep", 1}, {"Zero", 2}, {"Replace", 3}, {"IncrSat", 4},
                                     {"DecrSat", 5}, {"Invert", 6}, {"Incr", 7}, {"Decr", 8}};
constexpr NamedValue kFog[] = {{"None", 0}, {"Exp", 1}, {"Exp2", 2}, {"Linear", 3}};
constexpr NamedValue kMaterialSource[] = {{"Material", 0}, {"Color1", 1}, {"Color2", 2}};
constexpr NamedValue kTextureOp[] = {
    {"Disable", 1}, {"SelectArg1", 2}, {"SelectArg2", 3}, {"Modulate", 4}, {"Modulate2x", 5},
    {"Modulate4x", 6}, {"Add", 7}, {"AddSigned", 8}, {"AddSigned2x", 9}, {"Subtract", 10},
    {"AddSmooth", 11}, {"BlendDiffuseAlpha", 12}, {"BlendTextureAlpha", 13},
    {"BlendFactorAlpha", 14}, {"BlendTextureAlphaPM", 15}, {"BlendCurrentAlpha", 16}};
// These are the base selectors only; ParseStateValue ORs the Complement and AlphaReplicate
// modifiers on top.
constexpr NamedValue kTextureArg[] = {{"Diffuse", 0}, {"Current", 1}, {"Texture", 2},
                                      {"Factor", 3}, {"Specular", 4}};
constexpr NamedValue kTexTransform[] = {{"Disable", 0}, {"Count2", 2}};
constexpr NamedValue kAddress[] = {{"Wrap", 1}, {"Mirror", 2}, {"Clamp", 3}, {"Border", 4}};
constexpr NamedValue kFilter[] = {{"None", 0}, {"Point", 1}, {"Linear", 2}, {"Anisotropic", 3}};

// Linear search giving the position of the name, which callers cast straight to the enum. The
// array is taken by reference so that N comes from the table itself. On a miss *out is left
// untouched.
template <size_t N>
bool FindName(const char* const (&names)[N], std::string_view name, uint32_t* out) {
  for (size_t i = 0; i < N; ++i)
    if (name == names[i]) {
      *out = static_cast<uint32_t>(i);
      return true;
    }
  return false;
}

// Same search over pairs, but it yields the stored number instead of the position: "SrcAlpha" in
// kBlend gives 5, not 4.
template <size_t N>
bool FindValue(const NamedValue (&values)[N], std::string_view name, uint32_t* out) {
  for (const auto& v : values)
    if (name == v.name) {
      *out = v.value;
      return true;
    }
  return false;
}

// Accepts an unsigned 32-bit number, decimal or with a 0x prefix, and writes *out only on success.
// Signs and spaces are refused, and a leading zero does not mean octal: "010" is 10, while "0x10"
// is 16.
bool ParseNumber(std::string_view t, uint32_t* out) {
  if (t.empty()) return false;
  int base = 10;
  // from_chars does not take the prefix itself, so it is cut off here. A bare "0x" is too short
  // for this branch; it is then read as decimal, stops at the x and fails.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t.remove_prefix(2);
    base = 16;
  }
  uint32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  // The error code catches overflow, such as "4294967296"; the pointer check catches trailing
  // text, such as "12ab", where parsing stops early without an error.
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  *out = v;
  return true;
}

// Float states travel in the same 32-bit word as the others, so the result is the bit pattern, not
// a converted integer: "1.5" gives 0x3FC00000. from_chars ignores the locale, so the decimal
// separator is always a point.
bool ParseFloatBits(std::string_view t, uint32_t* out) {
  float f = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
  if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return false;
  std::memcpy(out, &f, 4);
  return true;
}

}  // namespace

// Values past the table, Count included, give "?" instead of reading out of bounds. The returned
// pointer is to a string literal, so it stays valid and must not be freed.
const char* RenderStateName(RenderState s) {
  auto i = static_cast<size_t>(s);
  return i < std::size(kRenderStateNames) ? kRenderStateNames[i] : "?";
}
const char* StageStateName(StageState s) {
  auto i = static_cast<size_t>(s);
  return i < std::size(kStageStateNames) ? kStageStateNames[i] : "?";
}
const char* SamplerStateName(SamplerState s) {
  auto i = static_cast<size_t>(s);
  return i < std::size(kSamplerStateNames) ? kSamplerStateNames[i] : "?";
}
// The table is local, but the pointers returned lead to literals that outlive the call. No
// assertion ties its length to the enum, so a kind added without a name prints as "?".
const char* TransformName(TransformKind k) {
  constexpr const char* names[] = {"World", "View", "Projection", "Texture0", "Texture1"};
  auto i = static_cast<size_t>(k);
  return i < std::size(names) ? names[i] : "?";
}
// Slot 0 is a placeholder that shifts the names so that PointList falls on 1.
const char* PrimitiveName(PrimitiveType p) {
  constexpr const char* names[] = {"?", "PointList", "LineList", "LineStrip", "TriangleList",
                                   "TriangleStrip", "TriangleFan"};
  auto i = static_cast<size_t>(p);
  return i < std::size(names) ? names[i] : "?";
}

// The index stays uninitialised when the lookup fails, so it may be read only after the check.
bool FindRenderState(std::string_view name, RenderState* out) {
  uint32_t i;
  if (!FindName(kRenderStateNames, name, &i)) return false;
  *out = static_cast<RenderState>(i);
  return true;
}
bool FindStageState(std::string_view name, StageState* out) {
  uint32_t i;
  if (!FindName(kStageStateNames, name, &i)) return false;
  *out = static_cast<StageState>(i);
  return true;
}
bool FindSamplerState(std::string_view name, SamplerState* out) {
  uint32_t i;
  if (!FindName(kSamplerStateNames, name, &i)) return false;
  *out = static_cast<SamplerState>(i);
  return true;
}

// Decides which parser a state's text goes through.
ValueKind RenderStateValueKind(RenderState s) {
  switch (s) {
    case RenderState::ZFunc:
    case RenderState::AlphaFunc:
    case RenderState::StencilFunc: return ValueKind::Compare;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::SrcBlendAlpha:
    case RenderState::DestBlendAlpha: return ValueKind::Blend;
    case RenderState::BlendOp:
    case RenderState::BlendOpAlpha: return ValueKind::BlendOp;
    case RenderState::CullMode: return ValueKind::Cull;
    case RenderState::FillMode: return ValueKind::Fill;
    case RenderState::ShadeMode: return ValueKind::Shade;
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass: return ValueKind::StencilOp;
    case RenderState::FogVertexMode:
    case RenderState::FogTableMode: return ValueKind::Fog;
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource: return ValueKind::MaterialSource;
    case RenderState::FogStart:
    case RenderState::FogEnd:
    case RenderState::FogDensity: return ValueKind::Float;
    case RenderState::BlendFactor:
    case RenderState::Ambient:
    case RenderState::FogColor:
    case RenderState::TextureFactor: return ValueKind::Color;
    case RenderState::AlphaRef:
    case RenderState::ColorWriteEnable:
    case RenderState::StencilRef:
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::VertexBlend: return ValueKind::Number;
    // States not listed count as switches, so a new state with any other kind of value needs its
    // own case, or only true, false, 1 and 0 will parse for it.
    default: return ValueKind::Bool;
  }
}

ValueKind StageStateValueKind(StageState s) {
  switch (s) {
    case StageState::ColorOp:
    case StageState::AlphaOp: return ValueKind::TextureOp;
    case StageState::TexCoordIndex: return ValueKind::Number;
    case StageState::TextureTransformFlags: return ValueKind::TexTransform;
    // What remains is the four colour and alpha arguments.
    default: return ValueKind::TextureArg;
  }
}

ValueKind SamplerStateValueKind(SamplerState s) {
  switch (s) {
    case SamplerState::AddressU:
    case SamplerState::AddressV: return ValueKind::Address;
    case SamplerState::BorderColor: return ValueKind::Color;
    case SamplerState::MipMapLodBias: return ValueKind::Float;
    // What remains is the mag, min and mip filters.
    default: return ValueKind::Filter;
  }
}

// Each failing path returns false with *out unchanged, so a caller's earlier value survives.
// Enumerated kinds take names only: "5" is refused for Blend, where "SrcAlpha" is required.
bool ParseStateValue(ValueKind kind, std::string_view text, uint32_t* out) {
  switch (kind) {
    case ValueKind::Bool:
      if (text == "true" || text == "1") { *out = 1; return true; }
      if (text == "false" || text == "0") { *out = 0; return true; }
      return false;
    case ValueKind::Number:
    case ValueKind::Color: return ParseNumber(text, out);
    case ValueKind::Float: return ParseFloatBits(text, out);
    case ValueKind::Compare: return FindValue(kCompare, text, out);
    case ValueKind::Blend: return FindValue(kBlend, text, out);
    case ValueKind::BlendOp: return FindValue(kBlendOp, text, out);
    case ValueKind::Cull: return FindValue(kCull, text, out);
    case ValueKind::Fill: return FindValue(kFill, text, out);
    case ValueKind::Shade: return FindValue(kShade, text, out);
    case ValueKind::StencilOp: return FindValue(kStencilOp, text, out);
    case ValueKind::Fog: return FindValue(kFog, text, out);
    case ValueKind::MaterialSource: return FindValue(kMaterialSource, text, out);
    case ValueKind::TextureOp: return FindValue(kTextureOp, text, out);
    case ValueKind::TexTransform: return FindValue(kTexTransform, text, out);
    case ValueKind::Address: return FindValue(kAddress, text, out);
    case ValueKind::Filter: return FindValue(kFilter, text, out);
    case ValueKind::TextureArg: {
      // "Texture", "Diffuse|AlphaReplicate", "Factor|Complement"
      uint32_t v = 0;
      // The first part must be a base selector and later ones must be modifiers, so
      // "Complement|Texture" fails. Parts are not trimmed, so spaces around the bar make them
      // unknown.
      bool first = true;
      while (!text.empty()) {
        size_t bar = text.find('|');
        std::string_view part = text.substr(0, bar);
        uint32_t bit;
        if (first) {
          if (!FindValue(kTextureArg, part, &bit)) return false;
          v = bit;
          first = false;
        } else if (part == "Complement") {
          v |= TextureArg::Complement;
        } else if (part == "AlphaReplicate") {
          v |= TextureArg::AlphaReplicate;
        } else {
          return false;
        }
        // Needed before the removal below: npos + 1 wraps to 0, which would remove nothing and
        // read the same part again.
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
      }
      // Rejects empty text. Testing v for zero would not work, because "Diffuse" is itself 0.
      if (first) return false;
      *out = v;
      return true;
    }
  }
  // Reached only when kind holds none of the enumerators.
  return false;
}

}  // namespace gpu
