// The animated battle unit: a 3D object with a skinned model from the model cache, a unit
// status, five attack records, nine projectiles with their trail emitters, timed buffs and
// ailments, a skill list, AI settings and a floating damage number. The party units and
// the enemies derive from it; the battle keeps pools of them and brings a pooled unit back
// to life with Setup or Load, so every runtime field has a resting value (ResetUnit).
//
// The operations are spread over several files by concern; each declaration names the
// file that defines it. The unit never reaches the battle directly: everything it asks of
// the battle (path searches, hits, effects, sounds, unit lists) goes through
// BattleServices, so the rules run under tests without a scene.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chara3d/anime_chara_factory.h"
#include "chara3d/base_chara.h"
#include "core/pad_input.h"
#include "save/ally_status.h"

class C_FxPty;  // a particle emitter of the 3D battle
class C_PolySquare;
class C_Weapon;
struct lua_State;

// What the unit does with a list of other objects it searches (opponents, allies).
using CharaList = std::vector<C_BaseChara*>;

constexpr int kUnitAttackSteps = 5;    // steps 0..2 normal attacks, 3 and 4 skills
constexpr int kUnitAttackEffects = 4;  // effects of steps 0..3
constexpr int kUnitBullets = 9;
constexpr int kUnitHistory = 10;
constexpr int kUnitHolders = 3;
constexpr int kUnitBuffs = 5;
constexpr int kUnitAiSkills = 8;
constexpr int kUnitModelFileSize = 256;  // 255 bytes of name and the NUL
constexpr int kBulletEffectNameSize = 32;
// A stick pushed all the way, and the quarter turn that stick and route angles add.
constexpr float kUnitStickFull = 32767.0f;
constexpr float kUnitQuarterTurn = 1.5707964f;

// Animation sets by their entry in the model's table.
enum UnitAnimation : int32_t {
  kAnimWait = 0,
  kAnimMove1 = 1,
  kAnimMove2 = 2,
  kAnimAttack1 = 3,
  kAnimAttack1b = 4,
  kAnimAttack2 = 5,
  kAnimAttack2b = 6,
  kAnimAttack3 = 7,
  kAnimSkill1 = 8,
  kAnimSkill2 = 9,
  kAnimDamage = 10,
  kAnimArrest = 11,
  kAnimKnockdown1 = 12,
  kAnimKnockdown2 = 13,
};

// One attack step, read from the "g_ChaInit_Attack%d_" keys of the character file.
struct AttackRecord {
  int16_t timeStartToAttack = 1200;
  int16_t timeAttacking = 500;
  int16_t timeMovableAfter = 100;
  int16_t timeAttackAfter = 2000;
  float dotAttack = 0.6f;  // cosine of the half angle of the hit cone
  float distAttack = 1.2f;
  float rangeAttack = 0.1f;
  uint8_t isRangeAttack = 0;
  int8_t condState = -1;  // ailment 0..6 the hit carries, -1 none
  uint8_t condRate = 0;   // percent
  float bulletSpeed = 0.1f;
  int16_t farAttackType = -1;  // -1: no projectile
  int16_t trackType = 0;
  float trackParam = 0.0f;
  float lifeDist = 5.0f;
  uint8_t pierceChara = 1, pierceMap = 1;
  uint8_t explodeAtPos = 0, explodeAtChara = 0;
  uint8_t hitChara = 0, hitAlly = 0, hitObj = 0;
  m3d::Vec3 firstPos{0, 0.8f, 0.2f};  // start offset in the unit's frame
};

struct AttackEffect {
  std::string file;
  int32_t delayMs = 0;
  uint8_t defined = 0;
};

struct BuffSlot {
  int32_t ms = 0;  // remaining
  float value = 0;
  uint8_t active = 0;
};

struct DamageNumber {
  uint8_t active = 0;
  uint8_t kind = 0;  // 0 red (party), 1 white (enemies), 2 yellow
  int32_t value = 0;
  float velocity = 0;
  float rise = 0;
  int32_t alpha = 0;
};

