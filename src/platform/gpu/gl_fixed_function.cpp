/*
 * Turns a block of fixed-function render state into a GLSL program that imitates it. ShapeOf boils
 * the state and a mask of textured stages down to a Shape, from which VertexSource and
 * FragmentSource print shader text and MakeFixedKey takes its bytes as a lookup key.
 * BuildFixedProgram hands the two sources to LinkProgram, which asks an on-disk store first and
 * compiles when it gets nothing back, then looks up the uniform locations. Values such as
 * matrices, colours and fog distances stay uniforms, so changing them needs no new program.
 * Linking, building and the cache query need a current GL context; making a key calls no GL.
 */
#include "platform/gpu/gl_fixed_function.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/open_log.h"

namespace gpu {

// The position in this table is the attribute location: LinkProgram binds entry i to location i,
// so the order must stay in step with the kAttr constants, and the names with the inputs
// VertexSource declares.
const char* const kAttribNames[kAttrCount] = {"in_Position", "in_BlendWeights", "in_BlendIndices", "in_Normal",
                                              "in_Color",    "in_Specular",     "in_TexCoord0",    "in_TexCoord1"};

// The engine's clip space has depth 0..1, and its pixel centres lie on integer screen
// coordinates; targets are stored top row first. Shifting by half a pixel and mirroring y
// here keeps every program on the same rule.
const char* const kClipFixGlsl =
    "uniform vec2 orv_PixelFix;\n"
    "vec4 orv_FixClip(vec4 c) {\n"
    "  return vec4(c.x + c.w * orv_PixelFix.x, -c.y + c.w * orv_PixelFix.y, 2.0 * c.z - c.w, c.w);\n"
    "}\n";

namespace {

// Which vertex colour a material source really reads, given the layout.
enum Src : char { kMat = 0, kVertDiffuse = 1, kVertSpecular = 2 };

// The parts of the state that alter the shader text. A field the generators read belongs here and
// must be filled by ShapeOf, otherwise two states needing different programs would share a key.
// Its raw bytes become that key, so it must stay plain data: a pointer or a std::string member
// would make equal states compare as different.
struct Shape {
  bool rhw, normal, diffuse, specular;
  int texSets;
  bool lighting, light0, normalize, localViewer, specularEnable;
  char srcDiffuse, srcAmbient, srcSpecular, srcEmissive;
  char fog;  // FogMode value, 0 none
  bool rangeFog;
  int stages;  // stages with an enabled colour operation
  uint32_t colorOp[kMaxTextureStages], colorArg1[kMaxTextureStages], colorArg2[kMaxTextureStages];
  uint32_t alphaOp[kMaxTextureStages], alphaArg1[kMaxTextureStages], alphaArg2[kMaxTextureStages];
  int texIndex[kMaxTextureStages];
  bool texTransform[kMaxTextureStages];
  uint32_t alphaFunc;  // 0: no alpha test
  int blendWeights;    // stored weights that vertex blending reads, 0 none
  bool blendIndexed;
  bool flat;           // colours of a triangle's first vertex
};

// Masks off the modifier bits first, so a complemented or alpha-replicated texture argument still
// counts as the texture.
bool IsTexture(uint32_t arg) { return (arg & TextureArg::SourceMask) == TextureArg::Texture; }

// Rewrites one operation of a stage that has no texture bound. With Modulate, arg1 Texture and
// arg2 Diffuse, only t1 is true, so the operation becomes SelectArg2 and the stage yields the
// plain vertex colour. A select that already picks a non-texture argument returns early, since the
// last two lines would otherwise turn it round or rewrite it for nothing.
void WithoutTexture(uint32_t* op, uint32_t arg1, uint32_t arg2) {
  if (*op == static_cast<uint32_t>(TextureOp::Disable)) return;
  bool t1 = IsTexture(arg1), t2 = IsTexture(arg2);
  if (*op == static_cast<uint32_t>(TextureOp::SelectArg1) && !t1) return;
  if (*op == static_cast<uint32_t>(TextureOp::SelectArg2) && !t2) return;
  if (t1 && !t2) *op = static_cast<uint32_t>(TextureOp::SelectArg2);
  else if (t2 && !t1) *op = static_cast<uint32_t>(TextureOp::SelectArg1);
  // Both or neither name the texture: it reads as opaque white.
}

// Fills every byte of *out (padding included), so the key compares bytes safely.
void ShapeOf(const DeviceStateBlock& s, uint32_t textured, Shape* out) {
  std::memset(out, 0, sizeof *out);
  Shape& k = *out;
  uint32_t fvf = s.fvf;
  k.rhw = fvf & Fvf::XyzRhw;
  k.normal = fvf & Fvf::Normal;
  k.diffuse = fvf & Fvf::Diffuse;
  k.specular = fvf & Fvf::Specular;
  k.texSets = static_cast<int>((fvf & Fvf::TexMask) >> Fvf::TexShift);
  // Vertices already in screen space skip the matrices, so blending stays zero for them and the
  // blend states cannot split their keys.
  if (!k.rhw) {
    int stored = static_cast<int>((fvf & Fvf::WeightMask) >> Fvf::WeightShift);
    int wanted = static_cast<int>(std::min<uint32_t>(s.R(RenderState::VertexBlend), 3));
    k.blendIndexed = s.R(RenderState::IndexedVertexBlendEnable) && (fvf & Fvf::BlendIndices);
    // The smaller of what the vertex stores and what the state asks for. Three stored weights with
    // VertexBlend at 1 give 1, hence two matrices; one stored weight with VertexBlend at 3 also
    // gives 1, so the shader does not read weights the layout lacks.
    k.blendWeights = std::min(stored, wanted);
  }
  k.lighting = !k.rhw && s.R(RenderState::Lighting);
  // The lighting fields are filled only when lighting is on. Unlit states that differ just in,
  // say, NormalizeNormals therefore keep zeros there and share one program.
  if (k.lighting) {
    k.light0 = s.lightOn[0];
    k.normalize = s.R(RenderState::NormalizeNormals);
    k.specularEnable = s.R(RenderState::SpecularEnable);
    k.localViewer = s.R(RenderState::LocalViewer);
    bool cv = s.R(RenderState::ColorVertex);
    // Picks where a material colour comes from. A vertex colour counts only if ColorVertex is on
    // and the layout really holds it; in the remaining cases the material uniform is used.
    auto src = [&](RenderState st) -> char {
      uint32_t v = s.R(st);
      if (!cv) return kMat;
      if (v == static_cast<uint32_t>(MaterialSource::Color1) && k.diffuse) return kVertDiffuse;
      if (v == static_cast<uint32_t>(MaterialSource::Color2) && k.specular) return kVertSpecular;
      return kMat;
    };
    k.srcDiffuse = src(RenderState::DiffuseMaterialSource);
    k.srcAmbient = src(RenderState::AmbientMaterialSource);
    k.srcSpecular = src(RenderState::SpecularMaterialSource);
    k.srcEmissive = src(RenderState::EmissiveMaterialSource);
  } else {
    // Still needed without lighting, because FragmentSource adds the interpolated specular colour
    // whenever this flag is set.
    k.specularEnable = s.R(RenderState::SpecularEnable);
  }
  if (!k.rhw && s.R(RenderState::FogEnable)) {
    uint32_t mode = s.R(RenderState::FogTableMode);
    // The table mode takes precedence and the vertex mode is the fallback. Both end up as fog
    // computed per vertex in VertexSource, and a mode above 3 counts as no fog.
    if (mode == 0) mode = s.R(RenderState::FogVertexMode);
    k.fog = static_cast<char>(mode <= 3 ? mode : 0);
    k.rangeFog = s.R(RenderState::RangeFogEnable);
  }
  for (int i = 0; i < kMaxTextureStages; ++i) {
    uint32_t op = s.S(i, StageState::ColorOp);
    // The first stage that is disabled or has an operation outside 1..16 ends the chain, so later
    // stages are ignored even if they are enabled. Their fields stay zero and do not affect the
    // key.
    if (op == static_cast<uint32_t>(TextureOp::Disable) || op < 1 || op > 16) break;
    k.stages = i + 1;
    k.colorOp[i] = op;
    k.colorArg1[i] = s.S(i, StageState::ColorArg1);
    k.colorArg2[i] = s.S(i, StageState::ColorArg2);
    k.alphaOp[i] = s.S(i, StageState::AlphaOp);
    // An alpha operation out of range does not end the chain as a colour operation does. It
    // becomes Disable, which FragmentSource prints as keeping the alpha of the previous stage.
    if (k.alphaOp[i] < 1 || k.alphaOp[i] > 16) k.alphaOp[i] = static_cast<uint32_t>(TextureOp::Disable);
    k.alphaArg1[i] = s.S(i, StageState::AlphaArg1);
    k.alphaArg2[i] = s.S(i, StageState::AlphaArg2);
    // Only the lowest bit is kept, as the shader has two coordinate inputs: index 0 reads set 0,
    // index 1 reads set 1.
    k.texIndex[i] = static_cast<int>(s.S(i, StageState::TexCoordIndex) & 1);
    k.texTransform[i] = s.S(i, StageState::TextureTransformFlags) == static_cast<uint32_t>(TextureTransform::Count2);
    if (!(textured & (1u << i))) {
      // A stage without a texture passes its other argument on, so untextured geometry
      // shows its vertex colour and alpha under the usual "texture with diffuse" stages.
      WithoutTexture(&k.colorOp[i], k.colorArg1[i], k.colorArg2[i]);
      WithoutTexture(&k.alphaOp[i], k.alphaArg1[i], k.alphaArg2[i]);
    }
  }
  k.flat = s.R(RenderState::ShadeMode) == static_cast<uint32_t>(Shade::Flat);
  if (s.R(RenderState::AlphaTestEnable)) {
    uint32_t f = s.R(RenderState::AlphaFunc);
    // Always is stored as 0, the same as a disabled test, so both share a program without a
    // discard.
    if (f >= 1 && f <= 8 && f != static_cast<uint32_t>(CompareFunc::Always)) k.alphaFunc = f;
  }
}

// Prints one stage argument as a GLSL expression. Replication is applied before the complement:
// for stage 0, Texture with both modifiers gives (vec4(1.0) - vec4(t0.a)). The result is a name, a
// constructor call or a bracketed term, which lets Op join arguments with operators without adding
// brackets around them.
std::string Arg(uint32_t arg, int stage) {
  std::string base;
  switch (arg & TextureArg::SourceMask) {
    case TextureArg::Diffuse: base = "v_Diffuse"; break;
    case TextureArg::Current: base = "cur"; break;
    case TextureArg::Texture: base = "t" + std::to_string(stage); break;
    case TextureArg::Factor: base = "u_Factor"; break;
    case TextureArg::Specular: base = "v_Specular"; break;
    default: base = "cur"; break;
  }
  if (arg & TextureArg::AlphaReplicate) base = "vec4(" + base + ".a)";
  if (arg & TextureArg::Complement) base = "(vec4(1.0) - " + base + ")";
  return base;
}

std::string Op(uint32_t op, const std::string& a, const std::string& b, int stage) {
  std::string t = "t" + std::to_string(stage);
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1: return a;
    case TextureOp::SelectArg2: return b;
    case TextureOp::Modulate: return a + " * " + b;
    case TextureOp::Modulate2x: return a + " * " + b + " * 2.0";
    case TextureOp::Modulate4x: return a + " * " + b + " * 4.0";
    case TextureOp::Add: return a + " + " + b;
    case TextureOp::AddSigned: return a + " + " + b + " - vec4(0.5)";
    case TextureOp::AddSigned2x: return "(" + a + " + " + b + " - vec4(0.5)) * 2.0";
    case TextureOp::Subtract: return a + " - " + b;
    case TextureOp::AddSmooth: return a + " + " + b + " - " + a + " * " + b;
    case TextureOp::BlendDiffuseAlpha: return "mix(" + b + ", " + a + ", v_Diffuse.a)";
    case TextureOp::BlendTextureAlpha: return "mix(" + b + ", " + a + ", " + t + ".a)";
    case TextureOp::BlendFactorAlpha: return "mix(" + b + ", " + a + ", u_Factor.a)";
    case TextureOp::BlendTextureAlphaPM: return a + " + " + b + " * (1.0 - " + t + ".a)";
    case TextureOp::BlendCurrentAlpha: return "mix(" + b + ", " + a + ", cur.a)";
    default: return "cur";
  }
}

// The comparison has the fragment's alpha on the left and the reference on the right, both as
// integers. It states when the fragment passes; the caller negates it for the discard.
const char* CompareGlsl(uint32_t f) {
  switch (static_cast<CompareFunc>(f)) {
    case CompareFunc::Never: return "false";
    case CompareFunc::Less: return "a8 < u_AlphaRef";
    case CompareFunc::Equal: return "a8 == u_AlphaRef";
    case CompareFunc::LessEqual: return "a8 <= u_AlphaRef";
    case CompareFunc::Greater: return "a8 > u_AlphaRef";
    case CompareFunc::NotEqual: return "a8 != u_AlphaRef";
    case CompareFunc::GreaterEqual: return "a8 >= u_AlphaRef";
    default: return "true";
  }
}

// Prints the vertex shader. Each position path must leave the view-space position in pv, because
// the lighting and fog code below reads it; the screen-space path sets it to zero, as ShapeOf
// turns both off for such vertices.
std::string VertexSource(const Shape& k) {
  std::string s = "#version 330 core\n";
  s += kClipFixGlsl;
  s += "in vec4 in_Position;\nin vec3 in_Normal;\nin vec4 in_Color;\nin vec4 in_Specular;\n"
       "in vec2 in_TexCoord0;\nin vec2 in_TexCoord1;\n"
       "uniform mat4 u_WorldView;\nuniform mat4 u_Proj;\nuniform mat3 u_NormalMat;\n"
       "in vec4 in_BlendWeights;\nin vec4 in_BlendIndices;\nuniform mat4 u_Palette[48];\n"
       "uniform vec4 u_Viewport;\n"  // x, y, width, height of the viewport
       "uniform vec2 u_DepthRange;\n"
       "uniform vec3 u_LightDir;\nuniform vec4 u_LightDiffuse;\nuniform vec4 u_LightSpecular;\n"
       "uniform vec4 u_LightAmbient;\nuniform vec4 u_GlobalAmbient;\n"
       "uniform vec4 u_MatDiffuse;\nuniform vec4 u_MatAmbient;\nuniform vec4 u_MatSpecular;\n"
       "uniform vec4 u_MatEmissive;\nuniform float u_MatPower;\n"
       "uniform vec3 u_Fog;\n"  // start, end, density
       "uniform mat4 u_TexMat0;\nuniform mat4 u_TexMat1;\n"
       "out vec2 v_Tex0;\nout vec2 v_Tex1;\nout float v_Fog;\n";
  // The flat qualifier has to match between the two stages, so FragmentSource makes the same
  // choice from k.flat.
  s += k.flat ? "flat out vec4 v_Diffuse;\nflat out vec4 v_Specular;\n" : "out vec4 v_Diffuse;\nout vec4 v_Specular;\n";
  s += "void main() {\n";
  // This path bypasses orv_FixClip, so it adds the half pixel itself and leaves y unmirrored,
  // since screen y already grows downwards like the stored rows. In a viewport at 0 and 640 wide,
  // x = 0 becomes 0.5 / 640 * 2 - 1 = -0.9984, the centre of the first column. Multiplying by w
  // cancels the later perspective divide while keeping texture coordinates perspective correct.
  // The 1e-6 floor avoids dividing by zero when the depth range is empty.
  if (k.rhw) {
    // Screen-space vertices: undo the viewport so the pixel lands where it was placed.
    s += "  float w = in_Position.w > 0.0 ? 1.0 / in_Position.w : 1.0;\n"
         "  vec2 ndc = ((in_Position.xy + 0.5) - u_Viewport.xy) / u_Viewport.zw * 2.0 - 1.0;\n"
         "  float zr = max(u_DepthRange.y - u_DepthRange.x, 1e-6);\n"
         "  float z = (in_Position.z - u_DepthRange.x) / zr * 2.0 - 1.0;\n"
         "  gl_Position = vec4(ndc * w, z * w, w);\n"
         "  vec4 pv = vec4(0.0);\n";
  } else if (k.blendWeights > 0 || k.blendIndexed) {
    // Vertex blending: the stored weights and one minus their sum, over the palette
    // (world * view of each world matrix), chosen by the blend indices or in order.
    const int n = k.blendWeights;
    // n weights drive n + 1 matrices, at most four, which is the size of bw. Stored weights 0.5
    // and 0.3 leave rest at 0.2 for the third matrix. Indexed blending with no stored weights
    // gives bw[0] = 1, a single matrix chosen per vertex.
    s += "  float bw[4];\n  float rest = 1.0;\n";
    for (int i = 0; i < n; ++i)
      s += "  bw[" + std::to_string(i) + "] = in_BlendWeights[" + std::to_string(i) + "]; rest -= bw[" +
           std::to_string(i) + "];\n";
    s += "  bw[" + std::to_string(n) + "] = rest;\n";
    s += "  vec4 pv = vec4(0.0);\n  vec3 bn = vec3(0.0);\n";
    for (int i = 0; i <= n; ++i) {
      // Blend indices arrive as floats, so half is added before the cut to int: a 2 that came
      // through as 1.9999 still selects entry 2.
      std::string idx = k.blendIndexed ? "int(in_BlendIndices[" + std::to_string(i) + "] + 0.5)" : std::to_string(i);
      s += "  { mat4 m = u_Palette[" + idx + "]; pv += bw[" + std::to_string(i) +
           "] * (m * vec4(in_Position.xyz, 1.0)); bn += bw[" + std::to_string(i) + "] * (mat3(m) * " +
           (k.normal ? "in_Normal" : "vec3(0.0)") + "); }\n";
    }
    s += "  gl_Position = orv_FixClip(u_Proj * pv);\n";
  } else {
    s += "  vec4 pv = u_WorldView * vec4(in_Position.xyz, 1.0);\n"
         "  gl_Position = orv_FixClip(u_Proj * pv);\n";
  }
  // Without lighting, a missing diffuse colour reads as opaque white and a missing specular as
  // zero, so neither changes the result of the stages.
  std::string vd = k.diffuse ? "in_Color" : "vec4(1.0)";
  std::string vs = k.specular ? "in_Specular" : "vec4(0.0)";
  if (k.lighting) {
    auto src = [&](char c, const char* mat) -> std::string {
      if (c == kVertDiffuse) return "in_Color";
      if (c == kVertSpecular) return "in_Specular";
      return mat;
    };
    s += "  vec4 md = " + src(k.srcDiffuse, "u_MatDiffuse") + ";\n";
    s += "  vec4 ma = " + src(k.srcAmbient, "u_MatAmbient") + ";\n";
    s += "  vec4 ms = " + src(k.srcSpecular, "u_MatSpecular") + ";\n";
    s += "  vec4 me = " + src(k.srcEmissive, "u_MatEmissive") + ";\n";
    if (k.blendWeights > 0 || k.blendIndexed)
      s += "  vec3 n = bn;\n";  // palettes hold rigid bone matrices: no inverse transpose
    else
      s += std::string("  vec3 n = u_NormalMat * ") + (k.normal ? "in_Normal" : "vec3(0.0)") + ";\n";
    // The test keeps a zero normal, such as the one used when the layout has none, away from
    // normalize, whose result for it is undefined.
    if (k.normalize) s += "  if (dot(n, n) > 0.0) n = normalize(n);\n";
    s += "  vec3 amb = u_GlobalAmbient.rgb;\n  vec3 dif = vec3(0.0);\n  vec3 spe = vec3(0.0);\n";
    // Without light 0 only the global ambient and the emissive colour contribute, as dif and spe
    // stay zero.
    if (k.light0) {
      s += "  amb += u_LightAmbient.rgb;\n"
           "  float ndl = dot(n, u_LightDir);\n"
           "  dif += u_LightDiffuse.rgb * max(ndl, 0.0);\n";
      // The highlight uses the half vector between the eye and the light. u_LightDir points
      // towards the light, since a positive ndl means lit. With a local viewer the eye is the
      // view-space origin, otherwise one fixed direction serves all vertices. A power of 0 takes
      // the constant 1.0, because pow(0, 0) is undefined in GLSL.
      if (k.specularEnable) {
        s += std::string("  vec3 toEye = ") + (k.localViewer ? "normalize(-pv.xyz)" : "vec3(0.0, 0.0, -1.0)") +
             ";\n"
             "  if (ndl > 0.0) {\n"
             "    float ndh = max(dot(n, normalize(toEye + u_LightDir)), 0.0);\n"
             "    spe += u_LightSpecular.rgb * (u_MatPower > 0.0 ? pow(ndh, u_MatPower) : 1.0);\n"
             "  }\n";
      }
    }
    // Alpha comes from the diffuse source alone; lights do not change it.
    s += "  v_Diffuse = clamp(vec4(me.rgb + ma.rgb * amb + md.rgb * dif, md.a), 0.0, 1.0);\n";
    s += "  v_Specular = clamp(vec4(ms.rgb * spe, 0.0), 0.0, 1.0);\n";
  } else {
    s += "  v_Diffuse = " + vd + ";\n  v_Specular = " + vs + ";\n";
  }
  // v_Fog is the share of the surface colour that remains: 1 is clear and 0 is full fog. In linear
  // mode with start 10, end 50 and distance 20, f = (50 - 20) / (50 - 10) = 0.75. The clamp covers
  // vertices nearer than the start or beyond the end.
  if (k.fog) {
    s += std::string("  float d = ") + (k.rangeFog ? "length(pv.xyz)" : "pv.z") + ";\n";
    if (k.fog == static_cast<char>(FogMode::Linear))
      s += "  float f = (u_Fog.y - d) / (u_Fog.y - u_Fog.x);\n";
    else if (k.fog == static_cast<char>(FogMode::Exp))
      s += "  float f = exp(-d * u_Fog.z);\n";
    else
      s += "  float f = exp(-(d * u_Fog.z) * (d * u_Fog.z));\n";
    s += "  v_Fog = clamp(f, 0.0, 1.0);\n";
  } else {
    s += "  v_Fog = 1.0;\n";
  }
  // The loop writes one output per possible stage, while the declarations above name just v_Tex0
  // and v_Tex1. Raising kMaxTextureStages beyond two would need more outputs, matrices and
  // samplers in both shaders. Outputs of unused stages get zero, so they are not left undefined.
  for (int i = 0; i < kMaxTextureStages; ++i) {
    std::string out = "v_Tex" + std::to_string(i);
    if (i >= k.stages) {
      s += "  " + out + " = vec2(0.0);\n";
      continue;
    }
    // A stage that asks for a coordinate set the vertex does not store reads (0, 0).
    std::string tc = k.texIndex[i] < k.texSets ? "in_TexCoord" + std::to_string(k.texIndex[i]) : "vec2(0.0)";
    // The 1.0 stands in the third component, so a two-dimensional offset must sit in the third
    // column of the matrix, not in the fourth as for positions.
    if (k.texTransform[i])
      s += "  " + out + " = (u_TexMat" + std::to_string(i) + " * vec4(" + tc + ", 1.0, 0.0)).xy;\n";
    else
      s += "  " + out + " = " + tc + ";\n";
  }
  s += "}\n";
  return s;
}

// Prints the fragment shader: the texture stages in order, then specular, fog and the alpha test.
// cur carries the running colour from stage to stage and starts as the vertex diffuse colour,
// which is what Current means in stage 0.
std::string FragmentSource(const Shape& k) {
  std::string s = "#version 330 core\n";
  s += k.flat ? "flat in vec4 v_Diffuse;\nflat in vec4 v_Specular;\n" : "in vec4 v_Diffuse;\nin vec4 v_Specular;\n";
  s += "in vec2 v_Tex0;\nin vec2 v_Tex1;\nin float v_Fog;\n"
                  "uniform sampler2D u_Tex0;\nuniform sampler2D u_Tex1;\nuniform vec4 u_Factor;\n"
                  "uniform vec3 u_FogColor;\nuniform int u_AlphaRef;\n"
                  "out vec4 o_Color;\n"
                  "void main() {\n"
                  "  vec4 cur = v_Diffuse;\n";
  for (int i = 0; i < k.stages; ++i) {
    std::string n = std::to_string(i);
    s += "  {\n    vec4 t" + n + " = texture(u_Tex" + n + ", v_Tex" + n + ");\n";
    // Colour and alpha go into separate locals, and cur is replaced only after both are computed.
    // Assigning the colour directly would let the alpha operation see a half-updated cur.
    s += "    vec3 c = clamp((" + Op(k.colorOp[i], Arg(k.colorArg1[i], i), Arg(k.colorArg2[i], i), i) +
         ").rgb, 0.0, 1.0);\n";
    if (k.alphaOp[i] == static_cast<uint32_t>(TextureOp::Disable))
      s += "    float a = cur.a;\n";
    else
      s += "    float a = clamp((" + Op(k.alphaOp[i], Arg(k.alphaArg1[i], i), Arg(k.alphaArg2[i], i), i) +
           ").a, 0.0, 1.0);\n";
    s += "    cur = vec4(c, a);\n  }\n";
  }
  // Specular goes in before fog so that distance fades highlights too. Both touch rgb only, so the
  // alpha test below sees the alpha the stages produced.
  if (k.specularEnable) s += "  cur.rgb = min(cur.rgb + v_Specular.rgb, vec3(1.0));\n";
  if (k.fog) s += "  cur.rgb = mix(u_FogColor, cur.rgb, v_Fog);\n";
  // An alpha of 0.5 becomes floor(127.5 + 0.5) = 128, so Equal against a reference of 128 passes.
  // Comparing the floats directly would miss such matches.
  if (k.alphaFunc) {
    // The reference is an 8-bit value; compare in the same steps.
    s += "  int a8 = int(floor(clamp(cur.a, 0.0, 1.0) * 255.0 + 0.5));\n";
    s += std::string("  if (!(") + CompareGlsl(k.alphaFunc) + ")) discard;\n";
  }
  s += "  o_Color = cur;\n}\n";
  return s;
}

// Returns the shader, or 0 after appending the driver's message to log, which may be null. On
// failure the shader object is already deleted, so the caller has nothing to release.
GLuint Compile(GLenum type, const std::string& src, std::string* log) {
  GLuint sh = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
    // The extra zero byte keeps the text terminated and gives data() a valid empty string when the
    // driver reports a length of 0.
    std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
    glGetShaderInfoLog(sh, len, nullptr, buf.data());
    if (log) *log += std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf.data();
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

}  // namespace

// Uses the same ShapeOf as BuildFixedProgram, so states with equal keys produce the same sources.
// The textured mask must be the same in both calls, as it can change the stage operations.
FixedKey MakeFixedKey(const DeviceStateBlock& s, uint32_t textured) {
  Shape k;
  ShapeOf(s, textured, &k);
  FixedKey key;
  key.bytes.assign(reinterpret_cast<const char*>(&k), sizeof k);
  return key;
}

namespace {

// Linked programs are kept between runs in the user's cache folder, keyed by their sources
// and the driver: a software rasteriser spends 100 ms and more compiling each program,
// and a game's first frames need several. A file the driver no longer takes is compiled
// again and overwritten.
std::string ProgramCachePath(const std::string& vsSrc, const std::string& fsSrc) {
  // An XDG_CACHE_HOME that is set but empty is treated as unset. An empty return means there is no
  // usable folder, and callers then work without the cache.
  std::string dir;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) dir = x;
  else if (const char* h = std::getenv("HOME"); h && *h) dir = std::string(h) + "/.cache";
  else return "";
  dir += "/orvanta/programs";
  uint64_t hash = 1469598103934665603ull;
  // Folds a text into the hash byte by byte; a null pointer, which glGetString can return, counts
  // as empty text.
  auto mix = [&hash](const char* text) {
    for (const char* c = text ? text : ""; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
    // Marks the end of each text, so that moving characters from one source to the next changes
    // the hash: "ab" then "c" is not the same input as "a" then "bc".
    hash = (hash ^ 0xFFu) * 1099511628211ull;
  };
  mix(vsSrc.c_str());
  mix(fsSrc.c_str());
  mix(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  mix(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "";
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.bin", static_cast<unsigned long long>(hash));
  return dir + name;
}

// A driver may support the program binary calls and still offer zero formats, in which case
// nothing could be stored or loaded.
bool ProgramBinariesSupported() {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

// The expected layout is the GLenum format in this machine's byte order followed by the driver's
// binary, as StoreCachedProgram writes it. A return of 0 is no error: LinkProgram then compiles
// from source.
GLuint LoadCachedProgram(const std::string& path) {
  sys::NoteOpen(path, sys::OpenUse::ProgramCache);
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  GLenum format = 0;
  in.read(reinterpret_cast<char*>(&format), sizeof format);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() || bytes.empty()) return 0;
  GLuint p = glCreateProgram();
  glProgramBinary(p, format, bytes.data(), static_cast<GLsizei>(bytes.size()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  while (glGetError() != GL_NO_ERROR) {
  }
  if (ok) return p;
  glDeleteProgram(p);
  return 0;
}

// Saves a linked program as far as it can. Failures are silent, because the program in hand works
// without its file.
void StoreCachedProgram(GLuint p, const std::string& path) {
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<char> bytes(static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei got = 0;
  glGetProgramBinary(p, length, &got, &format, bytes.data());
  // glGetError also reports an error left over from earlier GL calls, and then the program is
  // simply not stored.
  if (glGetError() != GL_NO_ERROR || got <= 0) return;
  // Written aside and renamed, so a second copy of the game never reads half a file.
  const std::string part = path + ".part" + std::to_string(getpid());
  {
    // The inner block ends the stream's life, so its data is flushed and the file closed before
    // the rename. The part file lies in the same folder as its target, which keeps the rename
    // within one file system.
    sys::NoteOpen(part, sys::OpenUse::ProgramCache);
    std::ofstream out(part, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&format), sizeof format);
    out.write(bytes.data(), got);
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(part, path, ec);
  if (ec) std::filesystem::remove(part, ec);
}

}  // namespace

// Checks only that a file larger than its format field exists. It does not ask the driver to take
// it, so LinkProgram may still compile after a true answer. Asking also creates the cache folder
// if it is absent.
bool ProgramInCache(const std::string& vsSrc, const std::string& fsSrc) {
  if (!ProgramBinariesSupported()) return false;
  const std::string path = ProgramCachePath(vsSrc, fsSrc);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > sizeof(GLenum);
}

// Returns a program the caller owns, or 0 with the compile or link message appended to log if one
// is given. An empty cachePath switches off the lookup, the retrievable hint and the store
// together.
GLuint LinkProgram(const std::string& vsSrc, const std::string& fsSrc, std::string* log) {
  const bool binaries = ProgramBinariesSupported();
  const std::string cachePath = binaries ? ProgramCachePath(vsSrc, fsSrc) : "";
  if (!cachePath.empty())
    if (GLuint cached = LoadCachedProgram(cachePath)) return cached;
  GLuint vs = Compile(GL_VERTEX_SHADER, vsSrc, log);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fsSrc, log);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  // Attribute and output locations take effect at link time, so they must be set before
  // glLinkProgram. Names a shader does not use are harmless here, which lets one table serve all
  // programs.
  for (GLuint i = 0; i < kAttrCount; ++i) glBindAttribLocation(p, i, kAttribNames[i]);
  glBindFragDataLocation(p, 0, "o_Color");
  // Tells the driver before linking that the binary will be asked for; set afterwards, it would
  // not apply to this link.
  if (!cachePath.empty()) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  // The shaders are still attached, so this only marks them; GL frees them when the program is
  // deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
    glGetProgramInfoLog(p, len, nullptr, buf.data());
    if (log) *log += std::string("link: ") + buf.data();
    glDeleteProgram(p);
    return 0;
  }
  if (!cachePath.empty()) StoreCachedProgram(p, cachePath);
  return p;
}

// Builds the program for a state and fills *out, which stays untouched on failure. On success the
// new program is left as the current one, so a caller that tracks the bound program must take that
// into account.
bool BuildFixedProgram(const DeviceStateBlock& s, uint32_t textured, FixedProgram* out, std::string* log) {
  Shape k;
  ShapeOf(s, textured, &k);
  GLuint p = LinkProgram(VertexSource(k), FragmentSource(k), log);
  if (!p) return false;
  FixedProgram f;
  f.program = p;
  // Gives -1 for a uniform the driver dropped as unused, such as the light uniforms in an unlit
  // program. The glUniform calls ignore location -1, so one upload path can serve differing
  // programs.
  auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
  f.worldView = u("u_WorldView");
  f.palette = u("u_Palette[0]");
  f.proj = u("u_Proj");
  f.normalMat = u("u_NormalMat");
  f.pixelFix = u("orv_PixelFix");
  f.viewport = u("u_Viewport");
  f.depthRange = u("u_DepthRange");
  f.lightDir = u("u_LightDir");
  f.lightDiffuse = u("u_LightDiffuse");
  f.lightSpecular = u("u_LightSpecular");
  f.lightAmbient = u("u_LightAmbient");
  f.globalAmbient = u("u_GlobalAmbient");
  f.matDiffuse = u("u_MatDiffuse");
  f.matAmbient = u("u_MatAmbient");
  f.matSpecular = u("u_MatSpecular");
  f.matEmissive = u("u_MatEmissive");
  f.matPower = u("u_MatPower");
  f.fog = u("u_Fog");
  f.fogColor = u("u_FogColor");
  f.texMat[0] = u("u_TexMat0");
  f.texMat[1] = u("u_TexMat1");
  f.tex[0] = u("u_Tex0");
  f.tex[1] = u("u_Tex1");
  f.factor = u("u_Factor");
  f.alphaRef = u("u_AlphaRef");
  // glUniform1i acts on the current program, hence the bind first. Sampler values are kept in the
  // program object, so stage i stays tied to texture unit i without being set again at each draw.
  glUseProgram(p);
  if (f.tex[0] >= 0) glUniform1i(f.tex[0], 0);
  if (f.tex[1] >= 0) glUniform1i(f.tex[1], 1);
  *out = f;
  return true;
}

}  // namespace gpu
