// C_SceneGame_Dummy: the 3D battle, scene kind 2. The scene owns everything a battle
// needs for its lifetime (map, cameras, status panels, unit pools and lists, effect
// pools, the path-request state, the HUD pieces) and runs the battle as a state machine,
// BattleState, which the scripts and the menus switch by messages.
//
// The operations are spread over several files by subject; each group below names the
// file that defines it:
//   scene_game_dummy.cpp        construction, Init, Update, teardown, result
//   scene_game_dummy_camera.cpp cameras, wheel and drag
//   scene_game_dummy_pools.cpp  pools, handles, spawning, path requests
//   scene_game_dummy_map.cpp    map loading and random floor
//   scene_game_dummy_world.cpp  side steps, contacts, hits, area effects
//   scene_game_dummy_generators.cpp the generators and the operations scripts set them by
//   scene_game_dummy_draw.cpp   the frame: close-up, main view and its renderers, mini-map
//   scene_game_dummy_hud.cpp    HUD digits and the device resources around a reset
//   scene_game_dummy_effects.cpp emitters, effect objects, battle sounds and voices
//   scene_game_dummy_input.cpp  mouse picking and the right click
//   scene_game_dummy_orders.cpp orders, skill targets, specials and cut-ins
//   scene_game_dummy_messages.cpp  the scripts' messages and the battle menus
//   scene_game_dummy_growth.cpp    growth in battle, the options kept between battles
// The status panels are C_BattleStatus (battle_status.cpp).
// The script functions that drive the battle are in battle_script_functions.cpp.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "chara3d/battle_services.h"
#include "core/pad_input.h"
#include "platform/gpu/device.h"
#include "platform/math3d/math3d.h"
#include "scene/base_scene.h"
#include "world3d/astar_search.h"

class C_AnimeChara;
class C_BaseChara;
class C_BaseCharaLayer;
class C_Camera;
class C_EnemyPty;
class C_FxPty;
class C_MapPty;
class C_OtherChara;
class C_PolySquare;
class C_Sprite;
class C_WindowLayer;
class C_ZikiPty;
struct AllySkillEntry;
struct CharaStatus;
struct SkillRecord;
namespace fx {
class Effect;
}
struct RandomFloorPlan;
// Built by later work: the spawners and area or timer events, the mesh effect objects
// and the status panels. The scene holds them by pointer only.
class C_GenerateChara;
class C_FXChara;
class C_BattleStatus;

// A unit as scripts and skills hold it: slot in bits 0..7, pool kind in 8..11 (0 party,
// 1 guest, 2 enemy, 3 object), reuse count in 16..31.
using CharaHandle = int32_t;

enum BattleState : int32_t {
  kBattleScriptWait = 0,  // a script has the stage; the world does not move
  kBattleMapRefresh = 1,  // map and objects set up; camera and objects run, units stand
  kBattleRunning = 2,
  kBattleRightMenu = 3,   // the world is frozen
  kBattleCharaMenu = 4,   // menuUnit's character menu; the world is frozen
  kBattleSkillTarget = 5, // choosing chosenSkill's target; the world is frozen
  kBattleCutin = 6,       // only the cut-in actors, objects and effects move
};

// Pool sizes and handle pool kinds.
constexpr int kPartyPoolSize = 12, kGuestPoolSize = 10, kEnemyPoolSize = 50, kObjectPoolSize = 50;
constexpr int kPartyReachable = 4;  // party slots a handle reaches
constexpr int kEmitterPoolSize = 128, kEffectObjectCount = 128, kGeneratorCount = 128;
constexpr int kUiTextureCount = 9;
constexpr int kHudDigitCount = 7;
// The battle's sound channels: effects on 0..13 in turn, voice slot v on 14 + v.
constexpr int kBattleSeChannels = 14, kBattleVoiceChannel = 14;
constexpr int kBattleSeKinds = 5;

// The main view's three ways of drawing, from the most to the least the device must do.
enum class BattleRenderer { kLightEffect, kShadowMap, kFixed };
// The command line that closes the order prompt window when an order ends.
inline constexpr const char* kCloseOrderWindow = "@[CloseWindow type=\"PLN\" page=\"5\" time=\"50\"]";

class C_SceneGame_Dummy : public C_BaseScene, public BattleServices {
 public:
  using UnitList = std::list<C_BaseChara*>;
  using UnitVector = std::vector<C_BaseChara*>;