// One projectile, copied whole from a template when fired.
struct BulletSlot {
  int16_t type = -1;  // farAttackType of the attack; -1 free
  int16_t trackType = 0;  // 1 gravity arc, 2 homing, 3 timed turn, 4 turn; others straight
  m3d::Vec3 position, prevPosition, direction;
  float speed = 0;
  float lifeDist = 0;  // 0 or less: no limit (track type 3: remaining ms)
  float travelled = 0;
  float radius = 0;
  float trackParam = 0;
  int32_t power = 0;
  C_BaseChara* homingTarget = nullptr;
  char effectName[kBulletEffectNameSize] = {};
  int32_t skill = -1;
  int8_t ailment = -1;  // 255 as a byte: none
  int8_t ailmentRate = 0;
  uint8_t alive = 0;
  uint8_t pierceChara = 0, pierceMap = 0, explodeAtPos = 0, explodeAtChara = 0;
  uint8_t hitChara = 1, hitAlly = 0, hitObj = 1;
};

// TakeDamage / TakeHit flags. Forced hits pass super armour; a hit through the frame rule
// is taken even when the unit was already hit this frame (the kills that a rule decides).
constexpr int32_t kHitForced = 1;
constexpr int32_t kHitThroughFrameRule = 2;

// What a unit says for itself (the numbers of the battle's voice situations).
enum UnitVoice : int32_t {
  kVoiceSpecial = 7,
  kVoiceHit = 10,
  kVoiceGrabbed = 12,
  kVoiceHoldTick = 13,
  kVoiceKnockedDownForced = 14,
  kVoiceHitLow = 15,
  kVoiceKnockedDown = 16,
  kVoiceSupported = 17,
};

class C_AnimeChara : public C_BaseChara {
 public:
  C_AnimeChara();  // anime_chara.cpp
  ~C_AnimeChara() override;  // anime_chara.cpp
  C_AnimeChara(const C_AnimeChara&) = delete;
  C_AnimeChara& operator=(const C_AnimeChara&) = delete;

  // ---- the operation table, as the base orders it
  void FollowRoute(int32_t* stick) override;  // anime_chara_frame.cpp
  void Reset() override;                      // anime_chara.cpp
  int32_t Update(const PadInput& input) override;  // anime_chara_frame.cpp
  void Draw(uint8_t cull) override;                // anime_chara_frame.cpp
  void DrawOverlay() override;                     // anime_chara_frame.cpp
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;  // anime_chara_frame.cpp
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;     // anime_chara_frame.cpp
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;                     // anime_chara_frame.cpp
  void DrawHighlight() override;                       // anime_chara_frame.cpp
  void DrawDimmed() override;                          // anime_chara_frame.cpp
  void DrawCursor() override;                          // anime_chara_frame.cpp
  void SetCursorTexture(gpu::Texture* texture) override;  // anime_chara_frame.cpp
  // flags bit 0: forcing (through super armour and the once-per-frame rule).
  int32_t TakeDamage(C_BaseChara* attacker, int32_t amount, int32_t flags) override;  // anime_chara_combat.cpp
  bool AcceptHit(int32_t hitId) override;      // anime_chara_attack.cpp
  void AddHitId(int32_t hitId) override;       // anime_chara_attack.cpp
  void ClearHitIds() override;                 // anime_chara_attack.cpp
  bool RegisterHitId(int32_t hitId) override;  // anime_chara_attack.cpp
  float GetMaxSpeed() override;                // anime_chara_frame.cpp
  int32_t Move() override;                     // anime_chara_frame.cpp
  void SetManual(uint8_t on) override;         // anime_chara_frame.cpp
  void AddGoalPoint(const m3d::Vec3& point) override;  // anime_chara_frame.cpp
  float GetAttackReach(int32_t index) override;        // anime_chara_attack.cpp
  void Recover(int32_t flags, float value) override;   // anime_chara_combat.cpp
  bool HasCondition(int32_t flags) override;           // anime_chara_combat.cpp
  void SetLifeRatio(float ratio) override;             // anime_chara_combat.cpp
  void SetTarget(C_BaseChara* t) override;             // anime_chara_frame.cpp
  void SetTargetPoint(const m3d::Vec3& point) override;  // anime_chara_frame.cpp
  void UpdateAttachedEffects() override;                 // anime_chara_attack.cpp
  void DrawAttachedEffects(fx::Effect* effect) override;  // anime_chara_attack.cpp
  // The unit's own entries.
  virtual int32_t Load(const char* file);                // anime_chara.cpp
  virtual int32_t Setup(int32_t newSide, int32_t number);  // anime_chara.cpp
  virtual void DrawDamageNumber();                       // anime_chara_frame.cpp
  virtual void UpdateAnimation();                        // anime_chara_anime.cpp
  virtual void ShowRadarIconA();                         // anime_chara_frame.cpp
  virtual void ShowRadarIconB();                         // anime_chara_frame.cpp

