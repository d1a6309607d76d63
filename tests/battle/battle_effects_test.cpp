// The battle's effect and sound services: which emitter, effect slot, sound channel and
// voice file a request gets, and what is refused (and reported as refused).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../chara3d/unit_fixture.h"
#include "audio/sound_player.h"
#include "battle/battle_script_functions.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/fx_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "platform/sound/sound_device.h"
#include "support/event_main_fixture.h"
#include "support/sound_fixtures.h"
#include "world3d/fx_pty.h"

namespace {

using soundtest::Shell;

// Every sound file of these tests is mono 16-bit at 8 kHz and id x 100 samples long, so
// the bytes a channel holds tell which file it was given.
bool MakeTaggedWave(const std::string& name, int id) {
  return Shell("sox -r 8000 -c 1 -n -b 16 '" + name + "' synth " + std::to_string(id * 100) +
               "s sine 440 vol 0.3");
}

constexpr const char* kSeFiles[] = {"se_sword.wav", "se_hit1.wav", "se_skill1.wav", "se_skill2.wav",
                                    "se_bakuhatu.wav"};

bool Same(const m3d::Vec3& a, const m3d::Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The id a voice file "bvSS_NNN.wav" was made with (sets 0..3 and 99).
int VoiceId(int set, int number) { return (set == 99 ? 4 : set) * 42 + number; }

class BattleEffectsTest : public unittest::UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    g_SoundPlayerInstances = 0;
    auto dev = snd::Device::OpenLoopback(8000);
    ASSERT_TRUE(dev);
    g_DirectSound = dev.release();
    g_SoundPlayer = new C_SoundPlayer;
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(MakeTaggedWave(kSeFiles[k], k + 1));
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->CreatePools();
    battle->emitterPool = new C_FxPty[kEmitterPoolSize];
    battle->CreateEffectObjects();
  }
  void TearDown() override {
    battle.reset();
    SetRandomSource({});
    delete g_SoundPlayer;  // releases the device too
    g_SoundPlayer = nullptr;
    UnitModelTest::TearDown();
  }
  // The id of the file the channel holds while it plays; 0 when it holds none or is quiet.
  int Playing(int channel) const {
    snd::Buffer* b = g_SoundPlayer->SeBuffer(channel);
    if (!b || !b->IsPlaying()) return 0;
    return static_cast<int>(b->Bytes() / 2 / 100);
  }
  void NextFrame() { battle->sePlayed.clear(); }
  // Party slots 1.. hold members of these character kinds, in spawn order.
  void Party(const std::vector<int32_t>& kinds) {
    battle->partyMembers.clear();
    for (size_t i = 0; i < kinds.size(); ++i) {
      C_ZikiPty& u = battle->partyPool[i + 1];
      u.kind = kinds[i];
      u.inUse = 1;
      battle->partyMembers.push_back(&u);
    }
  }
  // The draws the next random calls return, then the generator again.
  static void Draws(std::vector<int> values) {
    auto queue = std::make_shared<std::vector<int>>(std::move(values));
    auto at = std::make_shared<size_t>(0);
    SetRandomSource([queue, at] { return *at < queue->size() ? (*queue)[(*at)++] : 0; });
  }
  // A draw d with trunc(d / 32768 x 100) == r.
  static int DrawFor(int r) { return (r * 32768 + 99) / 100; }
  int ActiveEmitters() const {
    int n = 0;
    for (int i = 0; i < kEmitterPoolSize; ++i) n += battle->emitterPool[i].active == 1;
    return n;
  }

  std::unique_ptr<C_SceneGame_Dummy> battle;
};

