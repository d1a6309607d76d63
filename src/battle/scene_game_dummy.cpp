// The battle scene's life: construction, Init, the per-frame BattleState machine, the
// script messages that switch it, the result handed back to the adventure, and teardown.
#include "battle/scene_game_dummy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "battle/battle_status.h"
#include "battle/random_floor.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/other_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/lua_state.h"
#include "core/package_index.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/window_layer.h"
#include "gfx2d/texture_fact.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "script/window_functions.h"
#include "world3d/fx_pty.h"
#include "world3d/map_pty.h"
#include "world3d/map_simple_pty.h"

// Carries a battle from setup to result, with battleState deciding how much of each frame runs.
// Init builds the map, pools, cameras and panels in the order they depend on each other and leaves
// the scene in map refresh. A full Update frame runs the clock, the windows and their messages,
// picking, cameras, unit steps, attacks and movement, and takes out fallen units only near its
// end. Messages can change the state in mid-frame, so later steps read it afresh. The two ending
// methods leave script flags and a pending event file behind for what follows the battle.
BattleInputState g_BattleInput;

namespace {
// The order matches uiTextures index for index: Init acquires entry i by this name and
// ReleaseResources gives it back by the same name.
constexpr const char* kUiTextureNames[kUiTextureCount] = {
    "charaText.png", "bat_num.png",    "but_status.png", "but_status2.png",   "moveCursor.png",
    "moveCursor2.png", "moveCursor3.png", "moveLine.png",   "skillAreaCursor.png"};
constexpr const char* kEffectInitFiles[] = {"EffectInit_0001.lua", "EffectInit_GrvHi_Ora.lua",
                                            "EffectInit_GrvHi_Spe.lua", "EffectInit_zako0_at1.lua"};
constexpr int32_t kEnemyTemplateKinds[] = {1000, 1001, 1002, 1003, 1004};
constexpr int32_t kAllyTemplateKind = 100;
// A right press that wanders further than this before its release was a drag, not a click.
constexpr int kRightClickSlack = 32;

// Handed to cut-in actors so that the player's stick and buttons do not steer them.
const PadInput kNoInput{};

template <typename T>
void Erase(std::vector<T>& v, const T& x) {
  // remove only shifts the kept entries forward, and erase then cuts the tail. Every copy of x
  // goes, the others keep their order, and an absent x changes nothing.
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

// The leading :: in the body picks the free function; without it the name would find this method
// again and recurse without end.
int32_t C_SceneGame_Dummy::ActionPeriodFor(int32_t partyFeel) {
  // The rule the map load uses too (single-precision products, at least 1 ms).
  return ::ActionPeriodFor(partyFeel);
}

bool C_SceneGame_Dummy::WindowTargetReachable(int32_t windowNo, int32_t windowCount) {
  // A negative window number names no window; the scripts use it to mean "none".
  return windowNo >= 0 && windowNo < windowCount;
}

C_SceneGame_Dummy::C_SceneGame_Dummy() : C_BaseScene(kSceneGame) {
  polySquare = new C_PolySquare();
  polySquare->Init();
  CreateHudLayers();
}

C_SceneGame_Dummy::~C_SceneGame_Dummy() {
  // Comes before any deletion because it saves the options, which include the places of the status
  // panels and windows and the party's records.
  ReleaseResources();
  // A search must not go on writing into a grid the scene is about to forget.
  AStarCancel();
  DeleteRenderSprites();
  ReleaseShadowTarget();
  DeleteHudLayers();
  delete camera;
  delete focusCamera;
  delete polySquare;
  for (C_BattleStatus*& p : statusPanels) {
    delete p;
    p = nullptr;
  }
  delete areaCentre;
  delete map;
  DeletePools();
  DeleteGenerators();
  delete skyDome;
  delete cursorMarker;
  delete squareMarker;
  delete[] emitterPool;
  for (C_BaseChara* t : enemyTemplates) delete t;
  for (C_BaseChara* t : allyTemplates) delete t;
  for (C_BaseChara* t : effectTemplates) delete t;
  DeleteEffectObjects();
}

// Textures are released by name and their pointers nulled, so a second call releases none of them
// twice, though it does save the options again.
void C_SceneGame_Dummy::ReleaseResources() {
  if (g_TextureFact)
    for (int i = 0; i < kUiTextureCount; ++i)
      if (uiTextures[i]) {
        g_TextureFact->Release(kUiTextureNames[i]);
        uiTextures[i] = nullptr;
      }
  SaveOptions(1);
}

void C_SceneGame_Dummy::Init() {
  C_EventMain* e = engine;
  playerIsFemale = e && e->GetFlagNum("E_PLAYERSEX") > 0 ? 1 : 0;
  LoadScriptSettings();
  if (e) {
    // The three window numbers are read straight after the event's first update, so the event must
    // have set them by then; a later change is not seen here.
    e->StartEvent("3dfirst.evt", "", this);
    e->Update();
    traceWinNo = static_cast<int32_t>(e->flags.GetTempFlagNum("T_TraceWinNo"));
    traceWarnWinNo = static_cast<int32_t>(e->flags.GetTempFlagNum("T_TraceWarnWinNo"));
    miniMapWinNo = static_cast<int32_t>(e->flags.GetTempFlagNum("T_MiniMapWinNo"));
  }
  C_BaseScene::Init();
  if (g_PendingEventFile[0] && e) {
    e->StartEvent(g_PendingEventFile, g_PendingEventLabel, this);
    e->Update();
    // Cleared once the event has been started, so that a later Init does not start it again.
    std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
    std::memset(g_PendingEventLabel, 0, sizeof g_PendingEventLabel);
  }
  CreateShadowTarget();
  if (g_TextureFact)
    for (int i = 0; i < kUiTextureCount; ++i)
      if (TexEntry* t = g_TextureFact->Acquire(kUiTextureNames[i], 1)) uiTextures[i] = t->texture;
  CreateRenderSprites();

  miniMapTarget = PlainWindowTarget(miniMapWinNo);
  traceTarget = PlainWindowTarget(traceWinNo);
  SetUpHud();

  for (int32_t k : kEnemyTemplateKinds) AddEnemyTemplate(k);
  AddAllyTemplate(kAllyTemplateKind);
  for (const char* f : kEffectInitFiles) AddEffectChara(f);

  // Converted to float before the division for the aspect: 1280 x 720 gives about 1.78, where
  // integer division would give 1.
  const float w = static_cast<float>(g_ScreenWidth), h = static_cast<float>(g_ScreenHeight);
  camera = new C_Camera();
  camera->viewWidth = w;
  camera->viewHeight = h;
  camera->aspect = w / h;
  camera->fogStart = 1.0f;
  camera->fogEnd = 30.0f;
  camera->fogColour = 0xFFC8C8E6;
  camera->maxApproach = 0.25f;
  camera->minApproach = 0.2f;
  focusCamera = new C_Camera();
  focusCamera->viewWidth = 400;
  focusCamera->viewHeight = 300;
  focusCamera->aspect = 1.3333334f;
  focusCamera->fogColour = 0xFFC8C8E6;
  focusCamera->fogStart = 1.0f;
  focusCamera->fogEnd = 10.0f;

  emitterPool = new C_FxPty[kEmitterPoolSize];
  // The display options load only further down, so this is always the grid map.
  map = showMiniMap ? new C_MapSimplePty() : new C_MapPty();
  // The pools must exist before PartyUnit(1) is asked for below, or the camera would be given a
  // null target.
  CreatePools();
  CreateGenerators();
  camera->wallMap = map;
  camera->SetTarget(PartyUnit(1));
  camera->smooth = 0;

  skyDome = new C_OtherChara();
  skyDome->InitKind(2);
  cursorMarker = new C_OtherChara();
  cursorMarker->LoadModel("cursor.x");
  squareMarker = new C_OtherChara();
  squareMarker->LoadModel("cursor_square.x");
  areaCentre = new C_BaseChara();
  CreateEffectObjects();
  // The spawners come with their own work; until then the scene runs with none.

  allyStatus = g_AllyStatus;
  LoadAllyStatus();
  // Each battle starts with full HP and MP and nobody marked as fighting. allySkills points at the
  // global lists instead of copying them, so a skill learned during the battle shows through it.
  for (int i = 0; i < kAllyCount; ++i) {
    if (allyStatus) {
      CharaStatus& s = allyStatus[i];
      s.inBattle = 0;
      s.nowHP = s.maxHP;
      s.nowMP = s.maxMP;
    }
    allySkills[i] = &g_AllySkills[i];
  }
  specialCount = 0;
  for (const AllySkillEntry& a : g_AllySkills[0]) {
    // The range check has to come before g_SkillTable is indexed; an entry naming no row of the
    // table is passed over.
    if (!a.learned || a.skill < 0 || a.skill >= static_cast<int32_t>(g_SkillTable.size())) continue;
    if (g_SkillTable[a.skill].kind == 7 && (a.skill == 183 || a.skill == 184 || a.skill == 185)) ++specialCount;
  }

  std::string mapName = e ? e->GetFlagStr("T_BattleMapFile") : std::string();
  if (mapName.empty()) mapName = "map_0000set.lua";
  LoadBattleMap(mapName.c_str());
  CreateStatusPanels();
  // Flag 0 fills in only the options that do not exist yet, so LoadOptions finds a value for each
  // without stored choices being overwritten. The panels are made first because LoadOptions hands
  // them their settings.
  SaveOptions(0);
  LoadOptions();
  focusCamera->wallMap = map;
  focusCamera->SetTarget(focusUnit);
  focusCamera->smooth = 1;
  camera->snap = 1;
  // Set after the map load, so the first Update starts in map refresh whatever state the load
  // left.
  battleState = kBattleMapRefresh;
  g_LeftDoubleClickEnabled = 1;
}

C_BaseChara* C_SceneGame_Dummy::PartyUnit(int slot) const {
  if (!partyPool || slot < 0 || slot >= kPartyPoolSize) return nullptr;
  return &partyPool[slot];
}

C_Sprite* C_SceneGame_Dummy::PlainWindowTarget(int32_t windowNo) const {
  if (!WindowTargetReachable(windowNo, static_cast<int32_t>(windows.plnList.size()))) return nullptr;
  const SceneWindow* w = FindWindow("PLN", windowNo);
  return w ? w->textTarget : nullptr;
}

C_BaseChara* C_SceneGame_Dummy::Leader() const { return allies.empty() ? nullptr : allies.front(); }

int C_SceneGame_Dummy::CountPinnedAllies() const {
  int n = 0;
  for (C_BaseChara* u : allies)
    if (auto* a = dynamic_cast<C_AnimeChara*>(u); a && a->holdState == 2) ++n;
  return n;
}

C_BaseChara* C_SceneGame_Dummy::FirstPinnedAlly() const {
  for (C_BaseChara* u : allies)
    if (auto* a = dynamic_cast<C_AnimeChara*>(u); a && a->holdState == 2) return u;
  return nullptr;
}

// Returns 0 both for a match in slot 0 and for no match, so a caller cannot tell the two apart.
// Only kinds 0 to 10 are looked up.
int C_SceneGame_Dummy::FindUnitSlot(int charaKind) const {
  if (!partyPool || charaKind < 0 || charaKind > 10) return 0;
  for (int s = 0; s < kPartyPoolSize; ++s)
    if (partyPool[s].kind == charaKind) return s;
  return 0;
}

void C_SceneGame_Dummy::RunBattleClock() {
  // A period under 1000 ms is worked out again from the feel every frame, so such a value lasts
  // only if the feel itself gives it: a feel of 150 gives 2000 - 1500 = 500.
  if (actionPeriod < 1000) actionPeriod = ActionPeriodFor(partyFeel);
  actionPeriod = std::max<int32_t>(1, actionPeriod);
  const int32_t t0 = worldTime;
  battleTime += g_FrameMs;
  worldTime += g_FrameMs;
  const int32_t t1 = worldTime;
  C_BaseChara* gaugeUnit = PartyUnit(1);
  // The gauge steps when the clock passes a multiple of the period. With 1951 ms, a frame from
  // 1940 to 1956 goes from 0 to 1 and steps. A long frame that passes several multiples still
  // steps once.
  if (gaugeUnit && !gaugeUnit->down && t0 / actionPeriod < t1 / actionPeriod) StepSpecialGauge();
  for (C_BaseChara* u : allies) {
    auto* a = dynamic_cast<C_AnimeChara*>(u);
    if (a && a->inUse && a->kind < 100 && !a->down) a->RegenerateMP(t0, t1);
  }
}

// Bit 3 marks the press and bit 4 the release. Pressed at x = 100, the mouse may reach 132 and
// still click; 133 makes it a drag. The release clears only the pending flag, since Update reads
// the candidate flag right afterwards to open the menu.
void C_SceneGame_Dummy::TrackRightClick() {
  BattleInputState& b = g_BattleInput;
  if (b.rightPressPending &&
      (std::abs(g_MouseX - b.rightPressX) > kRightClickSlack || std::abs(g_MouseY - b.rightPressY) > kRightClickSlack))
    b.rightPressPending = b.rightClickCandidate = 0;
  if (g_MouseEvents & (1u << 3)) {
    b.rightPressX = g_ClickX;
    b.rightPressY = g_ClickY;
    b.rightPressPending = b.rightClickCandidate = 1;
  } else if (g_MouseEvents & (1u << 4)) {
    b.rightPressPending = 0;
  }
}

// Slot 0 is the camera's anchor only while its kind is -1; another unit there is left alone.
// Update calls this in map refresh and the menu states, so the view can move while the units
// stand.
void C_SceneGame_Dummy::AnchorStep(const PadInput& input) {
  auto* anchor = dynamic_cast<C_AnimeChara*>(PartyUnit(0));
  if (!anchor || anchor->kind != -1) return;
  // The anchor's scripted walk to a clicked point comes with the battle-control work;
  // until then it only keeps the camera's yaw for its stick input.
  anchor->autoTarget = 1;
  if (camera) anchor->cameraYaw = GetAngle2D(camera->lookAt.x, camera->lookAt.z, g_CameraEye.x, g_CameraEye.z);
  anchor->Update(input);
}

void C_SceneGame_Dummy::WorldStep(const PadInput& input, bool sides) {
  // Last frame's marks are kept before the clearing, because the new grid is only partly filled
  // while units are still being updated.
  occupancyPrev = occupancy;
  std::fill(occupancy.begin(), occupancy.end(), 0);
  for (C_BaseChara* u : objectUnits) {
    if (u->down) {
      // The search keeps a unit from being queued twice, which would play its vanishing effect
      // twice. A downed object also stops marking its cell.
      if (std::find(removalQueue.begin(), removalQueue.end(), u) == removalQueue.end()) removalQueue.push_back(u);
      continue;
    }
    u->Update(input);
    MarkOccupancy(u->position);
  }
  if (battleState == kBattleCutin) {
    for (C_BaseChara* u : cutinActors) u->Update(kNoInput);
  } else if (sides) {
    UpdateEnemies(input);
    UpdateAllies(input);
  }
  // The state is read again here, so if the side steps have just begun a cut-in, its actors are
  // kept for the next frame.
  if (battleState != kBattleCutin) cutinActors.clear();
  UpdateEffects(input);
}

void C_SceneGame_Dummy::RunMapProgram() {
  if (!mapProgramName[0] || !engine) return;
  lua_State* L = engine->Threads().State();
  if (L) lua_settop(L, 0);
  // This Lua state is closed at once, so the script's own variables vanish and only what it writes
  // through the functions it calls remains.
  if (lua_State* data = NewDataLuaState()) {
    RunLuaFile(data, "3dVovoder.lua");
    lua_close(data);
  }
  if (L) RunLuaFile(L, engine->mapFiles[3]);
  // Taken just before Execute, so only its messages are carried over: with 3 waiting and 2 added,
  // entries 3 and 4 are kept.
  const size_t before = messageQueue.size();
  engine->CallLuaFunction("Execute");
  // The map program runs after this frame's messages were answered, and the next frame's
  // UI step empties the queue: what it sent (the endings) is kept for the next answer.
  mapProgramMessages.assign(messageQueue.begin() + static_cast<std::ptrdiff_t>(before), messageQueue.end());
}

// Units belong to the pools, so nothing is deleted: each one is taken out of the lists and path
// queues, then reset for reuse. Reset comes last because the effect still needs the position.
void C_SceneGame_Dummy::RemoveQueuedUnits() {
  for (C_BaseChara* u : removalQueue) {
    StartEffectAtPos(1, u->position + m3d::Vec3{0, 0.5f, 0});
    Erase(allUnits, u);
    Erase(allies, u);
    Erase(enemies, u);
    Erase(objectUnits, u);
    pathQueue.remove(u);
    pathInFlight.remove(u);
    // The running search is not stopped; the scene only forgets whom it was for.
    if (searchingUnit == u) {
      searchingUnit = nullptr;
      searchingHandle = -1;
    }
    if (hoveredUnit == u) hoveredUnit = nullptr;
    if (clickedUnit == u) clickedUnit = nullptr;
    u->Reset();
  }
  removalQueue.clear();
}

int C_SceneGame_Dummy::Update(const PadInput& input) {
  g_BattleInput.highlight = 0;
  highlightList.clear();
  const int pinned = CountPinnedAllies();
  // Acts only in the frame where the count drops to zero, so the warning window is not closed
  // again every frame.
  if (pinnedAllyCount > 0 && pinned < 1) {
    CloseWindowAndChildren(FindWindow("PLN", traceWarnWinNo), 10);
    focusCamMode = 0;
  }
  pinnedAllyCount = pinned;
  sePlayed.clear();
  // While the confirmation dialog asks, nothing of the battle advances.
  if (windows.dialog && windows.dialog->IsShown()) {
    dialogOpen = 1;
    UpdateUI(input);
    return -1;
  }
  dialogOpen = 0;
  TrackRightClick();
  // Holds the state at the start of the frame. If a message starts the battle now, units already
  // move in this frame, but the clock and the generators wait for the next.
  const bool running = battleState == kBattleRunning;
  if (running) RunBattleClock();
  if ((g_MouseEvents & (1u << 4)) && g_BattleInput.rightClickCandidate) RightClick();
  WheelInput();
  g_CursorId = 103;
  UpdateUI(input);
  messageQueue.insert(messageQueue.begin(), mapProgramMessages.begin(), mapProgramMessages.end());
  mapProgramMessages.clear();
  StatusPanelsStep();
  int next = ProcMessage();
  // A script's own scene request (the scene-change function) counts like a message's.
  if (next == -1 && requestedNextScene != -1) {
    next = requestedNextScene;
    requestedNextScene = -1;
  }
  if (next != -1) return next;

  // The camera and order steps may alter this copy; the units and the map get the input as it
  // came.
  PadInput copy = input;
  switch (battleState) {
    case kBattleRightMenu:
      if (menuMode != 5 && menuMode != 3) {
        m3d::Vec3 point = groundCursor;
        uint8_t walkable = 0;
        if (!CameraDragInput(copy) && !panelStop) MousePick(&point, &walkable, false);
        UpdateCameras(copy);
        AnchorStep(input);
        MoveUnits();
        if (map) map->Update(input);
      }
      prevWorldTime = worldTime;
      prevInput = input;
      return -1;
    case kBattleMapRefresh:
      UpdateCameras(copy);
      AnchorStep(input);
      break;
    case kBattleRunning:
    case kBattleCharaMenu:
    case kBattleSkillTarget:
    case kBattleCutin:
      break;
    default:
      return -1;
  }

  clickedUnit = hoveredUnit = nullptr;
  // Starts from the last ground point, so that aiming still has one when a drag or a panel skips
  // the pick.
  m3d::Vec3 point = groundCursor;
  uint8_t walkable = 0;
  // Units under a window are not picked, except during a move order (mode 13).
  if (!CameraDragInput(copy) && !panelStop) MousePick(&point, &walkable, menuMode == 13 || hoveredWindow < 0);
  if (battleState == kBattleSkillTarget)
    UpdateSkillTarget(point);
  else if (menuMode != -1)
    UpdateOrderTarget(&copy);
  UpdateCameras(copy);
  if (running) StepGenerators();
  if (input.axis1X != 0 && prevInput.axis1X == 0)
    if (C_BaseChara* leader = Leader()) leader->routeState = 0;  // direct steering ends the route
  if (battleState == kBattleRunning) {
    TakePathResult();
    DispatchPathRequest();
  }
  if (battleState == kBattleMapRefresh || battleState == kBattleRunning || battleState == kBattleCutin)
    WorldStep(input, battleState == kBattleRunning);
  else
    AnchorStep(input);
  if (battleState == kBattleRunning) {
    SeparateCharas();
    if (battleState != kBattleCutin && partyPool && enemyPool) {
      AttackPassAllies();
      AttackPassEnemies();
    }
  }
  MoveUnits();
  if (map) map->Update(input);
  // Execute sees the units that fell this frame: they leave only below.
  RunMapProgram();
  RemoveQueuedUnits();
  if (partyPool && skyDome && camera)
    skyDome->SetPlacement({2, 2, 2}, {g_CameraEye.x, g_CameraEye.y - 0.5f, g_CameraEye.z}, 0);
  // Units at equal depth keep their order from frame to frame instead of trading places.
  std::stable_sort(allUnits.begin(), allUnits.end(),
                   [](const C_BaseChara* a, const C_BaseChara* b) { return a->screenDepth < b->screenDepth; });
  prevWorldTime = worldTime;
  prevInput = input;
  return -1;
}

// Returns the leader's Move result, or -1 when there is no leader or it was not moved. The anchor
// (kind -1) is skipped, though its height is still kept at 0 or above. The cameras follow after
// the units, while the mesh is still locked.
int C_SceneGame_Dummy::MoveUnits() {
  if (!showMiniMap && map) map->LockCollisionMesh();
  int32_t leaderResult = -1;
  C_BaseChara* leader = Leader();
  for (C_BaseChara* u : allUnits) {
    if (u->position.y < 0) u->position.y = 0;
    if (u->kind == -1 || !u->inUse) continue;
    const int32_t r = u->Move();
    if (u == leader) leaderResult = r;
  }
  if (focusCamera) focusCamera->UpdateEye(0);
  if (camera) camera->UpdateEye(1);
  if (!showMiniMap && map) map->UnlockCollisionMesh();
  return leaderResult;
}

// ---- the result ----

void C_SceneGame_Dummy::SetPendingEvent(const char* file) {
  // A name too long for the buffer is cut and still terminated. The label is left as it was.
  std::snprintf(g_PendingEventFile, sizeof g_PendingEventFile, "%s", file);
}

void C_SceneGame_Dummy::EndBattleWon() {
  C_EventMain* e = engine;
  if (e) {
    const int exp = static_cast<int>(e->flags.GetTempFlagNum("T_GetMapExp"));
    char name[64];
    for (int c = 0; c <= 10; ++c) {
      std::snprintf(name, sizeof name, "T_LvlUpCountChara_%d", c);
      e->flags.SetTempFlagNum(name, 0);
      std::snprintf(name, sizeof name, "T_LvlUpCharaNo_%d", c);
      e->flags.SetTempFlagNum(name, 0);
    }
    for (int k = 0; k <= 10; ++k) {
      // All eleven records get the experience, whether or not they fought. Only members found in a
      // slot report their level count, under slot - 1, so the unit in slot 1 writes
      // T_LvlUpCountChara_0.
      const int n = AddExp(k, exp);
      int slot = -1;
      for (int s = 1; s < kPartyPoolSize && partyPool; ++s)
        if (partyPool[s].kind == k) {
          slot = s;
          break;
        }
      if (n > 0) {
        if (slot >= 0) {
          std::snprintf(name, sizeof name, "T_LvlUpCountChara_%d", slot - 1);
          e->flags.SetTempFlagNum(name, n);
        }
        LearnSkills(k);
      } else if (slot >= 0) {
        std::snprintf(name, sizeof name, "T_LvlUpCountChara_%d", slot - 1);
        e->flags.SetTempFlagNum(name, 0);
      }
      std::snprintf(name, sizeof name, "T_LvlUpCharaNo_%d", k);
      // Index k names the unit in slot k + 1, which matches the numbering of the level counts.
      const C_BaseChara* next = PartyUnit(k + 1);
      e->flags.SetTempFlagNum(name, next ? next->kind : -1);
    }
    e->flags.SetTempFlagNum("T_BattleResultVal", 1.0);
  }
  SetPendingEvent("result_battle.evt");
}

void C_SceneGame_Dummy::EndBattleLost() {
  // The party's state at the end goes back to the members' records.
  for (int s = 1; s < kPartyPoolSize && partyPool && g_AllyStatus; ++s) {
    C_ZikiPty& u = partyPool[s];
    // The kind indexes the records, so summoned units, whose kinds start at 100, must not get past
    // this check.
    if (!u.status.inBattle || u.kind < 0 || u.kind >= kAllyCount) continue;
    CharaStatus& record = g_AllyStatus[u.kind];
    // The whole status is copied first and the HP fields are then set from the unit's live values;
    // the other way round, the copy would overwrite them.
    record.Assign(u.status);
    record.nowHP = u.life;
    record.maxHP = u.maxLife;
  }
  if (engine) engine->flags.SetTempFlagNum("T_BattleResultVal", -1.0);
  SetPendingEvent("result_lose.evt");
}

// ---- stand-ins for work that lands later ----

