// The battle's short-lived effects and its sounds: particle emitters from the pool of
// 128, mesh effect objects in their 128 slots, the five battle sound effects on fourteen
// channels in turn, and the party's voices on the voice channels of their slots. Units,
// skills and scripts only name what should be seen or heard; the choice of emitter,
// slot, channel and voice file is made here.
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/sound_player.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/fx_chara.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "core/random_source.h"
#include "world3d/fx_pty.h"
#include "world3d/map_pty.h"

namespace {

constexpr const char* kBattleSeFiles[kBattleSeKinds] = {"se_sword.wav", "se_hit1.wav", "se_skill1.wav",
                                                        "se_skill2.wav", "se_bakuhatu.wav"};
// Sounds and voices play at 60 % of the channel's user volume, so the player's sliders
// still have room above what the battle asks.
constexpr int kBattleSoundVolume = 60;
constexpr int32_t kFemalePlayerVoiceSet = 99;
constexpr int32_t kVoiceSlots = 3;
// The two emitter types of a burst: the flash and the smoke behind it.
constexpr int32_t kBurstFlash = 12, kBurstSmoke = 11;
// Kept from the harness's last look; a game run without a harness must not let the
// record grow for the whole battle.
constexpr size_t kHitLogLimit = 4096;

float Draw01() { return static_cast<float>(NextRandom()) / 32768.0f; }

// 0..99.
int32_t Draw100() { return static_cast<int32_t>(static_cast<double>(NextRandom()) / 32768.0 * 100.0); }

// Stops what the channel plays, loads the file into it and plays it once from its start.
void PlayOnChannel(int channel, const char* file) {
  C_SoundPlayer* p = g_SoundPlayer;
  if (!p) return;
  p->StopSe(channel);
  p->LoadSe(channel, file);
  p->SetSeVolume(channel, kBattleSoundVolume);
  p->RestartSe(channel);
}

}  // namespace

int32_t C_SceneGame_Dummy::VoiceNumberFor(int32_t situation, int32_t draw) {
  const int32_t h = draw >= 50 ? 1 : 0;
  const int32_t quarter = draw / 25;  // 0..3
  switch (situation) {
    case 0: return 1 + h;
    case 1: return 3 + h;
    // An attack cries out only four times in ten.
    case 2: return draw < 40 ? 5 + draw / 10 : -1;
    case 3: return 9 + h;
    case 4: return 11 + h;
    case 5: return 13 + h;
    case 6: return 15 + h;
    case 7: return 17 + h;
    case 8: return 19 + h;
    case 9: return 21 + h;
    case 10: return 23 + quarter;
    case 11: return 27 + h;
    case 12: return 29 + h;
    case 13: return 31 + quarter;
    case 14: return 35;
    case 15: return 36 + h;
    case 16: return 38 + h;
    case 17: return 40 + h;
    default: return -1;
  }
}

int32_t C_SceneGame_Dummy::VoiceSetOf(int32_t kind, int32_t playerIsFemale) {
  int32_t set = kind >= 0 && kind < kAllyCount ? g_VoiceSetTable[kind] : -1;
  // The player character (set 0) and speakers without a set of their own take the
  // female player's set when the player is one; set 0 otherwise stays the player's own.
  if (set <= 0 && playerIsFemale == 1) return kFemalePlayerVoiceSet;
  return set;
}

// ---- the pools

void C_SceneGame_Dummy::CreateEffectObjects() {
  effectObjects.reserve(kEffectObjectCount);
  effectObjectFiles.resize(kEffectObjectCount);
  // Room for any ordinary effect file name, so placing an effect allocates nothing.
  for (std::string& name : effectObjectFiles) name.reserve(64);
  while (effectObjects.size() < static_cast<size_t>(kEffectObjectCount)) effectObjects.push_back(new C_FXChara(this));
}

void C_SceneGame_Dummy::DeleteEffectObjects() {
  for (C_FXChara* f : effectObjects) delete f;
  effectObjects.clear();
}

void C_SceneGame_Dummy::ResetEffectObjects() {
  for (C_FXChara* f : effectObjects)
    if (f->InUse()) f->Reset();
}