TEST_F(BattleEffectsTest, AKindOfSoundPlaysOncePerFrameHoweverManyAsk) {
  for (int i = 0; i < 10; ++i) battle->PlayBattleSE(1);  // ten hits in one frame
  EXPECT_EQ(Playing(0), 2) << "se_hit1.wav on channel 0";
  EXPECT_EQ(Playing(1), 0);
  EXPECT_EQ(battle->seChannel, 1);
  NextFrame();
  battle->PlayBattleSE(1);
  EXPECT_EQ(Playing(1), 2) << "the next frame's hit takes the next channel";
  EXPECT_EQ(Playing(0), 2) << "and does not cut the one before";
  EXPECT_EQ(battle->seChannel, 2);
  // Kinds outside the five are no sound, and take no channel.
  battle->PlayBattleSE(5);
  battle->PlayBattleSE(-1);
  EXPECT_EQ(battle->seChannel, 2);
}

TEST_F(BattleEffectsTest, FourteenChannelsInTurn) {
  for (int k = 0; k < 5; ++k) battle->PlayBattleSE(k);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(Playing(k), k + 1) << "kind " << k << " on channel " << k;
  EXPECT_EQ(battle->seChannel, 5);
  for (int frame = 0; frame < 9; ++frame) {
    NextFrame();
    battle->PlayBattleSE(4);
  }
  EXPECT_EQ(battle->seChannel, 0) << "after channel 13 the next is 0";
  EXPECT_EQ(Playing(13), 5);
  EXPECT_EQ(Playing(14), 0) << "channel 14 is the first voice channel";
  NextFrame();
  battle->PlayBattleSE(3);
  EXPECT_EQ(Playing(0), 4) << "the fifteenth sound cuts the first";
}

TEST_F(BattleEffectsTest, BurstPutsFlashAndSmokePairsRoundTheCentre) {
  const m3d::Vec3 centre{2, 1, -3};
  const struct {
    float size;
    int pairs;
    float minR, maxR;
  } cases[] = {
      {1.5f, 10, 0.5f, 0.5f},  // trunc(10.5); up to 1.5 every point is at 0.5
      {2.0f, 14, 0.5f, 2.0f},
      {0.1f, 0, 0, 0},
      {-1.0f, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    for (int i = 0; i < kEmitterPoolSize; ++i) battle->emitterPool[i].active = 0;
    SeedRandom(1234);
    battle->BurstEffect(centre, c.size);
    ASSERT_EQ(ActiveEmitters(), 2 * c.pairs);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 2 * c.pairs; ++i) {
      const C_FxPty& e = battle->emitterPool[i];
      EXPECT_EQ(e.effectType, i % 2 == 0 ? 12 : 11) << "the flash first, then the smoke";
      EXPECT_EQ(e.attachedUnit, nullptr);
      EXPECT_FLOAT_EQ(e.position.y, centre.y + 0.5f);
      const float r = std::hypot(e.position.x - centre.x, e.position.z - centre.z);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
      if (i % 2 == 1) EXPECT_TRUE(Same(e.position, battle->emitterPool[i - 1].position)) << "a pair shares its point";
    }
    if (c.pairs == 0) continue;
    EXPECT_GE(lo, c.minR - 1e-5f);
    EXPECT_LE(hi, c.maxR + 1e-5f);
    if (c.minR == c.maxR) EXPECT_NEAR(hi, c.maxR, 1e-5f);
    else EXPECT_GT(hi - lo, 0.3f) << "the radii spread between 0.5 and the size";
  }
}

TEST_F(BattleEffectsTest, EmittersAreRefusedWhenNoneCanStart) {
  C_ZikiPty& unit = battle->partyPool[1];
  unit.position = {4, 0, 5};
  EXPECT_TRUE(battle->StartEffectAtChara(8, &unit));
  EXPECT_EQ(battle->emitterPool[0].attachedUnit, &unit) << "it follows the unit";
  EXPECT_TRUE(Same(battle->emitterPool[0].position, unit.position));
  EXPECT_TRUE(battle->StartEffectAtPos(3, {1, 2, 3}));
  EXPECT_EQ(battle->emitterPool[1].attachedUnit, nullptr);
  EXPECT_FALSE(battle->StartEffectAtChara(8, nullptr));

  // Every emitter busy: nothing starts, and the start says so.
  for (int i = 0; i < kEmitterPoolSize; ++i) battle->emitterPool[i].active = 1;
  EXPECT_FALSE(battle->StartEffectAtPos(3, {}));
  EXPECT_FALSE(battle->StartEffectAtChara(3, &unit));
  battle->emitterPool[77].active = 0;
  EXPECT_TRUE(battle->StartEffectAtPos(3, {}));
  EXPECT_EQ(battle->emitterPool[77].active, 1) << "the first free one";

  battle->emitterPool[77].active = 0;
  battle->showEffects = 0;
  EXPECT_FALSE(battle->StartEffectAtPos(3, {}));
  EXPECT_EQ(battle->emitterPool[77].active, 0);
}

