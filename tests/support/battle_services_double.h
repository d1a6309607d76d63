// A battle for the unit tests: the battle services with everything the units ask
// recorded, unit lists the test fills, an occupancy grid, a replaceable random source and
// a frame clock the test steps by hand, so the unit rules run without a scene, a device or
// the wall clock.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "core/random_source.h"

namespace testsupport {

// Keeps the frame clock of a test and gives it back, so the next test starts from the
// clock it had.
class FrameClockGuard {
 public:
  FrameClockGuard()
      : ms_(g_FrameMs), total_(g_TotalMs), now_(g_NowMs), factor_(g_FrameFactor), copy_(g_FrameFactorCopy) {}
  ~FrameClockGuard() {
    g_FrameMs = ms_;
    g_TotalMs = total_;
    g_NowMs = now_;
    g_FrameFactor = factor_;
    g_FrameFactorCopy = copy_;
  }
  FrameClockGuard(const FrameClockGuard&) = delete;
  FrameClockGuard& operator=(const FrameClockGuard&) = delete;

 private:
  int ms_, total_;
  uint32_t now_;
  float factor_, copy_;
};

class BattleServicesDouble : public BattleServices {
 public:
  BattleServicesDouble() = default;
  ~BattleServicesDouble() override { SetRandomSource({}); }
  BattleServicesDouble(const BattleServicesDouble&) = delete;
  BattleServicesDouble& operator=(const BattleServicesDouble&) = delete;

  // ---- path requests
  void PrependPathRequest(C_BaseChara* o) override {
    Log("prepend");
    pathQueue.push_front(o);
  }
  void AppendPathRequest(C_BaseChara* o) override {
    Log("append");
    pathQueue.push_back(o);
  }
  void CancelPathRequests(C_BaseChara* o) override {
    Log("cancel");
    std::erase(pathQueue, o);
  }

  // ---- unit lists
  const std::vector<C_BaseChara*>* UnitsOfSide(int32_t side) override {
    return side >= 0 && side < 4 ? &sides[side] : nullptr;
  }
  C_BaseChara* GetCharaByHandle(int32_t handle) override {
    for (auto& list : sides)
      for (C_BaseChara* c : list)
        if (c && c->handle == handle) return c;
    return nullptr;
  }
  int32_t PartyMemberNumber(int32_t slot) override { return slot >= 0 && slot < 3 ? partyNumbers[slot] : -1; }

  // ---- spawns
  C_BaseChara* SummonChara(int32_t number, const m3d::Vec3& position, float angle, int32_t level) override {
    Log("summon " + std::to_string(number) + " level " + std::to_string(level));
    summons.push_back({number, position});
    return summonResult;
  }
  void ReviveChara(C_BaseChara* unit, float share) override { Log("revive"); }

  // ---- hits and area effects
  struct Hit {
    C_BaseChara* attacker;
    C_BaseChara* target;
    int32_t power, ailment, ailmentRate;
  };
  void ApplyHit(C_BaseChara* attacker, C_BaseChara* target, int32_t power, int32_t ailment,
                int32_t ailmentRate) override {
    Log("hit");
    hits.push_back({attacker, target, power, ailment, ailmentRate});
  }
  void HitEffect(C_BaseChara* object, int32_t power) override { Log("hit effect " + std::to_string(power)); }
  void ApplyGuardInArea(C_BaseChara*, const m3d::Vec3&, int32_t kind, float, float) override {
    Log("guard area " + std::to_string(kind));
  }
  void ApplyBuffInArea(C_BaseChara*, const m3d::Vec3&, int32_t kind, float, float) override {
    Log("buff area " + std::to_string(kind));
  }
  void RecoverInArea(C_BaseChara*, const m3d::Vec3&, int32_t flags, float, float) override {
    Log("recover area " + std::to_string(flags));
  }

