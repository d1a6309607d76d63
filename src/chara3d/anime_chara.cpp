// The battle unit's set-up: construction and destruction, the choice and reading of the
// character file, and the skinned model taken from and given back to the cache.
//
// A unit holds three things it must give back exactly once: its reference on the cached
// model (other units share the same frames), its controller clone and its weapon. Each is
// released in one place, UnloadModel, which forgets what it released; Reset, a second
// set-up and the destructor all go through it, so a pooled unit that is reset and later
// deleted never drops a reference that another unit holds.
#include "chara3d/anime_chara.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "chara3d/weapon.h"
#include "core/debug_output.h"
#include "core/lua_state.h"
#include "core/package_index.h"  // RunLuaFile
#include "core/text_helpers.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/sprite.h"
#include "save/lua_flat_values.h"
#include "world3d/fx_pty.h"

uint8_t g_PlayerSexFlag = 0;

namespace {

constexpr const char* kSharedCharaFile = "3dVovoderChara.lua";
constexpr const char* kDefaultModel = "obj\\inseki.x";
// RegenerateMP divides by 200 - spirit: a file's spirit is kept below that.
constexpr float kMaxSpirit = 199.0f;
// A jump that gravity never ends (gravity 0 or less, as when the file lacks the key)
// would sum for ever; the height stops after this many frames of climbing.
constexpr int kMaxJumpTerms = 600;

int ToInt(double v) { return TruncToIntRange(v); }
float ToF(double v) { return static_cast<float>(v); }

// A key read without a type check: anything but a number reads 0.
double NumberOrZero(lua_State* L, const char* key) {
  lua_getglobal(L, key);
  const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
  lua_pop(L, 1);
  return v;
}

bool ReadOptionalNumber(lua_State* L, const char* key, double* out) {
  lua_getglobal(L, key);
  const bool ok = lua_isnumber(L, -1) != 0;
  if (ok) *out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return ok;
}

// A text key; false for a missing key (a number counts as its text, as Lua converts it).
bool ReadText(lua_State* L, const char* key, std::string* out) {
  lua_getglobal(L, key);
  size_t length = 0;
  const char* s = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
  if (s) out->assign(s, length);
  lua_pop(L, 1);
  return s != nullptr;
}

std::string AttackKey(int step, const char* name) {
  return "g_ChaInit_Attack" + std::to_string(step) + "_" + name;
}

void ReadAttackRecord(lua_State* L, int step, AttackRecord* r) {
  static const char* const kTiming[] = {"timeStartToAttack", "timeAttacking", "timeMovableAfter", "timeAttackAfter",
                                        "dotAttack",         "distAttack",    "rangeAttack",      "isRangeAttack"};
  std::string names[8];
  const char* keys[8];
  for (int i = 0; i < 8; ++i) {
    names[i] = AttackKey(step, kTiming[i]);
    keys[i] = names[i].c_str();
  }
  const AttackRecord defaults;
  double v[8];
  if (ReadNumberGroup(L, keys, 8, v)) {
    r->timeStartToAttack = LuaNumberTo16(v[0]);
    r->timeAttacking = LuaNumberTo16(v[1]);
    r->timeMovableAfter = LuaNumberTo16(v[2]);
    r->timeAttackAfter = LuaNumberTo16(v[3]);
    r->dotAttack = ToF(v[4]);
    r->distAttack = ToF(v[5]);
    r->rangeAttack = ToF(v[6]);
    r->isRangeAttack = static_cast<uint8_t>(ToInt(v[7]));
  } else {
    r->timeStartToAttack = defaults.timeStartToAttack;
    r->timeAttacking = defaults.timeAttacking;
    r->timeMovableAfter = defaults.timeMovableAfter;
    r->timeAttackAfter = defaults.timeAttackAfter;
    r->dotAttack = defaults.dotAttack;
    r->distAttack = defaults.distAttack;
    r->rangeAttack = defaults.rangeAttack;
    r->isRangeAttack = defaults.isRangeAttack;
  }
  double n = 0;
  if (ReadOptionalNumber(L, AttackKey(step, "Bullet_FarAttackType").c_str(), &n)) {
    r->farAttackType = LuaNumberTo16(n);
    auto num = [&](const char* key, double fallback) {
      double x = fallback;
      ReadOptionalNumber(L, AttackKey(step, key).c_str(), &x);
      return x;
    };
    r->bulletSpeed = ToF(num("Bullet_Speed", defaults.bulletSpeed));
    r->trackType = LuaNumberTo16(num("Bullet_TrackType", defaults.trackType));
    r->trackParam = ToF(num("Bullet_TrackParam", defaults.trackParam));
    r->lifeDist = ToF(num("Bullet_lifeDist", defaults.lifeDist));
    r->pierceChara = static_cast<uint8_t>(ToInt(num("Bullet_IsKANTU_CHARA", defaults.pierceChara)));
    r->pierceMap = static_cast<uint8_t>(ToInt(num("Bullet_IsKANTU_MAP", defaults.pierceMap)));
    r->explodeAtPos = static_cast<uint8_t>(ToInt(num("Bullet_IsEXPLOSION_POS", defaults.explodeAtPos)));
    r->explodeAtChara = static_cast<uint8_t>(ToInt(num("Bullet_IsEXPLOSION_CHARA", defaults.explodeAtChara)));
    r->hitChara = static_cast<uint8_t>(ToInt(num("Bullet_IsHIT_CHARA", defaults.hitChara)));
    r->hitObj = static_cast<uint8_t>(ToInt(num("Bullet_IsHIT_OBJ", defaults.hitObj)));
    r->firstPos = defaults.firstPos;
    ReadVec3Key(L, AttackKey(step, "Bullet_FirstPos").c_str(), &r->firstPos);
  } else {
    r->farAttackType = -1;
  }
  double hitAlly = 0;
  ReadOptionalNumber(L, AttackKey(step, "Bullet_IsHIT_ALLY").c_str(), &hitAlly);
  r->hitAlly = static_cast<uint8_t>(ToInt(hitAlly));
  std::string condNames[2] = {AttackKey(step, "CondState"), AttackKey(step, "CondRate")};
  const char* condKeys[2] = {condNames[0].c_str(), condNames[1].c_str()};
  double cond[2];
  if (ReadNumberGroup(L, condKeys, 2, cond)) {
    r->condState = static_cast<int8_t>(ToInt(cond[0]));
    r->condRate = static_cast<uint8_t>(ToInt(cond[1]));
  } else {
    r->condState = -1;
    r->condRate = 0;
  }
}

// The model name into the unit's fixed field: a missing name is empty, a longer one is
// cut at the field's 255 bytes and reported, never written past it.
void StoreModelName(char (&field)[kUnitModelFileSize], const std::string* name, const char* file) {
  field[0] = '\0';
  if (!name) return;
  size_t n = name->size();
  if (n > kUnitModelFileSize - 1) {
    DebugPrintf("%s: model name of %zu bytes cut at %d\n", file, n, kUnitModelFileSize - 1);
    n = kUnitModelFileSize - 1;
  }
  std::memcpy(field, name->data(), n);
  field[n] = '\0';
}

}  // namespace