  // ---- core (scene_game_dummy.cpp) ----
  C_SceneGame_Dummy();
  ~C_SceneGame_Dummy() override;
  void Init() override;
  void Finish() override {}
  int Update(const PadInput& input) override;
  void ReleaseResources();
  int FindUnitSlot(int charaKind) const;
  int MoveUnits();
  int CountPinnedAllies() const;
  C_BaseChara* FirstPinnedAlly() const;
  // The action period for the party's average feel: 2000 ms less the feel's share, never
  // below 1 ms (the special gauge divides the clock by it).
  static int32_t ActionPeriodFor(int32_t partyFeel);
  // Whether a window number read from the scripts names one of windowCount windows.
  static bool WindowTargetReachable(int32_t windowNo, int32_t windowCount);
  // The unit of a party slot, null without the pool or outside it; the leader (the
  // first of allies), null when allies is empty.
  C_BaseChara* PartyUnit(int slot) const;
  C_BaseChara* Leader() const;
  // The text target of plain window number windowNo, null when the number names none.
  C_Sprite* PlainWindowTarget(int32_t windowNo) const;

  // The steps of one frame, in the order Update runs them.
  void TrackRightClick();
  void RunBattleClock();
  void AnchorStep(const PadInput& input);
  // Objects, cut-in actors (or, with sides, the enemy and ally steps) and emitters.
  void WorldStep(const PadInput& input, bool sides);
  void RunMapProgram();
  // What the map program's Execute sent, answered at the next frame's messages.
  std::vector<std::string> mapProgramMessages;
  void RemoveQueuedUnits();
  // The two endings: the script variables of the result, and the event the adventure
  // runs next.
  void EndBattleWon();
  void EndBattleLost();
  static void SetPendingEvent(const char* file);

  // ---- cameras and pointer input (scene_game_dummy_camera.cpp) ----
  void WheelInput();
  // True when a camera drag took the input.
  bool CameraDragInput(PadInput& input);
  void UpdateCameras(PadInput& input);
  // The camera anchor's walk to a grid cell's centre, for the scripts
  // (battle_script_scene.cpp).
  void MoveCameraPos(float column, float row);

  // ---- pools, handles, spawning, path requests (scene_game_dummy_pools.cpp) ----
  // Builds the four pools with their handles and owner (Init).
  void CreatePools();
  void DeletePools();
  C_BaseChara* GetCharaByHandle(CharaHandle handle) override;
  const std::vector<C_BaseChara*>* UnitsOfSide(int32_t side) override;
  int32_t PartyMemberNumber(int32_t slot) override;
  CharaHandle SetAlly(const m3d::Vec3& position, int32_t kind, float angle);
  CharaHandle SetEnemy(const m3d::Vec3& position, int32_t kind, float angle, int32_t level) override;
  CharaHandle SummonChara(const m3d::Vec3& position, int32_t kind, float angle, int32_t level);
  C_BaseChara* SummonChara(int32_t number, const m3d::Vec3& position, float angle, int32_t level) override;
  CharaHandle SetObject(const char* dataName, bool breakable, const m3d::Vec3& position, float angle);
  void AddAllyTemplate(int32_t kind);
  void AddEnemyTemplate(int32_t kind);
  int SetEnemyInMemory(const std::vector<int32_t>& kinds);
  void OnCharaDown(C_BaseChara* unit);
  void ReviveChara(C_BaseChara* unit, float rate) override;
  void ClearMapObjects();
  int CountBrokenObj() const;
  bool IsDeadChara(CharaHandle handle) const;
  int GetPartyAverageLevel() const;
  bool IsAllAllyDown() const;
  void BuildPathGrid();
  void AppendPathRequest(C_BaseChara* unit) override;
  void PrependPathRequest(C_BaseChara* unit) override;
  void CancelPathRequests(C_BaseChara* unit) override;
  bool StartPathSearch(const m3d::Vec3& start, const m3d::Vec3& goal);
  void DispatchPathRequest();
  void TakePathResult();
  void MarkOccupancy(const m3d::Vec3& position);
  bool IsCellOccupied(int32_t column, int32_t row) override;
  bool IsDowned(const C_BaseChara* unit) override;
  // The world point (x, z) at the centre of a path-grid cell.
  m3d::Vec2 RoutePoint(int32_t column, int32_t row) const;