  // ---- set-up (anime_chara.cpp)
  void ResetUnit();
  void LoadParameters(const char* file);
  // False when the cache cannot load the model (the unit then has no controller).
  bool LoadSkinnedModel(const char* file);
  // The model viewer's release: gives the model back to the cache like UnloadModel,
  // without touching the weapon or the goals.
  void ReleaseSkinnedModel();
  void UnloadModel();
  HierarchyFrame* FindFrame(HierarchyFrame* root, const char* name);
  void InitBullets();
  void StopAttachedEffects();

  // ---- shared by the party and the enemy units (anime_chara_pty.cpp)
  // The set-up steps both sides share, up to the model and its weapon; enemy: the model is
  // loaded even without a name and an old weapon always goes first.
  void SetupByKind(int32_t newSide, int32_t number, bool enemy);
  // Makes the radar sprite anew with the picture and colour, scaled to 32 x 32 pixels.
  void MakeRadarIcon(const char* picture, uint32_t colour);
  // The draw passes' first steps: the controller advances by the animation time gathered,
  // the frames are posed into the bone matrices under the world matrix and the weapon
  // follows the hand. False when the unit has no model to draw.
  bool PoseForDraw(bool attachWeapon);
  enum class UnitPass { kFixed, kEffect, kShadowed, kShadowDepth };
  void DrawModelPass(UnitPass pass, fx::Effect* effect, const ShadowPassParams* params, uint8_t cull);
  void ShiftHistory();

  // ---- animation (anime_chara_anime.cpp)
  void SelectAnimation();
  // False (nothing changes) without a controller or for an index outside the set table.
  bool StartCrossFade(float fadeSpeed, double period, int32_t index);
  void StepCrossFade();
  void NextAnimation();
  void PrevAnimation();

  // ---- per frame (anime_chara_frame.cpp)
  void ApplyStickInput(const PadInput& input, bool controlled, bool cameraRelative);
  void SetFacing(float x, float z);
  void MoveAlongFacing();
  void UpdateVertical(const PadInput& input);
  void UpdateKnockback();
  void UpdateWorldMatrix();
  void StartWarp(const m3d::Vec3& point);
  bool UpdateWarp();     // true while a warp is under way
  bool UpdateStagger();  // true when the unit may act
  void ShowNumber(int32_t value, int32_t numberKind);
  void SetCursorState(int32_t state);
  void DrawTinted(uint32_t blendFactor);

  // ---- combat rules (anime_chara_combat.cpp)
  int32_t GetAttackPower(int32_t* outAilment, int32_t* outRate);
  int32_t GetDefence();
  int32_t AdjustRecovery(int32_t ms);
  bool TryInflictStatus(int32_t newAilment, int32_t rate);
  void UpdateAilment();
  void UpdateBuffs();
  void ClearBuffs();
  bool ApplyItemBuff(int32_t buffKind, int32_t grade);
  bool ApplyGuard(int32_t mode, int32_t guardKind);
  void AddLifeRatio(float ratio);
  void LevelUp();
  void RegenerateMP(int32_t previousTotalMs, int32_t currentTotalMs);
  bool ReserveSkill(int32_t skill);
  int32_t GetUsableSkill(int32_t n);
  bool HasSkill185();
  bool EquipSkill(int32_t slot, int32_t skill);
  void SetSkills(const std::vector<AllySkillEntry>& skills);
  void SaveStatus(CharaStatus* out);
  void LoadStatus(const CharaStatus& in);
  static int32_t AddHolder(C_AnimeChara* holder, C_AnimeChara* held);
  int32_t UpdateHold();
  // The unit's own voice for one of the UnitVoice situations, on its party slot's channel.
  void PlayVoice(int32_t situationVoice);
  // The hit itself: the knock-back impulse, the amount before defence and the kHit flags.
  // TakeDamage pushes by the attacker's knock-back strength less the unit's.
  int32_t TakeHit(const m3d::Vec3& impulse, int32_t amount, int32_t flags);
  m3d::Vec3 KnockbackFrom(const C_BaseChara* attacker) const;

