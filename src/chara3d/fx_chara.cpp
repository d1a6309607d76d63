// The mesh effect: its EffectInit file, its frame step and its two draws.
//
// The effect's cache reference is given back in one place, ReleaseModel, which forgets
// that it held one. The life time running out, Reset and the destructor all go through
// it, so an effect that ends by itself and is later reset by the battle and then deleted
// drops its reference once: a second drop would take one held by another effect of the
// same file and free the shared frames under it.
#include "chara3d/fx_chara.h"

#include <cmath>
#include <cstring>
#include <string>

#include "chara3d/anime_chara.h"  // ReadVec3Key, UnitJumpHeight
#include "core/globals.h"
#include "core/lua_state.h"
#include "core/package_index.h"  // RunLuaFile
#include "core/render_device.h"
#include "core/text_helpers.h"
#include "gfx2d/sprite.h"
#include "save/lua_flat_values.h"

namespace {

constexpr const char* kSetupModel = "obj\\inseki.x";
// The units' animation rate: seconds of animation per 1.0 of frame factor.
constexpr float kAnimSecondsPerFrame = 0.000125f;

// NaN counts as 0: a colour must come out as some byte, and std::clamp passes NaN on.
float Unit(float v) {
  if (!(v > 0.0f)) return 0.0f;
  return v < 1.0f ? v : 1.0f;
}

uint32_t Byte(float v) { return static_cast<uint32_t>(Unit(v) * 255.0f); }

float ToF(double v) { return static_cast<float>(v); }
int32_t ToInt(double v) { return TruncToIntRange(v); }

// The fourteen keys that are taken together or not at all, in this order.
constexpr const char* kMotionKeys[14] = {
    "g_ChaInit_AngleG",       "g_ChaInit_Range",         "g_ChaInit_MaxJumpPwr",     "g_ChaInit_FallG",
    "g_ChaInit_XFileName",    "g_ChaInit_Rotate_X",      "g_ChaInit_Rotate_Y",       "g_ChaInit_Rotate_Z",
    "g_ChaInit_TexMoveUPos",  "g_ChaInit_TexMoveVPos",   "g_ChaInit_TexMoveUScale", "g_ChaInit_TexMoveVScale",
    "g_ChaInit_TexMoveLoop",  "g_ChaInit_LifeTime"};
constexpr int kMotionNameKey = 4;

// All fourteen present with their types (the name a string, the rest numbers); numbers
// gets the thirteen numbers in key order without the name, name the model name.
bool ReadMotionGroup(lua_State* L, double* numbers, std::string* name) {
  const int top = lua_gettop(L);
  bool all = true;
  int n = 0;
  for (int i = 0; i < 14 && all; ++i) {
    lua_getglobal(L, kMotionKeys[i]);
    if (i == kMotionNameKey) {
      all = lua_type(L, -1) == LUA_TSTRING;
      if (all) {
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        name->assign(s, length);
      }
    } else {
      all = lua_isnumber(L, -1) != 0;
      if (all) numbers[n++] = lua_tonumber(L, -1);
    }
    lua_settop(L, top);
  }
  return all;
}

}  // namespace

uint32_t PackFxColour(float r, float g, float b, float a) {
  return Byte(a) << 24 | Byte(r) << 16 | Byte(g) << 8 | Byte(b);
}

C_FXChara::C_FXChara(BattleServices* owner) {
  scene = owner;
  InitAnimeState(&anime);
}

C_FXChara::~C_FXChara() {
  ReleaseModel();
  delete radarIcon;
  radarIcon = nullptr;
}

// ---- the model

void C_FXChara::LoadModel() {
  // The cache counts the reference even when the file does not load; it is given back
  // under the name it was taken by, whatever a later Setup writes into the model name.
  ReleaseModel();
  TakeAnimeModel(modelName, this, &heldModel_, &anime, &setTable, &setCount, &boneMatrices);
}

void C_FXChara::ReleaseModel() {
  GiveBackAnimeModel(this, &heldModel_, &anime, &setTable, &setCount, &boneMatrices);
  pendingGoals.clear();
  inUse = 0;
}

// ---- set-up