  // ---- map loading and random floor (scene_game_dummy_map.cpp) ----
  void LoadBattleMap(const char* mapSetName);
  // point null: the map's own start.
  void JumpMap(const m3d::Vec3* point, int32_t mapNumber);
  void InitRandomFloor();
  void CheckRandomFloorEnd();
  // False when no free cell was found; the cell is then left as it was.
  bool FindFreeCell(int32_t* column, int32_t* row);
  // The centre of the free cell nearest (column, row); false when the map has none.
  bool FreeCellPoint(int32_t column, int32_t row, m3d::Vec3* point);
  // "3dVovoder.lua" and the map program, then the program's "Init".
  void RunMapScripts();
  // The average feel of the counted members of party slots 0..3; 0 when none counts.
  int32_t AveragePartyFeel() const;

  // ---- world steps (scene_game_dummy_world.cpp) ----
  void UpdateEnemies(const PadInput& input);
  void UpdateAllies(const PadInput& input);
  void SeparateCharas();
  void AttackPassAllies();
  void AttackPassEnemies();
  void ApplyHit(C_BaseChara* attacker, C_BaseChara* target, int32_t power, int32_t ailment,
                int32_t ailmentRate) override;
  void HitEffect(C_BaseChara* object, int32_t power) override;
  void ApplyGuardInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t kind, float value,
                        float radius) override;
  void ApplyBuffInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t kind, float value,
                       float radius) override;
  void RecoverInArea(C_BaseChara* caster, const m3d::Vec3& centre, int32_t flags, float share,
                     float radius) override;
  // The short thanks of a party member whose companion's support reaches it.
  void SupportVoice(C_BaseChara* unit);

  // ---- generators (scene_game_dummy_generators.cpp) ----
  // The 128 generators, each knowing the scene and its index (Init); deleted with the scene.
  void CreateGenerators();
  void DeleteGenerators();
  // Every generator's frame; the battle runs them only in frames that start running.
  void StepGenerators();
  // The generator of an index; null outside the generators, negative included.
  C_GenerateChara* Generator(int32_t index) const;
  // The operations below change nothing and give false for an index Generator refuses.
  // out (x, y, z), or null: the centre of the area (the bound unit's place once it follows one).
  bool GetGeneratorPos(int32_t index, float out[3]);
  // True also when the handle resolves to no unit; nothing changes then.
  bool SetGeneratorItemTargetChara(int32_t index, CharaHandle handle);
  bool SetGeneratorItemActionPattern(int32_t index, int32_t pattern);
  bool SetGeneratorItemSubActionPattern(int32_t index, int32_t subPattern);
  bool SetGeneratorItemMaxLimit(int32_t index, int32_t limit);
  bool SetGeneratorItemEnemyLevel(int32_t index, int32_t minimum, int32_t maximum);
  bool DeleteTriggerToGenerator(int32_t index);
  bool RemoveGenerator(int32_t index);
  // The watched units become the 50 enemy slots, or party slots 0..3: the slots themselves,
  // so units placed in them later are watched too.
  bool AddTriggerEnemyToGenerator(int32_t index);
  bool AddTriggerAllyToGenerator(int32_t index);
  // False also when the handle resolves to no unit.
  bool AddTriggerCharaToGenerator(int32_t index, CharaHandle handle);
  // A sphere on the ground under the world point (x, z). False, and the generator left as
  // it was, when no ground lies under the point.
  bool SetGenerator2D(int32_t index, const float at[2], float radius);
  // A box over the rectangle of the two (x, z) corners, spanning every height.
  bool SetGeneratorRange2D(int32_t index, const float first[2], const float second[2]);
  // out (x, z): the centre of a cell of the map; 0 without a map.
  void GetGroundPos2D(float out[2], float column, float row);
  void StartBattleEvent(const char* file, const char* label) override;
  void SetCallingGenerator(int32_t number) override;
  // The spawner of one enemy group of a random floor, as generator `group`, at the point.
  void PlaceFloorSpawner(int32_t group, const m3d::Vec3& point, const RandomFloorPlan& plan, int32_t interval);
  // ---- drawing (scene_game_dummy_draw.cpp) and HUD (scene_game_dummy_hud.cpp) ----
  gpu::Result Render() override;
  void RenderHUD() override;
  void SetRenderStates() override;
  void ReleaseDeviceObjects() override;
  gpu::Result RestoreDeviceObjects() override;
  // The renderer of a frame: the light effect while shaders are chosen and the effect
  // exists, else the shadow map while chosen with its effect and target, else the fixed
  // function.
  static BattleRenderer ChooseRenderer(uint8_t useShader, uint8_t useShadowMap, bool lightEffect, bool shadowEffect,
                                       bool shadowTarget);
  BattleRenderer CurrentRenderer() const;
  // "vecFog" of a linear fog from start to end; no fog when the two are the same.
  static gpu::Color4 FogVector(float start, float end);
  // Where the index-th unit's blob shadow lies, for the effect or the fixed renderer.
  static m3d::Vec3 BlobShadowPoint(const m3d::Vec3& feet, int index, bool effectRenderer);
  // The "Diffuse" of a unit in the shader renderers: hovered, chosen, highlighted or plain.
  gpu::Color4 UnitColour(const C_BaseChara* unit) const;
  uint32_t SkillMarkerColour(const SkillRecord& skill, const m3d::Vec3& user) const;
  std::vector<C_BaseChara*> EffectObjectsInUse() const;
  static ShadowPassParams ShadowParams();
  static m3d::Mat4 ShadowTextureSpace();
  void DrawMainView();
  void DrawLightEffectView();
  void DrawShadowMapView();
  void DrawFixedView();
  void DrawBlobShadows(fx::Effect* effect);  // null: the fixed function
  // Effect objects and emitters in the fixed function, after the shadow-map or fixed view.
  void DrawFixedEffects(bool depthWritesAfter);
  void DrawRoutePreview();
  void DrawSkillMarkers();
  void DrawUnitOverlays();
  void DrawCloseUp();
  void DrawCloseUpWithEffect();
  void DrawMiniMap();
  void DrawStatusPanels();
  static void SetLightConstants(fx::Effect* effect, const m3d::Vec3& target, const m3d::Vec3& eye);
  static void SetFogConstants(fx::Effect* effect);
  static void BeginLightEffect(fx::Effect* effect);
  // The texture rectangle (u, v, width, height) of digit 0..9 of "bat_num.png".
  static void DigitRect(int digit, float out[4]);
  // Allies of the summoned kinds (100 to 999), and the two digits shown for a count.
  static int SummonCount(const UnitVector& units);
  static void SummonDigits(int count, int digits[2]);
  // Minutes (at most 99) and seconds left of the limit, as four digits; 00:00 past it.
  static void ClockDigits(int32_t limitMs, int32_t elapsedMs, int digits[4]);
  void CreateHudLayers();  // construction
  void DeleteHudLayers();  // destruction
  void DeleteHudDigits();
  void SetUpHud();         // Init: both windows and the seven digits
  void SetUpHudDigits();   // Init and after a device reset
  // The depth-shadow target and the radar and screen sprites (Init, after a reset).
  void CreateShadowTarget();
  void ReleaseShadowTarget();
  void CreateRenderSprites();
  void DeleteRenderSprites();
  // ---- effects and sounds (scene_game_dummy_effects.cpp) ----
  // Init's 128 effect objects, each with the scene as owner; the scene deletes them.
  void CreateEffectObjects();
  void DeleteEffectObjects();
  // Every effect object free again (a map change).
  void ResetEffectObjects();
  // The world step's part: each active emitter and each effect object in use, once.
  void UpdateEffects(const PadInput& input);
  // False when effects are off, there is no pool or every emitter is busy.
  bool StartEffectAtChara(int32_t type, C_BaseChara* unit) override;
  bool StartEffectAtPos(int32_t type, const m3d::Vec3& position) override;
  // trunc(7 x size) flash and smoke pairs round the centre.
  void BurstEffect(const m3d::Vec3& centre, float size) override;
  // The slot 0..127 of the placed effect object; -1 when none is free or effects are off.
  int32_t SetEffectObjectAtChara(const char* file, C_BaseChara* unit, const m3d::Vec3* scale) override;
  int32_t SetEffectObject(const char* file, const m3d::Vec3& position, float yaw,
                          const m3d::Vec3* scale) override;
  // False for a slot outside 0..127 or one not in use.
  bool DeleteEffectObject(int32_t slot) override;
  // Loads a template only to bring its model into the cache early; Load's result.
  int32_t AddEffectChara(const char* file) override;
  // Kind 0..4, at most once a frame, on the next of the fourteen effect channels.
  void PlayBattleSE(int32_t kind) override;
  // The voice of party voice slot index (or, by number, of the member of that character
  // number) for a situation 0..17, on the slot's voice channel.
  void PlayBattleVoice(int32_t index, int32_t situation, bool byNumber);
  void PlayBattleVoice(int32_t situation, C_BaseChara* unit) override;
  void PlayUnitVoice(int32_t slot, const char* file) override;
  void PlayBattleStartVoice();
  // The user volume of the voice channel of voice slot 0..2.
  int32_t VoiceVolume(int32_t slot) override;
  // The voice number of a situation for a draw 0..99; -1 for none.
  static int32_t VoiceNumberFor(int32_t situation, int32_t draw);
  // The voice set a party character kind speaks; -1 for none.
  static int32_t VoiceSetOf(int32_t kind, int32_t playerIsFemale);
  C_FxPty* FreeEmitter();
  bool StartEmitter(int32_t type, const m3d::Vec3& position, C_BaseChara* attached);
  int32_t PlaceEffectObject(const char* file, const m3d::Vec3& position, float yaw, const m3d::Vec3* scale,
                            C_BaseChara* unit);
  void PlayVoiceFile(int32_t slot, const char* file);
  // One hit as the harness reports it: when (g_TotalMs), who, whom (handles, -1 none) and
  // the Life it took.
  struct HitRecord {
    int32_t totalMs, attacker, target, damage;
  };
  void RecordHit(const C_BaseChara* attacker, const C_BaseChara* target, int32_t damage);
  // ---- pointer input and the right click (scene_game_dummy_input.cpp) ----
  // The pick ray under the cursor, the hovered and clicked units, the ground point (into
  // *outPoint and groundCursor; the last point stays when the ray meets no ground), its
  // walkable flag and the start of a camera drag. Nothing without both pointers.
  void MousePick(m3d::Vec3* outPoint, uint8_t* outFlag, bool pickUnits);
  // True when a unit or the ground was hit; outputs are written only on their hit.
  bool PickRay(bool pickUnits, bool pickGround, C_BaseChara** outUnit, m3d::Vec3* outPoint, uint8_t* outFlag);
  // Whether the skill being aimed may take unit as its target (the hover rules).
  bool SkillTargetAllowed(const C_BaseChara* unit) const;
  // The right click's transition of the current state: open or close the menus.
  void RightClick();
  // Where a menu of w x h design pixels opens at the cursor, in design pixels: moved left
  // and up by its size when it would run off the right or bottom edge.
  static void MenuPositionFor(int32_t mouseX, int32_t mouseY, int32_t w, int32_t h, int32_t* x, int32_t* y);

  // ---- orders, skill targets, specials and cut-ins (scene_game_dummy_orders.cpp) ----
  // One frame of an attack (menu mode 12), move (13) or trace (14) order; input, when
  // given, gets the edge scrolling of a move order.
  void UpdateOrderTarget(PadInput* input);
  // One frame of aiming chosenSkill at a unit or at groundPoint.
  void UpdateSkillTarget(const m3d::Vec3& groundPoint);
  bool SelectSkill(int32_t skill, C_BaseChara* unit);
  bool SelectSkillIfAble(int32_t skill, C_BaseChara* unit);
  bool IsSpecialPartyReady(int32_t special) const;
  bool CanUseSpecial(int32_t special) const;
  void StepSpecialGauge();
  void StartSpecialCutin(int32_t special);
  void StartSoloCutin(int32_t slot, int32_t skill);
  void SetFocusUnit(C_BaseChara* unit);
  // The party slot's status panel (slots 1 to 3 have panels 0 to 2), -1 for none.
  int32_t PanelIndexOf(const C_BaseChara* unit) const;
  // What the units see of the battle's state, and the end of a skill's pause.
  int32_t GetBattleState() override { return battleState; }
  void ResumeFromSkillPause() override;
  // ---- messages and menus (scene_game_dummy_messages.cpp) ----
  // Every queued message in order: -1 stay, 2 start the battle again, 0 back to the
  // adventure (the battle is over; the rest of the queue is not for it).
  int ProcMessage() override;
  // The unit's character menu, at the mouse.
  void OpenCharaMenu(C_BaseChara* unit);
  // The trace and mini-map windows faded back (to full alpha and the mouse) or dimmed
  // while an order waits for its target, so that they do not catch its clicks.
  void RestoreInfoWindows();
  void DimInfoWindows();
  // MenuPositionFor the current mouse, into D[0], D[1] (the fast numbers the menu scripts
  // read).
  void PutMenuPosition(int32_t width, int32_t height);
  // The display switches: each stores its option and hands it to the four panels.
  void SetShowStatus(uint8_t on);
  void SetShowGauge(uint8_t on);
  void SetShowSpecialButtons(uint8_t on);
  void SetShowSkillButtons(uint8_t on);
  void SetShowMiniMap(uint8_t on);
  void SetShowPts(uint8_t on);
  // The status panels and the info windows laid out at their places ("RESET_WINDOW").
  void ResetWindowLayout();
  // A party unit's status page and a page of its learned skills' names.
  void FillStatusPage();
  // False for a page beyond the unit's list: the rest of the queue waits for the next frame.
  bool FillLearnedSkillPage();
  // The four status panels made for the party (battle_status.cpp is the panel), and their
  // mouse step of a frame.
  void CreateStatusPanels();
  void StatusPanelsStep();

  // ---- growth and options (scene_game_dummy_growth.cpp) ----
  // Experience for party member ally; the number of level-ups it gave.
  int AddExp(int ally, int exp) override;
  void LevelUp(int ally) override;
  // Learns by level and reports what was learned to the result screen's variables.
  void LearnSkills(int ally) override;
  // The party's records from the event variables, when a battle or a game wrote them.
  void LoadAllyStatus();
  // The options, the places of the panels and info windows, and the party's records into
  // the variables; the sound channels back to the adventure's volumes. flag 0 (the
  // battle's start) writes only what does not exist yet; flag 1 (its end) writes all.
  void SaveOptions(int flag);
  // The options from the variables into the scene, its windows and panels; the channels
  // to the battle's volumes.
  void LoadOptions();


  // ---- members, in their fixed order ----
  uint8_t showMiniMap = 1;  // also selects the map class in Init and the collision lock in MoveUnits
  uint8_t showEffects = 1;  // emitters and effect objects start only while it is 1
  uint8_t showStatus = 1, showPts = 1, showGauge = 1, showSpecialButtons = 1, showSkillButtons = 1;
  uint8_t bgmVolume = 100, seVolume = 100, voiceVolume = 100;  // 0..100
  // "charaText.png", "bat_num.png", "but_status.png", "but_status2.png", "moveCursor.png",
  // "moveCursor2.png", "moveCursor3.png", "moveLine.png", "skillAreaCursor.png"
  gpu::Texture* uiTextures[kUiTextureCount] = {};
  int32_t playerIsFemale = 0;
  m3d::Vec3 rayNear{}, rayFar{}, rayDir{};  // this frame's mouse pick ray
  m3d::Vec3 groundCursor{};                 // ground point under the mouse
  int32_t battleState = kBattleScriptWait;
  float dragAnchorX = 0, dragAnchorY = 0;
  uint8_t leftDrag = 0, rightDrag = 0;
  int32_t menuMode = -1;
  int32_t menuItem = -1;
  std::list<m3d::Vec3> sharedWaypoints;
  uint8_t allPartyOrder = 0;
  int32_t menuReturnValue = -1;
  int32_t specialCount = 0;  // ally 0's learned specials 183, 184, 185
  int32_t partyFeel = 0;     // the party's average feel, stored by the map load
  int32_t actionPeriod = 2000;  // ms; kept at least 1
  CharaStatus* allyStatus = nullptr;  // g_AllyStatus, 11 records
  std::vector<AllySkillEntry>* allySkills[11] = {};
  // The text targets of the mini-map and trace windows, which the battle draws into.
  C_Sprite* miniMapTarget = nullptr;
  C_Sprite* traceTarget = nullptr;
  C_Sprite* radarSprite = nullptr;   // 512 x 512
  C_Sprite* screenSprite = nullptr;  // screen size
  int32_t traceWinNo = 0, traceWarnWinNo = 0, miniMapWinNo = 0;
  int32_t pinnedAllyCount = 0;
  std::vector<C_GenerateChara*> generators;
  C_Camera* camera = nullptr;
  C_Camera* focusCamera = nullptr;  // close-up of focusUnit, 400 x 300
  C_PolySquare* polySquare = nullptr;
  C_BattleStatus* statusPanels[4] = {};
  C_ZikiPty* partyPool = nullptr;     // kPartyPoolSize
  C_ZikiPty* guestPool = nullptr;     // kGuestPoolSize
  C_EnemyPty* enemyPool = nullptr;    // kEnemyPoolSize
  C_AnimeChara* objectPool = nullptr; // kObjectPoolSize
  C_MapPty* map = nullptr;
  C_OtherChara* skyDome = nullptr;
  C_OtherChara* cursorMarker = nullptr;
  C_OtherChara* squareMarker = nullptr;
  C_FxPty* emitterPool = nullptr;  // kEmitterPoolSize
  std::vector<C_FXChara*> effectObjects;
  // allUnits is a vector so the frame's depth sort can be stable; every placed unit and object.
  UnitVector allUnits;
  UnitVector allies;  // party and guests; the first is the leader
  UnitVector enemies;
  UnitVector objectUnits;
  UnitVector downed;  // party units that are down
  UnitVector removalQueue;
  UnitList cutinActors;
  UnitVector partyMembers;  // party units in spawn order
  UnitVector highlightList;
  C_BaseChara* hoveredUnit = nullptr;
  C_BaseChara* clickedUnit = nullptr;
  C_BaseChara* menuUnit = nullptr;
  C_BaseChara* focusUnit = nullptr;
  C_BaseChara* areaCentre = nullptr;  // stand-in target at an attacker's skill point
  std::vector<C_BaseChara*> enemyTemplates, allyTemplates, effectTemplates;
  char mapProgramName[127] = {};  // non-empty while the map has a map program
  char mapSettingName[127] = {};
  int32_t zoomStep = 1;
  float zoom = 1.0f;
  int32_t focusCamMode = 0;
  gpu::Texture* shadowTexture = nullptr;
  gpu::Surface* shadowDepth = nullptr;
  int32_t menuArg = 0;
  int32_t chosenSkill = -1;
  int32_t defeatedCount = 0;
  int32_t enemyQuota = -1;  // below 1: no limit
  int32_t spawnedCount = 0;
  int32_t timeLimit = 0;
  int32_t battleTime = 0;  // ms
  std::vector<int32_t> randomFloorData;
  // The path search lives as long as the scene: its neighbour table is filled when the
  // scene is built, and its grid and lists go with the scene (a running search is
  // cancelled and joined first).
  struct PathSearchLifetime {
    PathSearchLifetime() { AStarInitNeighbours(); }
    ~PathSearchLifetime() { AStarFreeGrid(); }
  } pathSearch;
  int32_t gridWidth = 0, gridHeight = 0;
  float cellSizeX = 1.0f, cellSizeZ = 1.0f;
  UnitList pathQueue;
  UnitList pathInFlight;
  C_BaseChara* searchingUnit = nullptr;
  int32_t searchingHandle = -1;
  std::vector<uint8_t> occupancy, occupancyPrev;  // gridWidth x gridHeight, row-major
  uint8_t summonHudReady = 0, limitHudReady = 0;
  C_WindowLayer* summonWindow = nullptr;
  C_WindowLayer* limitWindow = nullptr;
  C_BaseCharaLayer* hudDigits[kHudDigitCount] = {};
  int32_t seChannel = 0;
  std::vector<int32_t> sePlayed;
  // The random floor the map load generated (its kind, side in cells and floor number);
  // kind -1 on a hand-made map.
  struct RandomFloorRecord {
    int32_t kind = -1, side = 0, floor = 0;
  } randomFloor;
  std::vector<std::string> effectObjectFiles;  // the effect file each slot was loaded from
  std::vector<HitRecord> hitLog;               // the hits since the harness last read them
};


// The adventure's volumes of sound channels 0..19, kept while the battle plays them at
// its own volumes.
extern std::vector<int32_t> g_SavedChannelVolumes;

// The battle's right-click tracking and the skill-choice highlight; one instance, kept
// outside the scene.
struct BattleInputState {
  int32_t rightPressX = 0, rightPressY = 0;
  uint8_t rightPressPending = 0, rightClickCandidate = 0;
  uint8_t highlight = 0;
};
extern BattleInputState g_BattleInput;

// One frame of the close-up camera's turn from yaw towards wanted: an eighth of
// (1 - cos of the angle between them), towards the nearer side; none when they agree.
float FocusYawStep(float yaw, float wanted);