void C_SceneGame_Dummy::UpdateEffects(const PadInput& input) {
  if (emitterPool)
    for (int i = 0; i < kEmitterPoolSize; ++i)
      if (emitterPool[i].active) UpdateFxEmitter(&emitterPool[i]);
  for (C_FXChara* f : effectObjects)
    if (f->InUse()) f->Update(input);
}

// ---- particle emitters

C_FxPty* C_SceneGame_Dummy::FreeEmitter() {
  if (!emitterPool || !showEffects) return nullptr;
  for (int i = 0; i < kEmitterPoolSize; ++i)
    if (emitterPool[i].active != 1) return &emitterPool[i];
  return nullptr;
}

bool C_SceneGame_Dummy::StartEmitter(int32_t type, const m3d::Vec3& position, C_BaseChara* attached) {
  // With every emitter busy nothing starts, and the caller is told so rather than
  // believing an effect shows.
  C_FxPty* e = FreeEmitter();
  if (!e) return false;
  StartFxEmitter(e, type);
  e->active = 1;
  e->position = position;
  e->spawnOrientation = m3d::Mat4{};
  e->attachedUnit = attached;
  return true;
}

bool C_SceneGame_Dummy::StartEffectAtChara(int32_t type, C_BaseChara* unit) {
  if (!unit) return false;
  return StartEmitter(type, unit->position, unit);
}

bool C_SceneGame_Dummy::StartEffectAtPos(int32_t type, const m3d::Vec3& position) {
  return StartEmitter(type, position, nullptr);
}

void C_SceneGame_Dummy::BurstEffect(const m3d::Vec3& centre, float size) {
  const int32_t n = static_cast<int32_t>(7.0f * size);
  for (int32_t i = 0; i < n; ++i) {
    const float u = Draw01();
    const float r = size > 1.5f ? 0.5f + u * (size - 0.5f) : 0.5f;
    const float angle = Draw01() * 6.2f;
    const m3d::Vec3 p{centre.x + r * std::cos(angle), centre.y + 0.5f, centre.z + r * std::sin(angle)};
    StartEffectAtPos(kBurstFlash, p);
    StartEffectAtPos(kBurstSmoke, p);
  }
}

// ---- mesh effect objects

int32_t C_SceneGame_Dummy::PlaceEffectObject(const char* file, const m3d::Vec3& position, float yaw,
                                             const m3d::Vec3* scale, C_BaseChara* unit) {
  // Slot 0 is a real slot: a refusal must not look like one, or a script deleting "its"
  // effect later would delete whatever else took slot 0.
  if (!showEffects || !file) return -1;
  for (int32_t slot = 0; slot < static_cast<int32_t>(effectObjects.size()); ++slot) {
    C_FXChara* f = effectObjects[static_cast<size_t>(slot)];
    if (f->InUse()) continue;
    f->Load(file);
    effectObjectFiles[static_cast<size_t>(slot)] = file;
    f->side = 3;
    f->position = f->previousPosition = f->olderPosition = position;
    if (!unit) f->rotation.y = yaw;
    if (scale) f->scale = *scale;
    f->map = map;
    f->scene = this;
    f->MoveAlongFacing();
    f->UpdateWorldMatrix();
    f->handle = slot;
    if (unit) f->SetTarget(unit);
    return slot;
  }
  return -1;
}

int32_t C_SceneGame_Dummy::SetEffectObjectAtChara(const char* file, C_BaseChara* unit, const m3d::Vec3* scale) {
  if (!unit) return -1;
  return PlaceEffectObject(file, unit->position, 0.0f, scale, unit);
}

int32_t C_SceneGame_Dummy::SetEffectObject(const char* file, const m3d::Vec3& position, float yaw,
                                           const m3d::Vec3* scale) {
  return PlaceEffectObject(file, position, yaw, scale, nullptr);
}