void C_FXChara::ResetForLoad() {
  position = targetPoint = {};
  target = nullptr;
  bodyRange = 0;
  side = kind = 0;
  speed = maxSpeed = acceleration = 0;
  rotation = rotationSpeed = maxAngleSpeed = {};
  angleAcceleration = 0;
  colourMoving = 0;
  lifeTime = -1;
  inUse = 0;
  visible = 1;
  uvOffset[0] = uvOffset[1] = 0;
  uvScale[0] = uvScale[1] = 1.0f;
  for (float& m : uvMove) m = 0;
  uvMoveLoop = 1;
  rotationMatrix = world = m3d::Mat4{};
  inputCopy = PadInput{};
  // The battle reuses its effect objects: a scale kept from the last effect of the slot
  // (grown by its growth, or the size a unit gave it) would show a file without
  // "g_ChaInit_Scale" at whatever size the slot's history left.
  scale = {1, 1, 1};
}

void C_FXChara::ReadInitFile(const char* file) {
  lua_State* L = NewDataLuaState();
  if (!L) return;
  // A file that does not run leaves every key missing: all groups keep their defaults.
  if (file && *file) RunLuaFile(L, file);
  lua_settop(L, 0);

  double v[13];
  static const char* const kAlpha[] = {"g_ChaInit_AlphaType"};
  alphaType = ReadNumberGroup(L, kAlpha, 1, v) ? ToInt(v[0]) : kFxAlphaNormal;

  static const char* const kColour[] = {"g_ChaInit_ColorR", "g_ChaInit_ColorG", "g_ChaInit_ColorB",
                                        "g_ChaInit_ColorA"};
  if (ReadNumberGroup(L, kColour, 4, v)) {
    // Held to 0..1 here as well as in the packing: the colour change starts from them.
    red = Unit(ToF(v[0]));
    green = Unit(ToF(v[1]));
    blue = Unit(ToF(v[2]));
    alpha = Unit(ToF(v[3]));
  } else {
    red = green = blue = alpha = 1.0f;
  }
  colour = PackFxColour(red, green, blue, alpha);

  static const char* const kColourMove[] = {"g_ChaInit_ColorMoveR", "g_ChaInit_ColorMoveG", "g_ChaInit_ColorMoveB",
                                            "g_ChaInit_ColorMoveA"};
  if (ReadNumberGroup(L, kColourMove, 4, v)) {
    for (int i = 0; i < 4; ++i) colourMove[i] = ToF(v[i]);
    colourMoving = 1;
  } else {
    for (float& m : colourMove) m = 0;
    colourMoving = 0;
  }

  static const char* const kMoveScale[] = {"g_ChaInit_MoveScale_X", "g_ChaInit_MoveScale_Y",
                                           "g_ChaInit_MoveScale_Z"};
  moveScale = ReadNumberGroup(L, kMoveScale, 3, v) ? m3d::Vec3{ToF(v[0]), ToF(v[1]), ToF(v[2])} : m3d::Vec3{};

  std::string name;
  if (ReadMotionGroup(L, v, &name)) {
    angleAcceleration = ToF(v[0]);
    bodyRange = ToF(v[1]);
    jumpSpeed = ToF(v[2]);
    gravity = ToF(v[3]);
    rotationSpeed = {ToF(v[4]), ToF(v[5]), ToF(v[6])};
    for (int i = 0; i < 4; ++i) uvMove[i] = ToF(v[7 + i]);
    uvMoveLoop = v[11] != 0 ? 1 : 0;
    lifeTime = ToInt(v[12]);
    // Cut at the field's 255 bytes, never written past it.
    std::strncpy(modelName, name.c_str(), sizeof modelName - 1);
    modelName[sizeof modelName - 1] = 0;
  } else {
    angleAcceleration = 0;
    bodyRange = 0.4f;
    jumpSpeed = gravity = 0;
    modelName[0] = 0;
    rotationSpeed = {};
    for (float& m : uvMove) m = 0;
  }

  ReadVec3Key(L, "g_ChaInit_Scale", &scale);
  ReadVec3Key(L, "g_ChaInit_MaxAngleSpeed", &maxAngleSpeed);
  lua_close(L);
}