TEST_F(BattleEffectsTest, EffectObjectSlotsAndRefusals) {
  C_ZikiPty& unit = battle->partyPool[1];
  unit.position = {4, 0, 5};
  const m3d::Vec3 scale{2, 3, 4};
  EXPECT_EQ(battle->SetEffectObjectAtChara("EffectInit_0001.lua", &unit, &scale), 0);
  C_FXChara* f = battle->effectObjects[0];
  EXPECT_TRUE(f->InUse());
  EXPECT_EQ(f->FollowTarget(), &unit);
  EXPECT_TRUE(Same(f->position, unit.position));
  EXPECT_TRUE(Same(f->scale, scale));
  EXPECT_EQ(f->side, 3);
  EXPECT_EQ(f->handle, 0);
  EXPECT_EQ(battle->effectObjectFiles[0], "EffectInit_0001.lua");
  EXPECT_EQ(battle->SetEffectObject("EffectInit_0002.lua", {1, 0, 1}, 1.25f, nullptr), 1);
  EXPECT_EQ(battle->effectObjects[1]->FollowTarget(), nullptr);
  EXPECT_FLOAT_EQ(battle->effectObjects[1]->rotation.y, 1.25f);

  // Deleting: only a slot in use, and only once; a refused placement's -1 deletes nothing.
  const struct {
    int32_t slot;
    bool deleted;
  } deletes[] = {{128, false}, {-1, false}, {5, false}, {0, true}, {0, false}};
  for (const auto& d : deletes) EXPECT_EQ(battle->DeleteEffectObject(d.slot), d.deleted) << d.slot;
  EXPECT_FALSE(battle->effectObjects[0]->InUse());
  EXPECT_TRUE(battle->effectObjects[1]->InUse());
  EXPECT_EQ(battle->SetEffectObject("EffectInit_0003.lua", {}, 0, nullptr), 0) << "the first free slot";

  // Effects off: nothing is placed, and the answer is no slot, not slot 0.
  battle->showEffects = 0;
  EXPECT_EQ(battle->SetEffectObject("EffectInit_0003.lua", {}, 0, nullptr), -1);
  EXPECT_EQ(battle->SetEffectObjectAtChara("EffectInit_0003.lua", &unit, nullptr), -1);
  EXPECT_EQ(battle->DeleteEffectObject(-1), false);
  EXPECT_TRUE(battle->effectObjects[0]->InUse()) << "slot 0's effect is left alone";
  battle->showEffects = 1;

  for (int i = 0; i < kEffectObjectCount; ++i)
    if (!battle->effectObjects[static_cast<size_t>(i)]->InUse()) battle->SetEffectObject("x.lua", {}, 0, nullptr);
  EXPECT_EQ(battle->SetEffectObject("EffectInit_0003.lua", {}, 0, nullptr), -1) << "every slot busy";

  battle->ResetEffectObjects();  // a map change
  for (const C_FXChara* o : battle->effectObjects) EXPECT_FALSE(o->InUse());
}

