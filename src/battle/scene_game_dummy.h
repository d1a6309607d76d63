// C_SceneGame_Dummy: the 3D battle, scene kind 2. The scene owns everything a battle
// needs for its lifetime (map, cameras, status panels, unit pools and lists, effect
// pools, the path-request state, the HUD pieces) and runs the battle as a state machine,
// BattleState, which the scripts and the menus switch by messages.
//
// The operations are spread over several files by subject; each group below names the
// file that defines it:
//   scene_game_dummy.cpp        construction, Init, Update, teardown, result
//   scene_game_dummy_camera.cpp cameras, wheel, drag and pick
//   scene_game_dummy_pools.cpp  pools, handles, spawning, path requests
//   scene_game_dummy_map.cpp    map loading and random floor
//   scene_game_dummy_world.cpp  side steps, contacts, hits, area effects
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

class C_SceneGame_Dummy : public C_BaseScene, public BattleServices {
 public:
  using UnitList = std::list<C_BaseChara*>;
  using UnitVector = std::vector<C_BaseChara*>;

  // ---- core (scene_game_dummy.cpp) ----
  C_SceneGame_Dummy();
  ~C_SceneGame_Dummy() override;
  void ReleaseDeviceObjects() override;
  gpu::Result RestoreDeviceObjects() override;
  void SetRenderStates() override;
  void Init() override;
  void Finish() override {}
  int Update(const PadInput& input) override;
  gpu::Result Render() override;
  void RenderHUD() override;
  void ReleaseResources();
  int FindUnitSlot(int charaKind) const;
  int MoveUnits();
  int CountPinnedAllies() const;
  C_BaseChara* FirstPinnedAlly() const;
  // Menus, skill choice and specials (stand-ins until the battle-control work lands).
  void StepSpecialGauge();
  void UpdateSkillTarget(const m3d::Vec3& groundPoint);
  void UpdateOrderTarget(const PadInput& input);
  void SetFocusUnit(C_BaseChara* unit);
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
  void RightClick();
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
  void MousePick(PadInput& input, bool pickUnits);
  void UpdateCameras(PadInput& input);
  // The camera anchor's walk to a grid cell's centre, for the scripts
  // (battle_script_scene.cpp).
  void MoveCameraPos(float column, float row);

  // ---- effects and sounds (scene_game_dummy.cpp; stand-ins until the effects work lands) ----
  void AddEffectChara(const char* file) override;
  int32_t SetEffectObject(const char* file, const m3d::Vec3& position, float angle,
                          const m3d::Vec3* offset) override;
  int32_t SetEffectObjectAtChara(const char* file, C_BaseChara* unit, const m3d::Vec3* scale) override;
  void DeleteEffectObject(int32_t slot) override;
  void StartEffectAtChara(int32_t number, C_BaseChara* unit) override;
  void StartEffectAtPos(int32_t number, const m3d::Vec3& position) override;
  void BurstEffect(const m3d::Vec3& position, float radius) override;
  void PlayBattleSE(int32_t kind) override;
  void PlayBattleVoice(int32_t situation, C_BaseChara* unit) override;
  void PlayUnitVoice(int32_t slot, const char* file) override;
  void PlayBattleStartVoice();

  // ---- pools, handles, spawning, path requests (scene_game_dummy_pools.cpp) ----
  // Builds the four pools with their handles and owner (Init).
  void CreatePools();
  void DeletePools();
  C_BaseChara* GetCharaByHandle(CharaHandle handle) override;
  const std::vector<C_BaseChara*>* UnitsOfSide(int32_t side) override;
  int32_t PartyMemberNumber(int32_t slot) override;
  CharaHandle SetAlly(const m3d::Vec3& position, int32_t kind, float angle);
  CharaHandle SetEnemy(const m3d::Vec3& position, int32_t kind, float angle, int32_t level);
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
  // A random floor's spawner of one enemy group (a stand-in until the generators land).
  void PlaceFloorSpawner(int32_t group, const m3d::Vec3& point, const RandomFloorPlan& plan, int32_t interval);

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
  // Where a menu of width x height design pixels opens: at the mouse, moved left and up
  // when it would leave the design space; into D[0], D[1] in whole design pixels.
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

  // ---- stand-ins for the orders work (scene_game_dummy_orders_standin.cpp) ----
  // Start aiming a skill when the unit can use it now; whether a special's participants
  // stand in the party.
  bool SelectSkill(int32_t skill, C_BaseChara* unit);
  bool SelectSkillIfAble(int32_t skill, C_BaseChara* unit);
  bool IsSpecialPartyReady(int32_t special);
  bool CanUseSpecial(int32_t special);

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
};

// The participants of a special as bits (bit 0 the hero, bit j the member of kind j);
// -1 for a number that is no combination (a stand-in for the orders work,
// scene_game_dummy_orders_standin.cpp).
int32_t GetComboMask(int32_t special);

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