int32_t C_FXChara::Load(const char* file) {
  // What an earlier load took goes back before the file may name another model.
  ReleaseModel();
  ResetForLoad();
  initFile = file ? file : "";
  ReadInitFile(file);
  verticalSpeed = 0;
  life = maxLife;
  jumping = airborne = 0;
  jumpHeight = UnitJumpHeight(jumpSpeed, gravity);
  mapSphere.kind = 0;
  hitSpheres[0].kind = hitSpheres[1].kind = 1;
  LoadModel();
  inUse = 1;
  animTime = 0;
  visible = 1;
  return 0;
}

int32_t C_FXChara::Setup(int32_t newSide, int32_t newKind) {
  side = newSide;
  kind = newKind;
  std::strncpy(modelName, kSetupModel, sizeof modelName - 1);
  modelName[sizeof modelName - 1] = 0;
  maxSpeed = 1.0f;
  acceleration = 0.005f;
  inUse = 1;
  visible = 1;
  maxAngleSpeed = {0.03f, 0.03f, 0.03f};
  angleAcceleration = 0.002f;
  bodyRange = 1.0f;
  position.x = 10.0f;
  return 0;
}

void C_FXChara::Reset() {
  lifeTime = -1;
  ReleaseModel();
  delete radarIcon;
  radarIcon = nullptr;
  inUse = 0;
}

// ---- the frame step

void C_FXChara::MoveAlongFacing() {
  // The up row of the rotation matrix; an object whose matrix lost it turns about +y.
  m3d::Vec3 axis{rotationMatrix.m[1][0], rotationMatrix.m[1][1], rotationMatrix.m[1][2]};
  if (m3d::Length(axis) <= 0.0f) axis = {0, 1, 0};
  rotationMatrix = m3d::RotationAxis(m3d::Normalize(axis), rotation.y);
  const m3d::Vec3 local{0, verticalSpeed * g_FrameFactor, speed * g_FrameFactor};
  position += m3d::TransformNormal(local, rotationMatrix);
}

void C_FXChara::UpdateWorldMatrix() {
  // The models face -z; yaw 0 looks toward +z, as the units do.
  world = m3d::Scaling(scale) * m3d::RotationY(rotation.y + m3d::kPi) * m3d::Translation(position);
  groundPoint.x = position.x;
  groundPoint.z = position.z;
}

int32_t C_FXChara::Update(const PadInput& input) {
  if (!inUse) return 0;
  const float u = g_FrameFactorCopy;

  if (lifeTime >= 0) {
    lifeTime -= g_FrameMs;
    if (lifeTime < 1) {
      lifeTime = -1;
      ReleaseModel();
      delete radarIcon;
      radarIcon = nullptr;
      inUse = 0;
      // The rest of the step would pose and move an effect whose model is gone: it ends
      // here, and the battle sees the slot free.
      return 0;
    }
  }

  inputCopy = input;

  if (anime.crossFading && anime.controller) {
    mesh::AnimationController* c = anime.controller;
    anime.crossFadeWeight += anime.crossFadeStep;
    if (anime.crossFadeWeight >= 1.0f) {
      anime.crossFadeWeight = 1.0f;
      anime.crossFading = 0;
      c->SetTrackEnable(1, false);
    } else {
      c->SetTrackWeight(1, 1.0f - anime.crossFadeWeight);
      c->SetTrackSpeed(1, 0);
    }
    c->SetTrackWeight(0, anime.crossFadeWeight);
    c->SetTrackSpeed(0, 1);
    c->SetTrackEnable(0, true);
  }

  rotation += rotationSpeed * u;
  scale += moveScale * u;

  if (colourMoving) {
    red = Unit(red + colourMove[0] * u);
    green = Unit(green + colourMove[1] * u);
    blue = Unit(blue + colourMove[2] * u);
    alpha = Unit(alpha + colourMove[3] * u);
    colour = PackFxColour(red, green, blue, alpha);
  }

  // The effect rides on its unit.
  if (target) {
    position = target->position;
    rotation.y = target->rotation.y;
  }

  MoveAlongFacing();
  UpdateWorldMatrix();
  animTime += u * kAnimSecondsPerFrame;
  return 0;
}

