# The light effect of the battle scene: one directional light with ambient, linear fog,
# alpha test, and skinning by up to four matrices per vertex.
effect 1

param float4x4 matW[48]
param int blendNum = 1
param float4x4 matCamView
param float4x4 matCamProj
param float4 vecLightDir = 0 1 0 0
param float4 vecEye
param float4 colorLight = 1 1 1 1
param float4 colorAmbient = 0.3 0.3 0.3 0
param float4 vecFog = 1 0 1 0
param int colorFogInt = 0
param bool bAlphaTestEnable = true
param int iAlphaRef = 250
param bool bFogEnable = true
param float4 Diffuse = 1 1 1 1
param float2 moveUV = 0 0
param texture DecalTexture stage 0

glsl common
#ifdef VERTEX_STAGE
// World position and normal: blendNum matrices of the palette, chosen by the vertex's
// blend indices (all 0 for a static mesh); the last weight makes the sum one.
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

glsl vertex VS_Lit
out vec4 vColour;
out vec2 vTex;
out float vFog;
void main() {
  vec3 n;
  vec4 world = SkinnedPosition(in_Position, in_Normal, n);
  vec4 view = matCamView * world;
  gl_Position = matCamProj * view;
  float lambert = max(dot(normalize(n), normalize(vecLightDir.xyz)), 0.0);
  vColour = vec4(colorAmbient.rgb + colorLight.rgb * lambert, 1.0) * Diffuse * in_Color;
  vColour = clamp(vColour, 0.0, 1.0);
  vTex = in_TexCoord0 + moveUV;
  vFog = bFogEnable ? clamp(vecFog.x + view.z * vecFog.y, 0.0, 1.0) : 1.0;
}
end

glsl vertex VS_Unlit
out vec4 vColour;
out vec2 vTex;
out float vFog;
void main() {
  vec3 n;
  vec4 world = SkinnedPosition(in_Position, vec3(0.0, 1.0, 0.0), n);
  vec4 view = matCamView * world;
  gl_Position = matCamProj * view;
  vColour = Diffuse * in_Color;
  vTex = in_TexCoord0 + moveUV;
  vFog = bFogEnable ? clamp(vecFog.x + view.z * vecFog.y, 0.0, 1.0) : 1.0;
}
end

glsl fragment PS_Textured
in vec4 vColour;
in vec2 vTex;
in float vFog;
void main() {
  vec4 c = texture(DecalTexture, vTex) * vColour;
  if (bAlphaTestEnable && int(floor(c.a * 255.0 + 0.5)) <= iAlphaRef) discard;
  o_Color = vec4(mix(FogColour(), c.rgb, vFog), c.a);
}
end

# Ground quads blend their soft edges (a blob shadow's vertex alpha is 240 throughout): the
# alpha test that keeps the models' cut-outs sharp would drop every one of their pixels.
glsl fragment PS_Blended
in vec4 vColour;
in vec2 vTex;
in float vFog;
void main() {
  vec4 c = texture(DecalTexture, vTex) * vColour;
  o_Color = vec4(mix(FogColour(), c.rgb, vFog), c.a);
}
end

technique tecRenderScene
# 0, 1: skinned meshes without and with vertex colours
pass skinned
  vertex VS_Lit
  fragment PS_Textured
pass skinnedColoured
  vertex VS_Lit
  fragment PS_Textured
# 2, 3: static meshes, textured or with vertex colours
pass static
  vertex VS_Lit
  fragment PS_Textured
pass staticColoured
  vertex VS_Lit
  fragment PS_Textured
# 4: static meshes in their material colour
pass material
  vertex VS_Lit
  fragment PS_Textured
# 5, 6: ground quads without a texture
pass quadPlain
  vertex VS_Unlit
  fragment PS_Blended
  state AlphaBlendEnable true
pass quadPlain2
  vertex VS_Unlit
  fragment PS_Blended
  state AlphaBlendEnable true
# 7, 8: textured ground quads (blob shadows, markers)
pass quadTextured
  vertex VS_Unlit
  fragment PS_Blended
  state AlphaBlendEnable true
pass quadTextured2
  vertex VS_Unlit
  fragment PS_Blended
  state AlphaBlendEnable true
# 9: particles and attached effects; the caller sets their blending and depth writing
pass particles
  vertex VS_Unlit
  fragment PS_Textured
  state CullMode None
