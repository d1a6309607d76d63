// The effect file format: a line-oriented text that wraps GLSL 3.30 code with the
// parameters the engine sets by name and the techniques and passes it runs.
//
//   # comment (a line starting with '#' or '//', outside code blocks)
//   effect 1                         first line that is not blank or a comment
//   param <type> <name>[<count>] [= <values...>]
//       type: float float2 float3 float4 float4x4 int bool texture
//       values: numbers (true/false for bool), as many as the type holds times the count
//       or fewer (the rest are 0); float4x4 defaults to identity.
//       texture parameters take "stage <n>" instead of values (default: the next free stage).
//   glsl common                      GLSL shared by every program (functions, consts)
//   glsl vertex <name>               a vertex shader body with its own main()
//   glsl fragment <name>             a fragment shader body with its own main()
//   ... GLSL lines ...
//   end                              closes the code block (alone on its line)
//   technique <name>
//   pass [<name>]                    passes are numbered 0, 1, ... in their technique
//     vertex <name>
//     fragment <name>
//     state <RenderState> <value>    e.g. "state AlphaBlendEnable true", "state SrcBlend SrcAlpha"
//     sampler <stage> <SamplerState> <value>    e.g. "sampler 1 AddressU Clamp"
//     stage <stage> <StageState> <value>        fixed-function stage states
//
// Each parameter becomes a uniform of the same name in every program (float4x4 as mat4,
// arrays as arrays, textures as sampler2D bound to their stage). Vertex programs read the
// attributes in_Position (vec4), in_BlendWeights (vec4), in_BlendIndices (vec4, 0..255),
// in_Normal (vec3), in_Color (vec4, white when the layout has none), in_Specular,
// in_TexCoord0 and in_TexCoord1 (vec2), and write gl_Position in the engine's clip
// convention (depth 0..1); fragment programs write o_Color. The common code is compiled in
// both stages: VERTEX_STAGE or FRAGMENT_STAGE is defined for parts that need one of them.
// A texture parameter set to none reads opaque white. State and value names are those of
// the device interface (platform/gpu/device.h). Matrices arrive so that "M * v" in GLSL
// applies them the way the engine's row-vector "v * M" does.
//
// The parser reads outside data: every count and length is checked, and a malformed file
// gives an error with its line number, never a crash.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/device.h"

namespace fx {

enum class ParamType { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Texture };
uint32_t ComponentCount(ParamType t);  // floats or ints per element; 0 for textures

struct ParamDesc {
  std::string name;
  ParamType type = ParamType::Float;
  uint32_t count = 1;     // elements; 1 for a plain value
  bool isArray = false;   // declared with [n]
  uint32_t stage = 0;     // textures only
  std::vector<float> defaults;  // ComponentCount * count values
};

struct StateSetting {
  enum Kind { Render, Sampler, Stage } kind = Render;
  uint32_t unit = 0;   // sampler or stage number
  uint32_t state = 0;  // the enum value of RenderState, SamplerState or StageState
  uint32_t value = 0;
};

struct PassDesc {
  std::string name, vertex, fragment;
  std::vector<StateSetting> states;
};

struct TechniqueDesc {
  std::string name;
  std::vector<PassDesc> passes;
};

struct CodeBlock {
  enum Kind { Common, Vertex, Fragment } kind = Common;
  std::string name;
  std::string code;
  int firstLine = 0;
};

struct EffectDesc {
  std::vector<ParamDesc> params;
  std::vector<CodeBlock> code;
  std::vector<TechniqueDesc> techniques;
};

// Limits that keep a hostile file from asking for unbounded work.
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr uint32_t kMaxParams = 256, kMaxArray = 256, kMaxTechniques = 32, kMaxPasses = 64,
                   kMaxStatesPerPass = 128, kMaxCodeBlocks = 64;

// The parse result of malformed data; GLSL that does not compile fails later, at Create.
constexpr gpu::Result kInvalidData = static_cast<int32_t>(0x8007000Du);

// Parses bytes; on failure *error says what and where ("line 12: unknown state 'Foo'").
gpu::Result ParseEffect(const void* data, size_t size, EffectDesc* out, std::string* error);

// GLSL declarations of the parameters, put before each program's code.
std::string UniformDeclarations(const EffectDesc& desc);

}  // namespace fx
