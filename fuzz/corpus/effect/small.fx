effect 1
param float4x4 m[2] = 1 0 0 0
param texture t stage 3
glsl common
float f() { return 1.0; }
end
glsl vertex V
void main() {}
end
glsl fragment F
void main() {}
end
technique a
pass p
  vertex V
  fragment F
  state SrcBlend InvSrcAlpha
  sampler 3 MinFilter Linear
  stage 0 ColorArg1 Texture|Complement