bool C_SceneGame_Dummy::DeleteEffectObject(int32_t slot) {
  // Taken as unsigned: a negative slot (a refused placement's -1) is no slot either.
  const uint32_t s = static_cast<uint32_t>(slot);
  if (s >= static_cast<uint32_t>(kEffectObjectCount) || s >= effectObjects.size() || !effectObjects[s]->InUse())
    return false;
  effectObjects[s]->Reset();
  return true;
}

int32_t C_SceneGame_Dummy::AddEffectChara(const char* file) {
  auto* f = new C_FXChara(this);
  effectTemplates.push_back(f);
  return file ? f->Load(file) : -1;
}

// ---- sounds

void C_SceneGame_Dummy::PlayBattleSE(int32_t kind) {
  if (kind < 0 || kind >= kBattleSeKinds) return;
  for (int32_t k : sePlayed)
    if (k == kind) return;  // ten hits in one frame are one sound
  sePlayed.push_back(kind);
  const int ch = seChannel < 0 || seChannel >= kBattleSeChannels ? 0 : seChannel;
  PlayOnChannel(ch, kBattleSeFiles[kind]);
  // Fourteen channels in turn: a sound is cut only by the fourteenth after it.
  seChannel = ch + 1 >= kBattleSeChannels ? 0 : ch + 1;
}

int32_t C_SceneGame_Dummy::VoiceVolume(int32_t slot) {
  if (slot < 0 || slot >= kVoiceSlots || !g_SoundPlayer) return 0;
  return g_SoundPlayer->SeVolume(kBattleVoiceChannel + slot).master;
}

void C_SceneGame_Dummy::PlayVoiceFile(int32_t slot, const char* file) {
  if (slot < 0 || slot >= kVoiceSlots || !file || !FileExists(file)) return;
  // A new voice of the same slot cuts the one before.
  PlayOnChannel(kBattleVoiceChannel + slot, file);
}

void C_SceneGame_Dummy::PlayBattleVoice(int32_t index, int32_t situation, bool byNumber) {
  if (byNumber) {
    // A number no party member has is no speaker (it is not taken as a slot number).
    const int32_t number = index;
    index = -1;
    for (size_t i = 0; i < partyMembers.size(); ++i)
      if (partyMembers[i] && partyMembers[i]->kind == number) {
        index = static_cast<int32_t>(i);
        break;
      }
  }
  if (index < 0 || index >= kVoiceSlots || VoiceVolume(index) < 1) return;
  const C_BaseChara* speaker = PartyUnit(index + 1);
  const int32_t set = VoiceSetOf(speaker ? speaker->kind : -1, playerIsFemale);
  if (set < 0) return;
  const int32_t n = VoiceNumberFor(situation, Draw100());
  if (n < 0) return;
  char file[32];
  std::snprintf(file, sizeof file, "bv%02d_%03d.wav", static_cast<int>(set), static_cast<int>(n));
  PlayVoiceFile(index, file);
}

void C_SceneGame_Dummy::PlayBattleVoice(int32_t situation, C_BaseChara* unit) {
  // A unit speaks on its own voice slot, so the voice is that of the unit that acts even
  // when two members share a character number; units outside the party have none.
  if (const auto* a = dynamic_cast<const C_AnimeChara*>(unit)) PlayBattleVoice(a->voiceSlot, situation, false);
}

void C_SceneGame_Dummy::PlayUnitVoice(int32_t slot, const char* file) { PlayVoiceFile(slot, file); }

void C_SceneGame_Dummy::PlayBattleStartVoice() {
  const int32_t n = static_cast<int32_t>(partyMembers.size());
  // With four members the draw may name slot 3, which has no voice channel: that start
  // is silent, as it always was.
  const int32_t index = n >= 2 ? static_cast<int32_t>(Draw01() * static_cast<float>(n)) : 0;
  PlayBattleVoice(index, 0, false);
}

// ---- the hits the harness reads

void C_SceneGame_Dummy::RecordHit(const C_BaseChara* attacker, const C_BaseChara* target, int32_t damage) {
  if (hitLog.size() >= kHitLogLimit) return;
  hitLog.push_back({g_TotalMs, attacker ? attacker->handle : -1, target ? target->handle : -1, damage});
}
