// C_GenerateChara: an invisible battle object with a place and a job. As a spawner it
// places enemies of given kinds at its place at a fixed interval (with a level range,
// action patterns, a target, an AI record and a limit on how often it fires); as an area
// trigger it watches a list of characters and starts an event when one of them is inside
// its sphere or box; as a timer it starts an event once or repeatedly. It may follow a
// unit, taking that unit's place, and switches itself off when the unit falls.
//
// The battle scene owns 128 of them, runs them every frame and lets scripts configure
// them; the viewer uses generator 0 as an area test of its model. The generator reaches
// the battle only through BattleServices (placing enemies, resolving handles, starting
// events), so it runs and is tested without a battle scene.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chara3d/battle_services.h"
#include "core/base_object.h"
#include "core/pad_input.h"
#include "platform/math3d/math3d.h"

class C_AnimeChara;
class C_BaseChara;

enum GeneratorType : int32_t {
  kGeneratorInactive = -1,
  kGeneratorSpawner = 0,
  kGeneratorAreaRepeat = 1,  // starts its event every frame someone watched is inside
  kGeneratorAreaEntry = 2,   // starts its event when someone watched enters
  kGeneratorTimerOnce = 3,
  kGeneratorTimerRepeat = 4,
};

enum GeneratorShape : int32_t { kGeneratorNoShape = -1, kGeneratorSphere = 0, kGeneratorBox = 1 };

constexpr int kGeneratorAiSkills = 8;

// The AI record a spawner hands to the enemies that win its share: the same layout as a
// unit's AI skill block, copied as one.
struct GenerateParam {
  int32_t aiSkillMs = -1;
  float aiSkillWeights[4] = {};
  int32_t aiSkillFrequency = -1;
  C_BaseChara* aiHelpTarget = nullptr;
  int16_t aiSkills[kGeneratorAiSkills] = {-1, -1, -1, -1, -1, -1, -1, -1};

  // Copies the record into the unit's AI skill block.
  void Assign(C_AnimeChara* unit) const;
};

class C_GenerateChara : public C_BaseObject {
 public:
  // Event file names and labels hold at most this many bytes (a zero ends them in the
  // saved layout); longer ones are refused rather than cut, since a cut name would start
  // another file or label than the script named.
  static constexpr size_t kMaxEventText = 127;

  struct TriggerEntry {
    C_BaseChara* chara = nullptr;
    int32_t framesInside = 0;
  };

  C_GenerateChara() = default;
  ~C_GenerateChara() override = default;

  // One frame: follow the bound unit, then the job of the type. Returns 0.
  virtual int32_t Update(const PadInput& input);
  // Update with a zeroed input record.
  int32_t Tick();

  // A spawner of the kinds (possibly none) every intervalMs. An interval of 0 or less
  // fires once, on the first frame that time passes.
  void SetSpawnKinds(int32_t intervalMs, const std::vector<int32_t>& kinds);
  // The area; both also put back the spawn set-up (levels 1..1, no patterns, no target,
  // no limit, the AI record and its share) and empty the watched and inside lists.
  void SetSphereArea(const m3d::Vec3& centre, float radius);
  // The corners may come in either order on every axis; the box is what they span.
  void SetBoxArea(const m3d::Vec3& high, const m3d::Vec3& low);
  // An area event (on entry). False, and nothing changed, when a text is too long.
  bool SetAreaEvent(const char* file, const char* label);
  // A timer event, repeating or once. An interval of 0 or less fires once, on the first
  // frame that time passes. False, and nothing changed, when a text is too long.
  bool SetTimerEvent(const char* file, int32_t intervalMs, bool repeat, const char* label);
  // Watches the character (once; a second add does nothing).
  void AddTriggerChara(C_BaseChara* chara);
  void ClearTriggerCharas();
  // Inactive: no type, kinds, event file or label; no limit, levels 1..1.
  void Reset();
  // The area test of the watched characters: true when at least one was found inside
  // (a type 1 generator counts everyone inside, the others only those just entered).
  // False without watched characters or without an area.
  bool UpdateAreaTriggers();

  // ---- members (defaults as after construction)
  uint8_t flags[3] = {};  // unused by the generator itself
  int32_t number = -1;    // index in the scene, handed to the events it starts
  int32_t shape = kGeneratorNoShape;
  m3d::Vec3 centre;
  float radius = 1.0f;
  m3d::Vec3 boxLow, boxHigh;
  int32_t spare = 0;
  BattleServices* scene = nullptr;
  GenerateParam aiRecord;
  float aiShare = 0;  // 0..1: the share of spawned enemies that get aiRecord
  C_BaseChara* followed = nullptr;
  std::vector<TriggerEntry> watched;
  std::vector<C_BaseChara*> inside;  // found by the last area test
  int32_t type = kGeneratorInactive;
  std::string eventFile, eventLabel;
  std::vector<int32_t> kinds;
  int32_t interval = 0;    // ms
  int32_t timer = 0;       // ms to the next firing
  int32_t remaining = -1;  // firings left; 0 or less: no limit
  int32_t levelLow = 1, levelHigh = 1;
  int32_t actionPattern = -1, subPattern = -1;
  C_BaseChara* spawnTarget = nullptr;

 private:
  void ResetSpawnSetUp();
  void StepSpawner();
  void StepTimer();
  void Spawn();
  void StartEvent(bool setCaller);
};
