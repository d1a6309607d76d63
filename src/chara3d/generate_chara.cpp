#include "chara3d/generate_chara.h"

#include <algorithm>
#include <cstring>

#include "chara3d/anime_chara.h"
#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "core/random_source.h"

namespace {

constexpr int32_t kMaxFramesInside = 999999999;

bool FitsEventText(const char* text) { return !text || std::strlen(text) <= C_GenerateChara::kMaxEventText; }

}  // namespace

void GenerateParam::Assign(C_AnimeChara* unit) const {
  if (!unit) return;
  unit->aiSkillMs = aiSkillMs;
  for (int i = 0; i < 4; ++i) unit->aiSkillWeights[i] = aiSkillWeights[i];
  unit->aiSkillFrequency = aiSkillFrequency;
  unit->aiHelpTarget = aiHelpTarget;
  for (int i = 0; i < kGeneratorAiSkills; ++i) unit->aiSkills[i] = aiSkills[i];
}

int32_t C_GenerateChara::Tick() { return Update(PadInput{}); }

int32_t C_GenerateChara::Update(const PadInput& input) {
  if (followed) {
    if (followed->inUse && followed->life > 0 && !followed->down) {
      centre = followed->position;
    } else {
      // Only a bound generator ends with its unit; one that follows nobody keeps its
      // place. The unit is let go, so a generator the script sets up again is not
      // switched off by a unit that fell long ago.
      Reset();
      followed = nullptr;
      return 0;
    }
  }
  switch (type) {
    case kGeneratorSpawner:
      StepSpawner();
      break;
    case kGeneratorAreaRepeat:
    case kGeneratorAreaEntry:
      if (UpdateAreaTriggers() && !eventFile.empty()) StartEvent(true);
      break;
    case kGeneratorTimerOnce:
    case kGeneratorTimerRepeat:
      StepTimer();
      break;
    default:
      break;
  }
  return 0;
}

void C_GenerateChara::StepSpawner() {
  if (timer <= 0) return;
  timer -= g_FrameMs;
  if (timer >= 1) return;
  Spawn();
  timer = interval;
  if (remaining > 0 && --remaining == 0) {
    Reset();
    return;
  }
  // Without an interval the spawner has had its one firing.
  if (interval <= 0) Reset();
}

void C_GenerateChara::StepTimer() {
  if (timer <= 0) return;
  timer -= g_FrameMs;
  if (timer >= 1) return;
  if (!eventFile.empty()) StartEvent(false);
  // A repeating timer without an interval would start its event every frame; like the
  // one-shot timer it has then had its firing.
  timer = type == kGeneratorTimerRepeat ? std::max(interval, 0) : 0;
}

void C_GenerateChara::Spawn() {
  // A spawner without kinds still counts its firings (the caller does), placing nothing.
  if (kinds.empty()) return;
  const int32_t level = RandRangeInt(levelHigh, levelLow);
  const size_t n = kinds.size();
  const int32_t kind = n == 1 ? kinds[0] : kinds[static_cast<size_t>(RandInt(static_cast<int>(10 * n)) / 10)];
  const int32_t handle = scene ? scene->SetEnemy(centre, kind, 0.0f, level) : -1;
  if (n > 1 && scene) scene->SetCallingGenerator(number);
  C_BaseChara* placed = scene && handle != -1 ? scene->GetCharaByHandle(handle) : nullptr;
  if (!placed) return;
  auto* unit = dynamic_cast<C_AnimeChara*>(placed);
  if (unit && actionPattern >= 0) unit->SetActionPattern(actionPattern);
  if (unit && subPattern >= 0 && unit->subPattern != subPattern) unit->subPattern = subPattern;
  if (spawnTarget) placed->SetTarget(spawnTarget);
  if (aiShare > 0 && RandInt(10000) * 0.0001 <= aiShare) aiRecord.Assign(unit);
}

void C_GenerateChara::StartEvent(bool setCaller) {
  if (!scene) return;
  scene->StartBattleEvent(eventFile.c_str(), eventLabel.c_str());
  if (setCaller) scene->SetCallingGenerator(number);
}