float UnitJumpHeight(float jumpSpeed, float gravity) {
  float height = 0;
  float term = jumpSpeed;
  for (int i = 0; term > 0 && i < kMaxJumpTerms; ++i) {
    height += term;
    term -= gravity;
  }
  return height;
}

bool ReadVec3Key(lua_State* L, const char* key, m3d::Vec3* out) {
  const int top = lua_gettop(L);
  lua_getglobal(L, key);
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  // The first three values in traversal order, whatever their keys.
  float v[3] = {out->x, out->y, out->z};
  int n = 0;
  lua_pushnil(L);
  while (n < 3 && lua_next(L, -2)) {
    v[n++] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  *out = {v[0], v[1], v[2]};
  return true;
}

const char* CharaInitFileName(int32_t number, C_AnimeChara* unit) {
  static char name[32];
  if (unit) unit->kind = number;
  int file = 1004;
  if (number >= 0 && number <= 10) file = number;
  else if (number == 50 || number == 51) file = 1;
  else if (number == 52) file = 8;
  else if (number == 53) file = 9;
  else if ((number >= 100 && number <= 104) || (number >= 1000 && number <= 1029) || (number >= 2000 && number <= 2029))
    file = number;
  if (number == -1) std::snprintf(name, sizeof name, "charaInit_NULL.lua");
  else std::snprintf(name, sizeof name, "charaInit_%04d.lua", file);
  return name;
}

C_AnimeChara::C_AnimeChara() {
  status.Init();
  growth = CharaGrowth{};
  for (C_FxPty*& e : emitters) e = new C_FxPty();
  cursorRing = new C_PolySquare();
  cursorRing->CreateUpright();
  InitBullets();
}

C_AnimeChara::~C_AnimeChara() {
  delete radarIcon;
  radarIcon = nullptr;
  StopAttachedEffects();
  for (C_FxPty*& e : emitters) {
    delete e;
    e = nullptr;
  }
  delete cursorRing;
  cursorRing = nullptr;
  UnloadModel();
}

void C_AnimeChara::InitBullets() {
  for (BulletSlot& b : bullets) b = BulletSlot{};
}

void C_AnimeChara::StopAttachedEffects() {
  // An active emitter holds a reference on the effect atlas; it is given back here.
  for (C_FxPty* e : emitters)
    if (e && e->active) StopFxEmitter(e);
}

void C_AnimeChara::Reset() {
  // UnloadModel deletes the weapon and forgets it; it is not deleted a second time here.
  UnloadModel();
  delete radarIcon;
  radarIcon = nullptr;
  inUse = 0;
}

int32_t C_AnimeChara::Setup(int32_t newSide, int32_t number) {
  side = newSide;
  kind = number;
  std::snprintf(modelFile, sizeof modelFile, "%s", kDefaultModel);
  position.x = 10.0f;
  maxSpeed = 1.0f;
  acceleration = 0.005f;
  maxAngleSpeed = {0.03f, 0.03f, 0.03f};
  angleAcceleration = 0.002f;
  bodyRange = 1.0f;
  maxDmgTime = 1000;
  dmgMovableTime = 500;
  inUse = 1;
  visible = 1;
  return 0;
}

void C_AnimeChara::ResetUnit() {
  visible = 1;
  position = previousPosition = olderPosition = {};
  speed = measuredSpeed = verticalSpeed = 0;
  knockVelocity = {};
  hiddenMs = 0;
  ailment = -1;
  ailmentMs = 0;
  stateKind = -1;
  stateMs = 0;
  stateValue = 0;
  side = -1;
  kind = -1;
  cursorState = -1;
  for (BuffSlot& b : buffs) b = BuffSlot{};
  barrier = guardCut = BuffSlot{};
  doubleDamageCount = 0;
  warpState = warpMs = 0;
  warpTarget = {};
  for (C_AnimeChara*& h : holders) h = nullptr;
  holdState = holdMs = holderCount = 0;
  for (m3d::Vec3& p : positionHistory) p = {};
  for (BulletSlot& b : bullets) b.alive = 0;
  for (AttackEffect& e : attackEffects) e = AttackEffect{};
  comboLevel = 1;
  for (int16_t& s : aiSkills) s = -1;
  aiSkillFrequency = -1;
  aiSkillMs = -1;
  aiHelpTarget = nullptr;
  for (float& w : aiSkillWeights) w = 0;
  skillBullet = -1;
  damageNumber = DamageNumber{};
}

int32_t C_AnimeChara::Load(const char* file) {
  ResetUnit();
  down = 0;
  LoadParameters(file);
  verticalSpeed = 0;
  life = maxLife;
  jumping = airborne = 0;
  jumpHeight = UnitJumpHeight(jumpSpeed, gravity);
  position.y = 5.0f;
  attackRequest = attackStep = -1;
  hitSpheres[0].kind = hitSpheres[1].kind = 1;
  LoadSkinnedModel(modelFile);
  inUse = 1;
  animTime = 0;
  visible = 1;
  return 0;
}

void C_AnimeChara::LoadParameters(const char* file) {
  voiceSlot = -1;
  attackPhase = 0;
  phaseMs = 0;
  lua_State* L = NewDataLuaState();
  if (!L) return;
  // The shared defaults first, then the unit's own file over them in the same state. A
  // file that does not run leaves its keys missing: the defaults below then apply.
  RunLuaFile(L, kSharedCharaFile);
  if (file && *file) RunLuaFile(L, file);
  lua_settop(L, 0);

  maxSpeed = ToF(NumberOrZero(L, "g_ChaInit_MaxSpeed"));
  acceleration = ToF(NumberOrZero(L, "g_ChaInit_MoveG"));
  angleAcceleration = ToF(NumberOrZero(L, "g_ChaInit_AngleG"));
  bodyRange = ToF(NumberOrZero(L, "g_ChaInit_Range"));
  maxDmgTime = ToInt(NumberOrZero(L, "g_ChaInit_MaxDmgTime"));
  dmgMovableTime = ToInt(NumberOrZero(L, "g_ChaInit_DmgMovableTime"));
  maxLife = ToInt(NumberOrZero(L, "g_ChaInit_MaxLife"));
  jumpSpeed = ToF(NumberOrZero(L, "g_ChaInit_MaxJumpPwr"));
  gravity = ToF(NumberOrZero(L, "g_ChaInit_FallG"));
  mapSphere.radius = ToF(NumberOrZero(L, "g_ChaInit_AtariMap_Range"));
  hitSphereCount = ToInt(NumberOrZero(L, "g_ChaInit_AtariVSCharaCount"));
  hitSpheres[0].radius = ToF(NumberOrZero(L, "g_ChaInit_AtariVSChara0_Range"));
  hitSpheres[1].radius = ToF(NumberOrZero(L, "g_ChaInit_AtariVSChara1_Range"));
  std::string model;
  const bool hasModel = ReadText(L, "g_ChaInit_XFileName", &model);
  StoreModelName(modelFile, hasModel ? &model : nullptr, file ? file : "");

  // The first member has two looks; the player's choice at the start shows the other one.
  if (file && std::strstr(file, "_0000") && g_PlayerSexFlag && std::strstr(modelFile, "ally0.x"))
    std::snprintf(modelFile, sizeof modelFile, "ally99.x");

  for (int step = 0; step < kUnitAttackSteps; ++step) ReadAttackRecord(L, step, &attacks[step]);

  for (int i = 0; i < kUnitAttackEffects; ++i) {
    AttackEffect& e = attackEffects[i];
    e = AttackEffect{};
    const std::string fileKey = "g_Attack" + std::to_string(i) + "Effect_File";
    const std::string timeKey = "g_Attack" + std::to_string(i) + "Effect_Time";
    lua_getglobal(L, fileKey.c_str());
    const bool isText = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    double delay = 0;
    if (isText && ReadOptionalNumber(L, timeKey.c_str(), &delay)) {
      ReadText(L, fileKey.c_str(), &e.file);
      e.delayMs = ToInt(delay);
      e.defined = 1;
      if (kind >= 0 && kind <= 10 && scene) scene->AddEffectChara(e.file.c_str());
    }
  }

  double v[14];
  if (ReadOptionalNumber(L, "g_SearchDist", v)) searchDist = ToF(v[0]);
  if (ReadOptionalNumber(L, "g_ChaInit_KnockBack_Attack", v)) {
    knockGiven = ToF(v[0]);
    knockTaken = ToF(NumberOrZero(L, "g_ChaInit_KnockBack_Damage"));
  } else {
    knockGiven = 1.0f;
    knockTaken = 0.5f;
  }

  static const char* const kStatus[] = {"g_ChaInit_Level",   "g_ChaInit_Exp",       "g_ChaInit_Power",
                                        "g_ChaInit_Defense", "g_ChaInit_Quickness", "g_ChaInit_Speed"};
  if (ReadNumberGroup(L, kStatus, 6, v)) {
    status.level = ToInt(v[0]);
    status.nowExp = status.maxExp = ToInt(v[1]);
    status.bPower = ToF(v[2]);
    status.bDefense = ToF(v[3]);
    status.bQuickness = ToF(v[4]);
    status.bSpeed = ToF(v[5]);
  } else {
    status.level = 1;
    status.nowExp = status.maxExp = 0;
    status.bPower = 3.0f;
    status.bDefense = 2.0f;
    status.bQuickness = 1.0f;
    status.bSpeed = 1.0f;
  }
  status.bSplit = ReadOptionalNumber(L, "g_ChaInit_Spilit", v) ? ToF(v[0]) : 2.0f;
  if (status.bSplit > kMaxSpirit) {
    DebugPrintf("%s: spirit %g held at %g\n", file ? file : "", status.bSplit, kMaxSpirit);
    status.bSplit = kMaxSpirit;
  }
  if (ReadOptionalNumber(L, "g_ChaInit_MaxMP", v)) status.nowMP = status.maxMP = ToInt(v[0]);

  static const char* const kGrowth[] = {
      "g_ChaInit_Exp_Add_Min",       "g_ChaInit_Exp_Add_Max",       "g_ChaInit_MaxLife_Add_Min",
      "g_ChaInit_MaxLife_Add_Max",   "g_ChaInit_MaxMP_Add_Min",     "g_ChaInit_MaxMP_Add_Max",
      "g_ChaInit_Power_Add_Min",     "g_ChaInit_Power_Add_Max",     "g_ChaInit_Defense_Add_Min",
      "g_ChaInit_Defense_Add_Max",   "g_ChaInit_Quickness_Add_Min", "g_ChaInit_Quickness_Add_Max",
      "g_ChaInit_Speed_Add_Min",     "g_ChaInit_Speed_Add_Max"};
  const float spiritMin = growth.spilitAddMin, spiritMax = growth.spilitAddMax;
  growth = CharaGrowth{};
  growth.spilitAddMin = spiritMin;
  growth.spilitAddMax = spiritMax;
  if (ReadNumberGroup(L, kGrowth, 14, v)) {
    growth.expAddMin = LuaNumberTo16(v[0]);
    growth.expAddMax = LuaNumberTo16(v[1]);
    growth.lifeAddMin = LuaNumberTo16(v[2]);
    growth.lifeAddMax = LuaNumberTo16(v[3]);
    growth.mpAddMin = LuaNumberTo16(v[4]);
    growth.mpAddMax = LuaNumberTo16(v[5]);
    growth.powerAddMin = ToF(v[6]);
    growth.powerAddMax = ToF(v[7]);
    growth.defenseAddMin = ToF(v[8]);
    growth.defenseAddMax = ToF(v[9]);
    growth.quicknessAddMin = ToF(v[10]);
    growth.quicknessAddMax = ToF(v[11]);
    growth.speedAddMin = ToF(v[12]);
    growth.speedAddMax = ToF(v[13]);
  }
  static const char* const kSpiritGrowth[] = {"g_ChaInit_Spilit_Add_Min", "g_ChaInit_Spilit_Add_Max"};
  if (ReadNumberGroup(L, kSpiritGrowth, 2, v)) {
    growth.spilitAddMin = ToF(v[0]);
    growth.spilitAddMax = ToF(v[1]);
  } else {
    growth.spilitAddMin = 1.0f;
    growth.spilitAddMax = 3.0f;
  }

  subPattern = ToInt(NumberOrZero(L, "g_ChaInit_NormalActionPattern"));

  // The party takes its skills from the ally table; only enemies learn them from the file.
  if (side == 2) {
    learnedSkills.clear();
    const std::vector<LuaFlatValue> skills = ReadFlatGlobal(L, "g_UsableSkillNo");
    for (size_t i = 0; i + 3 <= skills.size(); i += 3)
      learnedSkills.push_back(
          {skills[i].Int(), skills[i + 2].Int(), static_cast<uint8_t>(skills[i + 1].Num() != 0.0)});
  }

  // A file's level above 1 is reached by level-ups, so higher levels get random growth.
  if (status.level > 1) {
    const int32_t target = status.level;
    status.level = 1;
    for (int32_t i = 1; i < target; ++i) LevelUp();
  }

  ReadVec3Key(L, "g_ChaInit_Scale", &scale);
  ReadVec3Key(L, "g_ChaInit_MaxAngleSpeed", &maxAngleSpeed);
  ReadVec3Key(L, "g_ChaInit_DirectVec", &facing);
  ReadVec3Key(L, "g_ChaInit_ViewOfsetPos", &viewOffset);
  ReadVec3Key(L, "g_ChaInit_TraceCamPos", &traceCamOffset);
  if (ReadVec3Key(L, "g_ChaInit_AtariMap_Pos", &mapSphereCentre)) mapSphere.offset = mapSphereCentre;
  if (ReadVec3Key(L, "g_ChaInit_AtariVSChara0_Pos", &sphereCentres[0])) hitSpheres[0].offset = sphereCentres[0];
  if (ReadVec3Key(L, "g_ChaInit_AtariVSChara1_Pos", &sphereCentres[1])) hitSpheres[1].offset = sphereCentres[1];
  lua_close(L);
}

bool C_AnimeChara::LoadSkinnedModel(const char* file) {
  // A model held from an earlier set-up is given back first: the new name may differ.
  // An empty name (a file without g_ChaInit_XFileName) names no model: nothing is asked
  // of the cache, so no reference is held under it.
  ReturnModel();
  if (g_AnimeCharaFactory && file && *file) animIndex = 0;
  return TakeAnimeModel(file, this, &heldModel, &anime, &animSets, &animCount, &boneMatrices);
}

void C_AnimeChara::ReturnModel() {
  GiveBackAnimeModel(this, &heldModel, &anime, &animSets, &animCount, &boneMatrices);
}

void C_AnimeChara::ReleaseSkinnedModel() {
  // The frame tree, its mesh containers and the set table belong to the cache and are
  // shared with every unit showing the model: they are handed back, not destroyed.
  if (heldModel.empty()) return;
  ReturnModel();
  modelFile[0] = '\0';
  inUse = 0;
}

void C_AnimeChara::UnloadModel() {
  delete weapon;
  weapon = nullptr;
  handFrame = -1;
  ReturnModel();
  pendingGoals.clear();
  inUse = 0;
}

HierarchyFrame* C_AnimeChara::FindFrame(HierarchyFrame* root, const char* name) {
  foundFrame = nullptr;
  if (!name) return nullptr;
  // Depth first: the frame, then its first child, then its sibling. Iterative, so a deep
  // tree cannot exhaust the stack.
  std::vector<HierarchyFrame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    HierarchyFrame* f = pending.back();
    pending.pop_back();
    if (f->name == name) {
      foundFrame = f;
      return f;
    }
    if (f->sibling) pending.push_back(static_cast<HierarchyFrame*>(f->sibling));
    if (f->firstChild) pending.push_back(static_cast<HierarchyFrame*>(f->firstChild));
  }
  return nullptr;
}
