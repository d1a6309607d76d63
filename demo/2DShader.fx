# A plain textured pass for screen pictures: position through one matrix, texture times
# colour, alpha blended.
effect 1

param float4x4 matWorldViewProj
param float4 Diffuse = 1 1 1 1
param texture DecalTexture stage 0

glsl vertex VS_2D
out vec4 vColour;
out vec2 vTex;
void main() {
  gl_Position = matWorldViewProj * vec4(in_Position.xyz, 1.0);
  vColour = in_Color * Diffuse;
  vTex = in_TexCoord0;
}
end

glsl fragment PS_2D
in vec4 vColour;
in vec2 vTex;
void main() {
  o_Color = texture(DecalTexture, vTex) * vColour;
}
end

technique tecRender2D
pass
  vertex VS_2D
  fragment PS_2D
  state AlphaBlendEnable true
  state SrcBlend SrcAlpha
  state DestBlend InvSrcAlpha
  state ZEnable false