void C_GenerateChara::SetSpawnKinds(int32_t intervalMs, const std::vector<int32_t>& newKinds) {
  type = kGeneratorSpawner;
  interval = intervalMs;
  // The spawner runs while its countdown is above 0: without an interval it starts at 1
  // ms, so it fires once, on the first frame that time passes.
  timer = intervalMs > 0 ? intervalMs : 1;
  kinds = newKinds;
  eventFile.clear();
  eventLabel.clear();
}

void C_GenerateChara::ResetSpawnSetUp() {
  spawnTarget = nullptr;
  levelLow = levelHigh = 1;
  actionPattern = subPattern = -1;
  remaining = -1;
  inside.clear();
  watched.clear();
  aiRecord = GenerateParam{};
  aiShare = 0;
}

void C_GenerateChara::SetSphereArea(const m3d::Vec3& at, float r) {
  shape = kGeneratorSphere;
  centre = at;
  radius = r;
  ResetSpawnSetUp();
}

void C_GenerateChara::SetBoxArea(const m3d::Vec3& high, const m3d::Vec3& low) {
  shape = kGeneratorBox;
  // Corners given the other way round on an axis would make a box nobody can be in.
  boxLow = {std::min(low.x, high.x), std::min(low.y, high.y), std::min(low.z, high.z)};
  boxHigh = {std::max(low.x, high.x), std::max(low.y, high.y), std::max(low.z, high.z)};
  centre = {(boxLow.x + boxHigh.x) * 0.5f, (boxLow.y + boxHigh.y) * 0.5f, (boxLow.z + boxHigh.z) * 0.5f};
  ResetSpawnSetUp();
}

bool C_GenerateChara::SetAreaEvent(const char* file, const char* label) {
  if (!FitsEventText(file) || !FitsEventText(label)) return false;
  type = kGeneratorAreaEntry;
  eventFile = file ? file : "";
  eventLabel = label ? label : "";
  kinds.clear();
  return true;
}

bool C_GenerateChara::SetTimerEvent(const char* file, int32_t intervalMs, bool repeat, const char* label) {
  if (!FitsEventText(file) || !FitsEventText(label)) return false;
  type = repeat ? kGeneratorTimerRepeat : kGeneratorTimerOnce;
  eventFile = file ? file : "";
  eventLabel = label ? label : "";
  interval = intervalMs;
  // As for the spawner: the timer runs while its countdown is above 0.
  timer = intervalMs > 0 ? intervalMs : 1;
  kinds.clear();
  return true;
}

void C_GenerateChara::AddTriggerChara(C_BaseChara* chara) {
  for (const TriggerEntry& e : watched)
    if (e.chara == chara) return;
  watched.push_back({chara, 0});
}

void C_GenerateChara::ClearTriggerCharas() { watched.clear(); }

void C_GenerateChara::Reset() {
  type = kGeneratorInactive;
  kinds.clear();
  eventFile.clear();
  eventLabel.clear();
  remaining = -1;
  levelLow = levelHigh = 1;
}

bool C_GenerateChara::UpdateAreaTriggers() {
  if (watched.empty()) return false;
  inside.clear();
  if (shape != kGeneratorSphere && shape != kGeneratorBox) return false;
  for (TriggerEntry& e : watched) {
    C_BaseChara* c = e.chara;
    // A pool slot is watched whether or not a unit stands in it; a unit taken off the
    // field keeps its last place, and must not trigger from there.
    if (!c || c->kind == -1 || !c->inUse) continue;
    const m3d::Vec3 p = c->position + c->mapSphere.offset;
    const float r = std::max(c->mapSphere.radius, 0.0f);  // negative: no map sphere
    bool in;
    if (shape == kGeneratorSphere) {
      // Squared distances: no root for each of the thousands of tests of a frame. A
      // character exactly at the edge is inside.
      const m3d::Vec3 d = p - centre;
      const float reach = r + radius;
      in = reach >= 0 && d.x * d.x + d.y * d.y + d.z * d.z <= reach * reach;
    } else {
      in = p.x + r > boxLow.x && p.y + r > boxLow.y && p.z + r > boxLow.z && p.x - r < boxHigh.x &&
           p.y - r < boxHigh.y && p.z - r < boxHigh.z;
    }
    if (!in) {
      e.framesInside = 0;
      continue;
    }
    if (e.framesInside < 1 || type == kGeneratorAreaRepeat) inside.push_back(c);
    if (e.framesInside < kMaxFramesInside) ++e.framesInside;
  }
  return !inside.empty();
}