  // ---- attacks, skills and projectiles (anime_chara_attack.cpp)
  void UpdateAttack(const PadInput& input, bool allowNew);
  void BeginAttackStep(int32_t step);
  void FinishAttack(int32_t step);
  void StartSkill(int32_t skill, int32_t* outRequestKind);
  void ExecuteSkill(int32_t skill);
  void PlaySkillEffects(int32_t skill, const m3d::Vec3* centre);
  int32_t FindMeleeTarget(const CharaList* listA, const CharaList* listB, C_BaseChara** outTarget,
                          uint8_t* outIsRange, float* outRange);
  void FireBullet(int32_t step);
  BulletSlot* AddBullet(const BulletSlot& bulletTemplate);
  void UpdateBullets();
  void BulletHitCheck();
  // The hit id of the current melee step: object number | step << 24.
  int32_t HitId() const;
  void EndBullet(int32_t k);
  bool BulletTouches(const BulletSlot& b, const C_BaseChara& u) const;
  // Projectile k's trail, emitter k.
  void StopTrail(int32_t k);
  void StartTrail(int32_t k, int32_t particleType, const m3d::Vec3& at);
  void FinishTrail(int32_t k);
  bool TrailActive(int32_t k) const;
  void MoveTrail(int32_t k, const m3d::Vec3& at);

  // ---- AI (anime_chara_ai.cpp)
  int32_t AIStep(PadInput* outInput);
  void SkillDecision();
  void ChooseTarget(bool force, bool searchA, bool searchB, bool wander);
  void SetActionPattern(int32_t pattern);
  int32_t FreeCellProbe(int32_t* outUp, int32_t* outDown, int32_t* outLeft, int32_t* outRight);
  bool AimAtTarget(C_BaseChara* aimTarget);
  float RayDistance(const m3d::Vec3& direction);
  int32_t SightProbe(const m3d::Vec3& direction, float reach);
  int32_t LineOfSight(const m3d::Vec3& a, const m3d::Vec3& b);
  int32_t ProbeFrom(const m3d::Vec3& from, const m3d::Vec3& direction, float reach);
  void ReturnToHoldPoint();

  // ---- members added to the base, in order (defaults as after construction)
  uint8_t autoTarget = 0;  // 1 for the unit the player steers
  uint8_t radarIconA = 0, radarIconB = 0;
  int32_t hiddenMs = 0;  // while above 0 the unit is hidden and idle
  CharaStatus status;    // Life and MaxLife live in the base, not in nowHP/maxHP
  CharaGrowth growth;
  int32_t ailment = -1, ailmentMs = 0;
  int32_t stateKind = -1, stateMs = 0;  // -1 none, 5 quickened, 6 ailment protection
  float stateValue = 0;
  BuffSlot buffs[kUnitBuffs];  // 0 attack, 1 defence, 2..4 carried without effect
  int32_t doubleDamageCount = 0;
  BuffSlot guardCut, barrier;
  m3d::Vec3 viewOffset;
  m3d::Vec3 attackDir;
  int32_t actionPattern = 0, subPattern = 0;
  int32_t wanderMs = 0;
  int32_t comboLevel = 1;  // 1 single attack, 2 two-hit, 3 three-hit combos
  int32_t attackRequest = -1;  // -1 none; 0 single, 1 two-hit, 2 three-hit, 3 and 4 skills
  int32_t attackStep = -1;     // -1 none
  uint8_t attackLatch = 0;
  AttackRecord attacks[kUnitAttackSteps];
  int32_t phaseMs = 0, attackPhase = 0;  // phase 0 idle .. 5 recovery
  AttackEffect attackEffects[kUnitAttackEffects];
  int32_t effectDelayMs = 0;
  m3d::Vec3 skillPoint;
  std::vector<AllySkillEntry> learnedSkills;
  int32_t shortcuts[3] = {-1, -1, -1};
  int32_t reservedSkill = -1, runningSkill = -1;
  std::vector<AllySkillEntry> specialSkills;
  char modelFile[kUnitModelFileSize] = {};
  int32_t animIndex = 0;
  double fadeFromPeriod = 0;
  int32_t animCount = 0;
  float animTime = 0;
  uint8_t animFinished = 0, animRestart = 0;
  uint8_t fleeing = 0;
  float fleeMs = 0;
  int32_t fleeStick[2] = {};
  m3d::Vec3 positionHistory[kUnitHistory];  // newest first
  int32_t superArmourMs = 0;
  int32_t staggerMs = 0, maxDmgTime = 0, dmgMovableTime = 0;
  int32_t lastHitId = 0;
  std::vector<int32_t> hitIds;
  PadInput lastInput;
  C_Weapon* weapon = nullptr;  // owned; deleted by UnloadModel only
  // The model instance: the cache's shared frame root, the unit's own controller clone,
  // the blend state and the cache's set table (null without a model).
  AnimeState anime;
  const std::vector<mesh::AnimationSet*>* animSets = nullptr;
  std::vector<m3d::Mat4> boneMatrices;  // one per frame of the hierarchy (Mat4 is 16-byte aligned)
  C_PolySquare* cursorRing = nullptr;   // owned
  int32_t cursorState = -1;             // -1 hidden
  float cursorAngle = 0, cursorScale = 1.0f;
  int32_t voiceSlot = -1;      // party slot whose voices the unit speaks
  int32_t ailmentEffect = -1;  // effect-object slot of the ailment effect
  DamageNumber damageNumber;
  BulletSlot bullets[kUnitBullets];
  C_FxPty* emitters[kUnitBullets] = {};  // emitter k follows bullet k; owned
  int32_t skillBullet = -1;
  C_AnimeChara* holders[kUnitHolders] = {};
  int32_t holdState = 0, holdMs = 0, holderCount = 0;
  int32_t warpState = 0, warpMs = 0;
  m3d::Vec3 warpTarget;
  int32_t lifeBand = 0;
  float searchDist = 100.0f;
  m3d::Vec3 holdPoint;
  C_BaseChara* skillTarget = nullptr;
  const CharaList* opponentsA = nullptr;  // given by the scene
  const CharaList* opponentsB = nullptr;
  int32_t aiSkillMs = -1;
  float aiSkillWeights[4] = {};
  int32_t aiSkillFrequency = -1;
  C_BaseChara* aiHelpTarget = nullptr;
  int16_t aiSkills[kUnitAiSkills] = {-1, -1, -1, -1, -1, -1, -1, -1};
  HierarchyFrame* foundFrame = nullptr;
  // Centres of the map sphere and the two unit spheres as the character file sets them.
  m3d::Vec3 mapSphereCentre, sphereCentres[2];
  m3d::Vec3 traceCamOffset;  // g_ChaInit_TraceCamPos
  int32_t handFrame = -1;    // index of the weapon's bone frame, -1 none
  int32_t iconCell = -1;     // cell of the marker's icon sheet, -1 none
  std::string heldModel;     // the name this unit holds a cache reference under, "" none
  int32_t setSpecial = -1;   // the special the character menu set for the unit, -1 none

