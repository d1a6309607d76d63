// The fixed-function pipeline as generated GLSL. The device derives a key from the states
// that change the program's shape (vertex layout, lighting, fog mode, stage operations,
// alpha-test function, material sources) and keeps one linked program per key; values
// (matrices, colours, reference) travel as uniforms.
#pragma once
#include <epoxy/gl.h>

#include <string>

#include "platform/gpu/device_state.h"

namespace gpu {

// Fixed attribute locations, shared with programs the effect layer builds.
enum AttribLocation : GLuint {
  kAttrPosition = 0, kAttrBlendWeights, kAttrBlendIndices, kAttrNormal, kAttrColor, kAttrSpecular,
  kAttrTexCoord0, kAttrTexCoord1, kAttrCount
};
extern const char* const kAttribNames[kAttrCount];

struct FixedKey {
  std::string bytes;  // compact description; equal keys give equal programs
};
// textured: bit i set when stage i has a texture bound.
FixedKey MakeFixedKey(const DeviceStateBlock& s, uint32_t textured);

struct FixedProgram {
  GLuint program = 0;
  // Uniform locations.
  GLint palette = -1;  // u_Palette[0], world * view of the blending matrices
  GLint worldView = -1, proj = -1, normalMat = -1, pixelFix = -1, viewport = -1, depthRange = -1;
  GLint lightDir = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
  GLint globalAmbient = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1,
        matPower = -1;
  GLint fog = -1, fogColor = -1, texMat[kMaxTextureStages] = {-1, -1}, tex[kMaxTextureStages] = {-1, -1},
        factor = -1, alphaRef = -1;
};

// Generates and links the program for a key; false with the log on failure (a bug).
bool BuildFixedProgram(const DeviceStateBlock& s, uint32_t textured, FixedProgram* out, std::string* log);

// Compiles and links a vertex and fragment shader with the fixed attribute locations.
GLuint LinkProgram(const std::string& vs, const std::string& fs, std::string* log);
// Whether LinkProgram would take these sources from the program cache.
bool ProgramInCache(const std::string& vs, const std::string& fs);

// Converts clip positions from the engine's convention (depth 0..1, y up, pixel centres on
// integers) to the target's; appended to every vertex shader. orv_PixelFix = (1/w, 1/h).
extern const char* const kClipFixGlsl;

}  // namespace gpu