// ---- drawing

bool C_FXChara::PoseForDraw() {
  if (!inUse || !anime.frameRoot) return false;
  if (anime.controller) anime.controller->AdvanceTime(animTime);
  animTime = 0;
  MY_HIERARCHY::UpdateFrameMatricesToArray(anime.frameRoot, &world, boneMatrices.data(),
                                           static_cast<int32_t>(boneMatrices.size()));
  return true;
}

void C_FXChara::SetBlendStates(gpu::BlendMode srcForAdditive) const {
  gpu::Device* d = g_Device;
  d->SetRenderState(gpu::RenderState::BlendFactor, colour);
  switch (alphaType) {
    case kFxAlphaAdditive:
      d->SetRenderState(gpu::RenderState::ZWriteEnable, false);
      d->SetRenderState(gpu::RenderState::SrcBlend, srcForAdditive);
      d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::One);
      break;
    case kFxAlphaSubtractive:
      d->SetRenderState(gpu::RenderState::ZWriteEnable, false);
      d->SetRenderState(gpu::RenderState::BlendOp, gpu::BlendOperation::RevSubtract);
      d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
      d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::One);
      break;
    default:
      d->SetRenderState(gpu::RenderState::ZWriteEnable, true);
      d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
      d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
      break;
  }
}

bool C_FXChara::HasUvMove() const {
  return std::hypot(uvMove[0], uvMove[1]) != 0.0f || std::hypot(uvMove[2], uvMove[3]) != 0.0f;
}

void C_FXChara::AdvanceUv() {
  const float u = g_FrameFactorCopy;
  uvOffset[0] += uvMove[0] * u;
  uvOffset[1] += uvMove[1] * u;
  uvScale[0] += uvMove[2] * u;
  uvScale[1] += uvMove[3] * u;
}

void C_FXChara::Draw(uint8_t cull) {
  gpu::Device* d = g_Device;
  if (!d || !PoseForDraw() || !visible) return;
  UpdateScreenPos();
  if (!onScreen && cull) return;
  SetBlendStates(gpu::BlendMode::BlendFactor);
  if (HasUvMove()) {
    d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
    AdvanceUv();
    // Count2 multiplies (u, v, 1, 0): the third row carries the offsets.
    gpu::Matrix m = gpu::Matrix::Identity();
    m(0, 0) = uvScale[0];
    m(1, 1) = uvScale[1];
    m(2, 0) = uvOffset[0];
    m(2, 1) = uvOffset[1];
    d->SetTransform(gpu::TransformKind::Texture0, m);
    MY_HIERARCHY::DrawFrameFixed(d, anime.frameRoot, true);
    d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
  } else {
    MY_HIERARCHY::DrawFrameFixed(d, anime.frameRoot, true);
  }
  d->SetRenderState(gpu::RenderState::BlendOp, gpu::BlendOperation::Add);
}

void C_FXChara::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  gpu::Device* d = g_Device;
  if (!d || !effect || !PoseForDraw() || !visible) return;
  UpdateScreenPos();
  if (!onScreen && cull) return;
  SetBlendStates(gpu::BlendMode::SrcAlpha);
  const gpu::Color4 diffuse{static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                            static_cast<float>(colour >> 8 & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                            static_cast<float>(colour >> 24 & 0xFF) / 255.0f};
  effect->SetVector("Diffuse", diffuse);
  if (HasUvMove()) {
    d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
    AdvanceUv();
    effect->SetFloatArray("moveUV", uvOffset, 2);
    effect->CommitChanges();
    MY_HIERARCHY::DrawFrameEffect(d, anime.frameRoot, effect);
    const float none[2] = {0, 0};
    effect->SetFloatArray("moveUV", none, 2);
    d->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Disable);
  } else {
    effect->CommitChanges();
    MY_HIERARCHY::DrawFrameEffect(d, anime.frameRoot, effect);
  }
  d->SetRenderState(gpu::RenderState::BlendOp, gpu::BlendOperation::Add);
}