TEST_F(BattleEffectsTest, TheVoiceSetFollowsTheSpeakersKindAndThePlayersSex) {
  for (int set : {0, 1, 99})
    for (int n : {1, 2}) {
      char name[32];
      std::snprintf(name, sizeof name, "bv%02d_%03d.wav", set, n);
      ASSERT_TRUE(MakeTaggedWave(name, VoiceId(set, n)));
    }
  const struct {
    int32_t kind, female;
    int expected;  // the id heard on channel 14, 0 silence
  } cases[] = {
      {0, 0, VoiceId(0, 1)},   // the player's own set 0
      {0, 1, VoiceId(99, 1)},  // a female player speaks set 99
      {1, 0, VoiceId(1, 1)},   {1, 1, VoiceId(1, 1)},
      {11, 0, 0},  // a kind outside 0..10 has no set of its own
      {11, 1, VoiceId(99, 1)},
      {-1, 0, 0},  {-1, 1, VoiceId(99, 1)},
      {2, 0, 0},   // set 2 has no files: silence, nothing reported
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " female " << c.female);
    g_SoundPlayer->StopAllSe();
    Party({c.kind});
    battle->playerIsFemale = c.female;
    Draws({DrawFor(10)});
    battle->PlayBattleVoice(0, 0, false);
    EXPECT_EQ(Playing(14), c.expected);
  }
}

TEST_F(BattleEffectsTest, VoiceNumbersBySituationAndDraw) {
  Party({1});
  const struct {
    int32_t situation, r;
    int number;  // 0: silence
  } cases[] = {
      {0, 49, 1}, {0, 50, 2}, {1, 99, 4},
      // An attack cries out only for draws below 40.
      {2, 0, 5}, {2, 19, 6}, {2, 39, 8}, {2, 40, 0}, {2, 99, 0},
      {10, 24, 23}, {10, 75, 26}, {13, 50, 33}, {14, 99, 35}, {17, 50, 41},
      {18, 0, 0}, {-1, 0, 0},
  };
  for (const auto& c : cases) {
    const int id = c.number ? VoiceId(1, c.number) : 0;
    if (c.number) {
      char name[32];
      std::snprintf(name, sizeof name, "bv01_%03d.wav", c.number);
      ASSERT_TRUE(MakeTaggedWave(name, id));
    }
    g_SoundPlayer->StopAllSe();
    Draws({DrawFor(c.r)});
    battle->PlayBattleVoice(0, c.situation, false);
    EXPECT_EQ(Playing(14), id) << "situation " << c.situation << " r " << c.r;
  }
}