 private:
  void ReturnModel();  // anime_chara.cpp: the controller and the cache reference, once
};

// Sets the unit's character number and returns its character file's name, in a buffer
// that the next call overwrites (anime_chara.cpp).
const char* CharaInitFileName(int32_t number, C_AnimeChara* unit);
// True when the global is a table; its first three values in traversal order are then x,
// y, z (anime_chara.cpp).
bool ReadVec3Key(lua_State* L, const char* key, m3d::Vec3* out);
// The height a jump reaches: speed + (speed - gravity) + (speed - 2 gravity) + ... over the
// positive terms; bounded when gravity would never end the sum (anime_chara.cpp).
float UnitJumpHeight(float jumpSpeed, float gravity);

// The first of the four indices whose running sum of weights exceeds a draw 0..1; -1 when
// none does. The first argument is not used (anime_chara_ai.cpp).
int32_t PickWeighted4(float ignored, float w0, float w1, float w2, float w3);
// The stick toward a as seen from b, and the stick away from a (anime_chara_ai.cpp).
void FacingVector90(const m3d::Vec3& a, const m3d::Vec3& b, PadInput* out);
void FacingVector270(const m3d::Vec3& a, const m3d::Vec3& b, PadInput* out);
// The life gauge and ailment icon (-1 none) at the unit's screen position, from the
// effect atlas the caller has set; the fill colour of a character number; the colour of
// a damage number's kind, without alpha (anime_chara_frame.cpp).
void DrawUnitGauge(const C_BaseChara& unit, int32_t ailmentIcon, uint32_t fillColour);
uint32_t UnitGaugeColour(int32_t number);
uint32_t DamageNumberColour(int32_t kind);

// The battle scene's player-sex flag ("E_PLAYERSEX" > 0): the first member shows the
// other model (anime_chara.cpp).
extern uint8_t g_PlayerSexFlag;

// The voice set of party characters 0..10 (anime_chara_combat.cpp).
extern int32_t g_VoiceSetTable[kAllyCount];

// The object's current and two previous positions become the unit's skill point: the
// centre of an area skill (anime_chara_attack.cpp).
void PlaceObjectAtCharaPoint(C_BaseChara* object, const C_AnimeChara* unit);