  // ---- effects
  int32_t AddEffectChara(const char* file) override {
    preloadedEffects.push_back(file ? file : "");
    return 0;
  }
  int32_t SetEffectObject(const char* file, const m3d::Vec3& at, float, const m3d::Vec3* scale) override {
    Log(std::string("effect ") + (file ? file : ""));
    lastEffectAt = at;
    lastEffectScaled = scale != nullptr;
    return nextEffectSlot++;
  }
  int32_t SetEffectObjectAtChara(const char* file, C_BaseChara*, const m3d::Vec3*) override {
    Log(std::string("effect at chara ") + (file ? file : ""));
    return nextEffectSlot++;
  }
  bool DeleteEffectObject(int32_t slot) override {
    Log("delete effect " + std::to_string(slot));
    return true;
  }
  bool StartEffectAtChara(int32_t number, C_BaseChara*) override {
    Log("start effect " + std::to_string(number));
    return true;
  }
  bool StartEffectAtPos(int32_t number, const m3d::Vec3&) override {
    Log("start effect at pos " + std::to_string(number));
    return true;
  }
  void BurstEffect(const m3d::Vec3&, float radius) override { Log("burst"); }

  // ---- sounds and voices
  void PlayBattleSE(int32_t kind) override {
    Log("se " + std::to_string(kind));
    sounds.push_back(kind);
  }
  void PlayBattleVoice(int32_t situation, C_BaseChara*) override { Log("voice " + std::to_string(situation)); }
  void PlayUnitVoice(int32_t slot, const char* file) override { voices.push_back(file ? file : ""); }

  // ---- the occupancy grid
  bool IsCellOccupied(int32_t column, int32_t row) override { return occupied.count({column, row}) > 0; }

  // ---- the battle's state and the combat rules' questions
  int32_t GetBattleState() override { return battleState; }
  void ResumeFromSkillPause() override {
    Log("resume");
    if (battleState == 6) battleState = 2;
  }
  int32_t SlipDamageTickMs() override { return slipTickMs; }
  bool IsDowned(const C_BaseChara* unit) override {
    for (const C_BaseChara* d : downed)
      if (d == unit) return true;
    return false;
  }
  void OnDeadlyHold(C_BaseChara*) override { Log("deadly hold"); }
  int32_t VoiceVolume(int32_t slot) override { return voiceVolume; }

  // ---- the random source: each draw comes from the front of rolls (0..32767); when
  // they run out, the engine's generator formula goes on from afterSeed.
  void SetRolls(std::vector<int> values, uint32_t afterSeed = 1) {
    rolls.assign(values.begin(), values.end());
    fallbackState = afterSeed;
    SetRandomSource([this] {
      if (rolls.empty()) {
        fallbackState = fallbackState * 214013u + 2531011u;
        return static_cast<int>((fallbackState >> 16) & 0x7FFF);
      }
      const int r = rolls.front();
      rolls.pop_front();
      return r;
    });
  }
  void Seed(uint32_t seed) {
    SetRandomSource({});
    SeedRandom(seed);
  }

  // ---- the frame clock: one frame of ms milliseconds, as the frame loop sets it.
  static void StepClock(int ms) {
    g_FrameMs = ms;
    g_TotalMs += ms;
    g_NowMs += static_cast<uint32_t>(ms);
    g_FrameFactor = static_cast<float>(ms) / 17.0f;
    g_FrameFactorCopy = g_FrameFactor;
  }
  // The reference frame: 17 ms, frame factor 1.0.
  static void SetFrame17() {
    g_FrameMs = 17;
    g_FrameFactor = 1.0f;
    g_FrameFactorCopy = 1.0f;
  }

  bool Logged(const std::string& entry) const {
    for (const auto& e : log)
      if (e == entry) return true;
    return false;
  }
  void Log(std::string entry) { log.push_back(std::move(entry)); }

  std::vector<std::string> log;
  std::deque<C_BaseChara*> pathQueue;
  std::vector<C_BaseChara*> sides[4];
  int32_t partyNumbers[3] = {-1, -1, -1};
  std::vector<std::pair<int32_t, m3d::Vec3>> summons;
  C_BaseChara* summonResult = nullptr;
  std::vector<Hit> hits;
  std::vector<std::string> preloadedEffects;
  int32_t nextEffectSlot = 0;
  m3d::Vec3 lastEffectAt{};       // where the last SetEffectObject placed its effect
  bool lastEffectScaled = false;  // whether it came with a scale
  std::vector<int32_t> sounds;
  std::vector<std::string> voices;
  std::set<std::pair<int32_t, int32_t>> occupied;
  std::deque<int> rolls;
  int32_t battleState = 2;  // running
  int32_t slipTickMs = 2000;
  std::vector<const C_BaseChara*> downed;
  int32_t voiceVolume = 100;
  uint32_t fallbackState = 1;
};

}  // namespace testsupport