TEST_F(BattleEffectsTest, AVoiceNeedsASpeakerAndAnOpenChannel) {
  ASSERT_TRUE(MakeTaggedWave("bv01_001.wav", VoiceId(1, 1)));
  ASSERT_TRUE(MakeTaggedWave("bv03_001.wav", VoiceId(3, 1)));
  Party({0, 3, 1});
  const struct {
    const char* name;
    int32_t index;
    bool byNumber;
    int master;  // of the channel it would use
    int channel, expected;
  } cases[] = {
      {"slot 2", 2, false, 100, 16, VoiceId(1, 1)},
      {"by number: kind 3 is the second member", 3, true, 100, 15, VoiceId(3, 1)},
      // A number no member has is nobody: not taken as slot 1.
      {"by a number nobody has", 1, true, 100, 15, 0},
      {"slot 3 has no channel", 3, false, 100, 17, 0},
      {"muted channel", 2, false, 0, 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_SoundPlayer->StopAllSe();
    g_SoundPlayer->SeVolume(c.channel).master = c.master;
    Draws({DrawFor(0)});
    battle->PlayBattleVoice(c.index, 0, c.byNumber);
    EXPECT_EQ(Playing(c.channel), c.expected);
    g_SoundPlayer->SeVolume(c.channel).master = 100;
  }
  // A unit speaks on its own voice slot; a unit outside the party has none.
  g_SoundPlayer->StopAllSe();
  Draws({DrawFor(0)});
  battle->PlayBattleVoice(0, &battle->partyPool[3]);
  EXPECT_EQ(Playing(16), VoiceId(1, 1));
  C_ZikiPty stranger;
  stranger.kind = 1000;
  g_SoundPlayer->StopAllSe();
  battle->PlayBattleVoice(0, &stranger);
  for (int ch = 14; ch < 20; ++ch) EXPECT_EQ(Playing(ch), 0);
}

TEST_F(BattleEffectsTest, TheStartVoiceOfAFullPartyIsSometimesSilent) {
  for (int set = 0; set < 4; ++set) ASSERT_TRUE(MakeTaggedWave("bv0" + std::to_string(set) + "_001.wav", VoiceId(set, 1)));
  Party({0, 1, 2, 3});
  const struct {
    int slotDraw;  // trunc(d / 32768 x 4)
    int channel, expected;
  } cases[] = {{0, 14, VoiceId(0, 1)}, {1, 15, VoiceId(1, 1)}, {2, 16, VoiceId(2, 1)}, {3, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slotDraw);
    g_SoundPlayer->StopAllSe();
    Draws({c.slotDraw * 8192, DrawFor(0)});
    battle->PlayBattleStartVoice();
    for (int ch = 14; ch < 18; ++ch) EXPECT_EQ(Playing(ch), ch == c.channel ? c.expected : 0) << "channel " << ch;
  }
  // One member always speaks: no slot is drawn, so the first draw picks the voice.
  Party({1});
  g_SoundPlayer->StopAllSe();
  Draws({DrawFor(0), 32767});
  battle->PlayBattleStartVoice();
  EXPECT_EQ(Playing(14), VoiceId(1, 1));
}

TEST_F(BattleEffectsTest, TheHitsAreRecordedForTheHarness) {
  C_ZikiPty& a = battle->partyPool[1];
  C_ZikiPty& b = battle->partyPool[2];
  a.inUse = b.inUse = 1;
  b.life = b.maxLife = 50;
  const int savedMs = g_TotalMs;
  g_TotalMs = 1700;
  battle->ApplyHit(&a, &b, 30, -1, 0);
  g_TotalMs = savedMs;
  ASSERT_EQ(battle->hitLog.size(), 1u);
  const C_SceneGame_Dummy::HitRecord& h = battle->hitLog[0];
  EXPECT_EQ(h.totalMs, 1700);
  EXPECT_EQ(h.attacker, a.handle);
  EXPECT_EQ(h.target, b.handle);
  EXPECT_EQ(h.damage, 50 - b.life);
  EXPECT_GT(h.damage, 0);
}

// The script's view: a refused placement is -1, so a later delete of it removes nothing.
class BattleEffectsScript : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const luaL_Reg* r = kBattleSceneFunctions; r->name; ++r) lua_register(L, r->name, r->func);
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->CreateEffectObjects();
    engine->SetScene(battle.get());
  }
  void TearDown() override {
    engine->SetScene(nullptr);
    battle.reset();
    EngineTest::TearDown();
  }
  double Call(const std::string& code) {
    EXPECT_EQ(luaL_dostring(L, ("return " + code).c_str()), 0) << code;
    const double v = lua_tonumber(L, -1);
    lua_settop(L, 0);
    return v;
  }
  std::unique_ptr<C_SceneGame_Dummy> battle;
};

TEST_F(BattleEffectsScript, ARefusedEffectIsMinusOne) {
  EXPECT_EQ(Call("ScSetEffectObject(0, 1, 0, 1, 0, 'EffectInit_0001.lua')"), 0);
  battle->showEffects = 0;
  EXPECT_EQ(Call("ScSetEffectObject(0, 1, 0, 1, 0, 'EffectInit_0001.lua')"), -1);
  EXPECT_EQ(Call("ScDeleteEffectObject(-1)"), 0);
  EXPECT_TRUE(battle->effectObjects[0]->InUse());
  EXPECT_EQ(Call("ScDeleteEffectObject(0)"), 0);
  EXPECT_FALSE(battle->effectObjects[0]->InUse());
}

}  // namespace
