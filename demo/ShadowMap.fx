# Shadow mapping for the battle scene: a depth pass seen from the light into the shadow
# texture, then the scene drawn lit with the shadow texture's verdict.
effect 1

param float4x4 matW[48]
param int blendNum = 1
param float4x4 matCamView
param float4x4 matCamProj
param float4x4 matLightView
param float4x4 matLightProj
param float4x4 matTexSpace
param float4 vecLightDir = 0 1 0 0
param float4 vecEye
param float4 colorLight = 1 1 1 1
param float4 colorAmbient = 0.3 0.3 0.3 0
param float4 vecFog = 1 0 1 0
param int colorFogInt = 0
param bool bAlphaTestEnable = true
param int iAlphaRef = 250
param float4 Diffuse = 1 1 1 1
param float TexWidth = 1024
param float TexHeight = 1024
param texture DecalTexture stage 0
param texture DepthTex stage 1

glsl common
#ifdef VERTEX_STAGE
// blendNum matrices of the palette, chosen by the vertex's blend indices (all 0 for a
// static mesh); the last weight makes the sum one.
vec4 SkinnedPosition(vec4 p, vec3 n, out vec3 worldNormal) {
  vec4 pos = vec4(0.0);
  vec3 nor = vec3(0.0);
  float rest = 1.0;
  int count = clamp(blendNum, 1, 4);
  for (int i = 0; i < 4; ++i) {
    if (i >= count) break;
    float w = (i == count - 1) ? rest : in_BlendWeights[i];
    rest -= w;
    int m = clamp(int(in_BlendIndices[i] + 0.5), 0, 47);
    pos += w * (matW[m] * vec4(p.xyz, 1.0));
    nor += w * mat3(matW[m]) * n;
  }
  worldNormal = nor;
  return pos;
}
#endif
vec3 FogColour() {
  int c = colorFogInt;
  return vec3(float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)) / 255.0;
}
end

glsl vertex VS_Depth
out float vDepth;
void main() {
  vec3 n;
  vec4 world = SkinnedPosition(in_Position, in_Normal, n);
  gl_Position = matLightProj * (matLightView * world);
  vDepth = gl_Position.z / gl_Position.w;
}
end

glsl fragment PS_Depth
in float vDepth;
void main() {
  o_Color = vec4(vDepth, vDepth, vDepth, 1.0);
}
end

glsl vertex VS_Shadowed
out vec4 vColour;
out vec2 vTex;
out vec4 vShadow;
out float vFog;
void main() {
  vec3 n;
  vec4 world = SkinnedPosition(in_Position, in_Normal, n);
  vec4 view = matCamView * world;
  gl_Position = matCamProj * view;
  float lambert = max(dot(normalize(n), normalize(vecLightDir.xyz)), 0.0);
  vColour = clamp(vec4(colorAmbient.rgb + colorLight.rgb * lambert, 1.0) * Diffuse * in_Color, 0.0, 1.0);
  vTex = in_TexCoord0;
  vec4 light = matLightProj * (matLightView * world);
  vShadow = vec4((matTexSpace * light).xy, light.z, light.w);
  vFog = clamp(vecFog.x + view.z * vecFog.y, 0.0, 1.0);
}
end

glsl fragment PS_Shadowed
in vec4 vColour;
in vec2 vTex;
in vec4 vShadow;
in float vFog;
void main() {
  vec4 c = texture(DecalTexture, vTex) * vColour;
  if (bAlphaTestEnable && int(floor(c.a * 255.0 + 0.5)) <= iAlphaRef) discard;
  vec2 uv = vShadow.xy / vShadow.w;
  float depth = vShadow.z / vShadow.w;
  // Four taps one texel apart soften the shadow's edge.
  vec2 texel = vec2(1.0 / TexWidth, 1.0 / TexHeight);
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1), float(i >> 1)) * texel;
    lit += (depth - 0.005 <= texture(DepthTex, uv + o).r) ? 1.0 : 0.0;
  }
  float shade = mix(0.55, 1.0, lit / 4.0);
  o_Color = vec4(mix(FogColour(), c.rgb * shade, vFog), c.a);
}
end

technique tecRenderScene
# 0, 1: skinned meshes, depth and shadowed
pass skinnedDepth
  vertex VS_Depth
  fragment PS_Depth
  state AlphaBlendEnable false
pass skinnedShadowed
  vertex VS_Shadowed
  fragment PS_Shadowed
# 2, 3: static meshes, depth and shadowed (textured)
pass staticDepth
  vertex VS_Depth
  fragment PS_Depth
  state AlphaBlendEnable false
pass staticShadowed
  vertex VS_Shadowed
  fragment PS_Shadowed
# 4: depth of props; 5: shadowed in the material colour
pass propDepth
  vertex VS_Depth
  fragment PS_Depth
  state AlphaBlendEnable false
pass materialShadowed
  vertex VS_Shadowed
  fragment PS_Shadowed
