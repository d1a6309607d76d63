// The music and effect script functions, called from Lua text in a script state that has
// them registered, on a loopback sound device whose rendered output is measured.
#include "script/sound_functions.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/globals.h"
#include "support/sound_fixtures.h"
#include "audio/sound_player.h"
#include "platform/debug_out.h"
#include "platform/sound/sound_device.h"
#include "core/lua_state.h"
#include "support/debug_capture.h"

namespace {

using soundtest::Shell;

// The test sounds are made at this rate too, so a time in seconds means the same frame number in a
// file and in the rendered output.
constexpr int kRate = 44100;

// Gives each test a new player on a loopback device, a Lua state with the sound functions, and a
// clock, g_NowMs, that is moved on by hand in Frame. Fades and sound therefore follow the frames a
// test runs and not the real time it takes.
class SoundFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debugCapture_.emplace(debug_);
    // These globals outlast a test, so what the last one left is cleared before the new player is
    // made.
    g_SoundPlayerInstances = 0;
    g_CurrentBgmSlot = 0;
    g_CurrentBgmName.clear();
    g_CurrentBgmVolume = 100;
    g_BgmPlaying = false;
    g_NowMs = 10000;
    auto dev = snd::Device::OpenLoopback(kRate);
    ASSERT_TRUE(dev);
    // The smart pointer gives up the device here; from now on it lives until the player is deleted
    // in TearDown.
    g_DirectSound = dev.release();
    g_SoundPlayer = new C_SoundPlayer;
    p_ = g_SoundPlayer;
    L_ = NewScriptLuaState();
    ASSERT_TRUE(L_);
    RegisterSoundScriptFunctions(L_);
  }
  void TearDown() override {
    lua_close(L_);
    delete g_SoundPlayer;  // releases the device too
    g_SoundPlayer = nullptr;
    // Ended after the player is deleted, so that whatever is reported during that deletion still
    // falls within the capture.
    debugCapture_.reset();
  }
  // Runs the Lua text; the error message, or "" when it ran. The chunk's first result,
  // when it gives one, goes to result_.
  std::string Lua(const std::string& text) {
    // A chunk that fails leaves LUA_TNONE here. number_ is not cleared: it keeps the last number
    // returned, so a check of it means something only after a chunk that returns one.
    result_ = LUA_TNONE;
    int top = lua_gettop(L_);
    // A text that does not compile is not run. Either failure leaves its message on top of the
    // stack, and a chunk without a return value gives nil, since exactly one result is asked for.
    if (LoadLuaText(L_, text.data(), text.size(), "=test") != 0 || lua_pcall(L_, 0, 1, 0) != 0) {
      // An error value need not be text: for a table lua_tostring gives null, from which no
      // std::string may be made.
      std::string e = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "(error)";
      lua_settop(L_, top);
      // "" stands for success, so an error with an empty message needs a text of its own.
      return e.empty() ? "(empty error)" : e;
    }
    result_ = lua_type(L_, -1);
    if (result_ == LUA_TNUMBER) number_ = lua_tonumber(L_, -1);
    lua_settop(L_, top);
    return "";
  }
  // Moves time on by one step: first the clock, then the fades that read it, then as much sound as
  // the step lasts. A volume set by the fades is thus heard from the start of the same step.
  void Frame(int ms, std::vector<int16_t>* out = nullptr) {
    g_NowMs += uint32_t(ms);
    p_->UpdateFades();
    // The frame count is the difference of two running totals, so rounding does not add up. A step
    // of 16 ms is 705.6 frames: the first gives 705, the second 1411 - 705 = 706, and 75 steps
    // give exactly 52920.
    uint64_t before = renderedMs_ * kRate / 1000;
    renderedMs_ += uint64_t(ms);
    // Two samples for each frame, left and right interleaved; Render is given the count in frames.
    std::vector<int16_t> o(size_t(renderedMs_ * kRate / 1000 - before) * 2);
    g_DirectSound->Render(o.data(), int(o.size() / 2));
    if (out) out->insert(out->end(), o.begin(), o.end());
  }
  void Frames(int count, std::vector<int16_t>* out = nullptr) {
    for (int i = 0; i < count; ++i) Frame(16, out);
  }
  // Measures about 25 ms (1102 frames) centred on t: for t = 0.1 the window starts at 0.0875 s,
  // which is frame 3858. t must be at least 0.0125, or the start would be negative before its
  // conversion to size_t.
  static double Level(const std::vector<int16_t>& out, double t, double freq, int channel = 0) {
    return soundtest::ToneLevel(out, channel, size_t((t - 0.0125) * kRate), 1102, freq, kRate);
  }

  soundtest::ScratchFolder dir_;
  std::vector<std::string> debug_;
  std::optional<testsupport::DebugCapture> debugCapture_;
  C_SoundPlayer* p_ = nullptr;
  lua_State* L_ = nullptr;
  uint64_t renderedMs_ = 0;
  int result_ = LUA_TNONE;
  double number_ = -1;
};

// The tones have amplitude 0.5 and gain is linear in the percentage.
TEST_F(SoundFunctionsTest, PlayBgmFadesInOverItsTimeOrStartsAtFull) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", kRate, 2, "3 sine 660"));
  std::vector<int16_t> out;
  ASSERT_EQ(Lua("return ScPlayBGM('a.ogg', 1000, 0)"), "");
  EXPECT_EQ(result_, LUA_TNUMBER);
  EXPECT_EQ(number_, 0);
  EXPECT_EQ(g_CurrentBgmName, "a.ogg");
  EXPECT_EQ(p_->BgmVolume(0).value, 0) << "starts at 0 %";
  // Buffer volumes are in hundredths of a decibel: -10000 is silence and 0 is full volume.
  EXPECT_EQ(p_->BgmBuffer(0)->Volume(), -10000);
  Frames(75, &out);  // 1200 ms; the fade is stamped at the first frame (16 ms)
  EXPECT_EQ(p_->BgmVolume(0).value, 100);
  for (double t : {0.1, 0.3, 0.5, 0.7, 0.9, 1.1}) {
    // At t = 0.5 the fade has run 0.484 of its second, so a level of 0.242 is expected; at 1.1 the
    // clamp holds it at 0.5.
    double want = 0.5 * std::clamp((t - 0.016) / 1.0, 0.0, 1.0);
    EXPECT_NEAR(Level(out, t, 440), want, 0.03) << t;
  }

  // Time 0: a new piece starts at 100 % at once.
  out.clear();
  ASSERT_EQ(Lua("ScPlayBGM('b.ogg', 0, 0)"), "");
  EXPECT_EQ(p_->BgmVolume(0).value, 100);
  EXPECT_EQ(p_->BgmBuffer(0)->Volume(), 0);
  Frames(10, &out);
  // The output was emptied before this piece began, so 0.05 s counts from its own start.
  EXPECT_NEAR(Level(out, 0.05, 660), 0.5, 0.03);
  EXPECT_LT(Level(out, 0.05, 440), 0.05) << "the old piece is gone (what remains is the new tone's leakage)";
}

TEST_F(SoundFunctionsTest, TheCurrentPieceAgainDoesNothingEvenWhileItFadesOut) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440"));
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0) ScStopBGM(500)"), "");
  Frames(10);  // 160 ms into the fade
  int before = p_->BgmVolume(0).value;
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0)"), "");
  EXPECT_EQ(p_->BgmVolume(0).value, before) << "no volume is applied";
  EXPECT_TRUE(p_->BgmVolume(0).active) << "the fade goes on";
  int ms = 160;
  // The limit of 2000 ms ends the loop even if the fade never stops the piece.
  while (p_->BgmBuffer(0)->IsPlaying() && ms < 2000) {
    EXPECT_EQ(g_CurrentBgmName, "a.ogg") << "ScStopBGM(500) keeps the name until the fade has ended";
    Frame(16);
    ms += 16;
  }
  // The fade is stamped at the first frame, 16 ms, and lasts 500 ms, so it is over at 516 ms.
  // Frames fall on multiples of 16, the first one past that being 528, which the tolerance of 17
  // allows.
  EXPECT_NEAR(ms, 516, 17);
  EXPECT_EQ(g_CurrentBgmName, "");
  EXPECT_FALSE(g_BgmPlaying);

  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0) ScStopBGM(0)"), "");
  EXPECT_EQ(g_CurrentBgmName, "") << "ScStopBGM(0) empties the name at once";
  EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying());
  EXPECT_FALSE(p_->IsStreamRunning(0));
}

// A new piece does not inherit the fade of the piece it replaces.
TEST_F(SoundFunctionsTest, ANewPieceIsNotCarriedOffByTheOldPiecesFade) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", kRate, 2, "3 sine 660"));
  ASSERT_TRUE(soundtest::MakeOgg("c.ogg", kRate, 2, "3 sine 880"));
  struct Case {
    const char* script;  // run after a.ogg has played 100 ms
    int slot;            // the new piece's slot
    const char* name;
  };
  const Case cases[] = {
      {"ScStopBGM(1000) ScPlayBGM('b.ogg', 0, 0)", 0, "b.ogg"},
      // A second cross-fade without a time lands on the slot still fading out.
      {"ScCrossFadeBGM('b.ogg', 1000, 100) ScCrossFadeBGM('c.ogg', 0, 100)", 0, "c.ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The cases share one player, so the music of the case before is stopped first. Both rows
    // count on starting in slot 0; the second goes to slot 1 and back.
    ASSERT_EQ(Lua("ScStopBGM(0) ScStopAllSE()"), "");
    ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0)"), "");
    Frames(6);
    ASSERT_EQ(Lua(c.script), "");
    // Longer than the 1000 ms fades in the scripts, so a fade wrongly passed on to the new piece
    // would have stopped it by now.
    Frames(100);  // 1600 ms
    EXPECT_EQ(g_CurrentBgmSlot, c.slot);
    EXPECT_EQ(g_CurrentBgmName, c.name);
    EXPECT_TRUE(g_BgmPlaying);
    ASSERT_TRUE(p_->BgmBuffer(c.slot));
    EXPECT_TRUE(p_->BgmBuffer(c.slot)->IsPlaying());
    EXPECT_FALSE(p_->BgmVolume(c.slot).active);
  }
}

TEST_F(SoundFunctionsTest, CrossFadeOnTheOtherSlot) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "4 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", kRate, 2, "4 sine 660"));
  std::vector<int16_t> out;
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0)"), "");
  Frames(25, &out);  // 400 ms
  ASSERT_EQ(Lua("return ScCrossFadeBGM('b.ogg', 2000, 80)"), "");
  EXPECT_EQ(number_, 0);
  EXPECT_EQ(g_CurrentBgmSlot, 1) << "the slot changes at once";
  Frames(150, &out);  // 2400 ms
  // 400 ms have been played before the call, and the fade is stamped at the next frame, 16 ms
  // later.
  const double fadeStart = 0.416;
  // The last time measured is 2.7 s, since 2.8 s have been rendered in all.
  for (double t = 0.2; t < 2.75; t += 0.25) {
    double f = std::clamp((t - fadeStart) / 2.0, 0.0, 1.0);
    // Old and new run on the same fraction. At t = 1.2 it is 0.392: the old piece is at 0.5 *
    // 0.608 = 0.304 and the new one at 0.4 * 0.392 = 0.157, where 0.4 is 80 % of the tone's 0.5.
    EXPECT_NEAR(Level(out, t, 440), t < 0.4 ? 0.5 : 0.5 * (1 - f), 0.03) << "old at " << t;
    EXPECT_NEAR(Level(out, t, 660), t < 0.4 ? 0.0 : 0.4 * f, 0.03) << "new at " << t;
  }
  EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying()) << "the old piece stops at 0";
  EXPECT_EQ(g_CurrentBgmName, "b.ogg");

  // Time 0: the old piece stops at once and the new one gets no volume of its own.
  ASSERT_EQ(Lua("ScVolumeBGM(30)"), "");
  // Read just before the call, so the check below does not depend on which value the finished fade
  // left in slot 0.
  int slot0Value = p_->BgmVolume(0).value;
  ASSERT_EQ(Lua("ScCrossFadeBGM('a.ogg', 0, 80)"), "");
  EXPECT_EQ(g_CurrentBgmSlot, 0);
  EXPECT_FALSE(p_->BgmBuffer(1)->IsPlaying());
  EXPECT_TRUE(p_->BgmBuffer(0)->IsPlaying());
  EXPECT_EQ(p_->BgmVolume(0).value, slot0Value) << "the volume argument has no effect";

  // A piece that cannot be opened does not count as playing.
  ASSERT_EQ(Lua("ScCrossFadeBGM('missing.ogg', 500, 80)"), "");
  // The slot moves on even when the file cannot be opened; the playing flag and the empty name
  // tell that there is no music.
  EXPECT_EQ(g_CurrentBgmSlot, 1);
  EXPECT_FALSE(g_BgmPlaying);
  EXPECT_EQ(g_CurrentBgmName, "");
}

TEST_F(SoundFunctionsTest, VolumesOfTheCurrentMusicAndOfEffectChannels) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440"));
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se.wav synth 1 sine 1000 vol 0.5"));
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0) ScVolumeBGM(50)"), "");
  // Half the gain is 2000 * log10(0.5), about -602 hundredths of a decibel; the 10 % used for the
  // effect further down gives -2000 in the same way.
  EXPECT_EQ(p_->BgmBuffer(0)->Volume(), -602);
  EXPECT_EQ(g_CurrentBgmVolume, 50);
  ASSERT_EQ(Lua("ScVolumeBGM(-1)"), "");
  EXPECT_EQ(p_->BgmVolume(0).value, 50) << "a negative volume keeps the stored value";
  ASSERT_EQ(Lua("ScVolumeBGM(1e300)"), "");
  EXPECT_EQ(p_->BgmBuffer(0)->Volume(), 0) << "a huge volume is full volume, not an overflow";

  std::vector<int16_t> out;
  ASSERT_EQ(Lua("return ScPlaySE(4, 'se.wav', 0)"), "");
  EXPECT_EQ(number_, 0);
  // The music is silenced so that the effect is measured alone: a tone of 0.5 at 10 % gives the
  // 0.05 expected below.
  ASSERT_EQ(Lua("ScVolumeSE(4, 10) ScVolumeBGM(0)"), "");
  EXPECT_EQ(p_->SeBuffer(4)->Volume(), -2000);
  Frames(10, &out);
  EXPECT_NEAR(Level(out, 0.1, 1000), 0.05, 0.01);
  ASSERT_EQ(Lua("ScStopSE(4)"), "");
  EXPECT_FALSE(p_->SeBuffer(4)->IsPlaying());
  // Slot 29 is the last one, so stopping both shows that ScStopAllSE gets to the end of the slots.
  ASSERT_EQ(Lua("ScPlaySE(4, 'se.wav', 1) ScPlaySE(29, 'se.wav', 0)"), "");
  EXPECT_TRUE(p_->SeBuffer(4)->IsPlaying());
  EXPECT_TRUE(p_->SeBuffer(29)->IsPlaying());
  ASSERT_EQ(Lua("ScStopAllSE()"), "");
  EXPECT_FALSE(p_->SeBuffer(4)->IsPlaying());
  EXPECT_FALSE(p_->SeBuffer(29)->IsPlaying());
}

// Channels outside the 30 effect slots do nothing and return 0; no slot is touched.
TEST_F(SoundFunctionsTest, ChannelsOutsideTheEffectSlotsDoNothing) {
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se.wav synth 1 sine 1000 vol 0.5"));
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 other.wav synth 0.5 sine 500 vol 0.5"));
  // Every slot is filled, so a call that lands on a wrong one shows. No frame is rendered in this
  // test, so the one-second sounds cannot run out between the calls.
  for (int s = 0; s < kSeSlotCount; ++s) {
    p_->LoadSe(s, "se.wav");
    p_->RestartSe(s);
  }
  // Some of these numbers would fall on real slots if cut to 32 bits: 4294967299 is 2^32 + 3 and
  // would become 3, while 4294967296 and its negative would become 0. 0/0 is not a number at all.
  const char* calls[] = {
      "ScPlaySE(-1, 'other.wav', 0)", "ScPlaySE(30, 'other.wav', 0)", "ScPlaySE(4294967299, 'other.wav', 0)",
      "ScPlaySE(-4294967296, 'other.wav', 0)", "ScPlaySE(0/0, 'other.wav', 0)", "ScStopSE(30)", "ScStopSE(-1)",
      "ScStopSE(1e300)", "ScVolumeSE(30, 10)", "ScVolumeSE(-30, 10)", "ScVolumeSE(4294967296, 10)",
  };
  for (const char* call : calls) {
    ASSERT_EQ(Lua(std::string("return ") + call), "") << call;
    EXPECT_EQ(number_, 0) << call;
    for (int s = 0; s < kSeSlotCount; ++s) {
      ASSERT_TRUE(p_->SeBuffer(s));
      EXPECT_TRUE(p_->SeBuffer(s)->IsPlaying()) << call << " slot " << s;
      EXPECT_EQ(p_->SeBuffer(s)->Volume(), 0) << call << " slot " << s;
      // other.wav lasts half as long as se.wav, so a slot that had taken it would differ in size
      // from the others.
      EXPECT_EQ(p_->SeBuffer(s)->Bytes(), p_->SeBuffer(0)->Bytes()) << call << " slot " << s << " kept its sound";
    }
  }
}

// Missing or mistyped arguments raise the Lua argument error in the calling script, and
// nothing is played; surplus leading arguments are ignored.
TEST_F(SoundFunctionsTest, ArgumentsAreCheckedFromTheLast) {
  // Both files exist, so a call that got past its argument checks would really play something.
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "2 sine 440"));
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se.wav synth 1 sine 1000 vol 0.5"));
  struct Case {
    const char* call;
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {"ScPlayBGM('a.ogg', 1000)", "bad argument #1"},
      {"ScPlayBGM()", "bad argument #1"},
      {"ScPlayBGM('a.ogg', 0, 'loop')", "number expected, got string"},
      {"ScPlayBGM('a.ogg', 0, nil)", "number expected, got nil"},
      {"ScPlayBGM('a.ogg', 'soon', 0)", "number expected, got string"},
      {"ScPlayBGM({}, 0, 0)", "string expected, got table"},
      {"ScCrossFadeBGM('a.ogg', 1000)", "bad argument #1"},
      {"ScCrossFadeBGM('a.ogg', 1000, true)", "number expected, got boolean"},
      {"ScStopBGM()", "bad argument #1"},
      {"ScVolumeBGM('loud')", "number expected, got string"},
      {"ScPlaySE(0, 'se.wav')", "bad argument #1"},
      {"ScPlaySE(0, 'se.wav', {})", "number expected, got table"},
      {"ScPlaySE('x', 'se.wav', 0)", "number expected, got string"},
      {"ScPlaySE(0, nil, 0)", "string expected, got nil"},
      {"ScStopSE()", "bad argument #1"},
      {"ScVolumeSE(1)", "bad argument #1"},
      {"ScVolumeSE(1, 'half')", "number expected, got string"},
  };
  for (const Case& c : cases) {
    std::string e = Lua(c.call);
    // Lua adds the place in the chunk and the function's name to the message, so a part of it is
    // looked for.
    EXPECT_NE(e.find(c.error), std::string::npos) << c.call << ": " << e;
  }
  EXPECT_EQ(g_CurrentBgmName, "");
  // A slot has no buffer until a sound is loaded into it, so null shows that no call got that far.
  for (int s = 0; s < kSeSlotCount; ++s) EXPECT_EQ(p_->SeBuffer(s), nullptr) << s;

  // The script goes on after a caught error, and the state stays usable.
  ASSERT_EQ(Lua("local ok = pcall(ScStopBGM) return ok and 1 or 0"), "");
  EXPECT_EQ(number_, 0);

  // Counting from the last argument: leading surplus is ignored; numeric texts are numbers.
  ASSERT_EQ(Lua("ScPlayBGM('ignored.ogg', 'a.ogg', '0', 0)"), "");
  EXPECT_EQ(g_CurrentBgmName, "a.ogg");
  EXPECT_EQ(p_->BgmVolume(0).value, 100);
  // Read from the end, the channel is 2; 99 lies outside the slots and would have played nothing.
  ASSERT_EQ(Lua("ScPlaySE(99, 2, 'se.wav', 0) ScStopBGM(500, 0)"), "");
  EXPECT_TRUE(p_->SeBuffer(2)->IsPlaying());
  EXPECT_EQ(g_CurrentBgmName, "") << "ScStopBGM(500, 0) reads 0";
}

TEST_F(SoundFunctionsTest, OverlongFileNamesPlayNothing) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "2 sine 440"));
  // With the extension these are 254 and 255 bytes, one on each side of the limit.
  std::string fits = std::string(250, 'm') + ".ogg", tooLong = std::string(251, 'm') + ".ogg";
  // A file is made under both names, so the longer one is refused for its length and not because
  // it is missing.
  ASSERT_TRUE(Shell("cp a.ogg " + fits + " && cp a.ogg " + tooLong));
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg', 0, 0)"), "");
  ASSERT_EQ(Lua("ScPlayBGM('" + tooLong + "', 0, 0) ScCrossFadeBGM('" + tooLong + "', 100, 100)"), "");
  EXPECT_EQ(g_CurrentBgmName, "a.ogg");
  EXPECT_EQ(g_CurrentBgmSlot, 0);
  // The doubled backslash leaves the escape to Lua, which makes a zero byte of it. Cut there, the
  // effect's name would be a.ogg, an existing file, so the empty slot 1 shows that the name was
  // refused as a whole.
  ASSERT_EQ(Lua("ScPlayBGM('a.ogg\\0.wav', 0, 0) ScPlaySE(1, 'a.ogg\\0.wav', 0)"), "");
  EXPECT_EQ(g_CurrentBgmName, "a.ogg") << "a zero byte would end the name early";
  EXPECT_EQ(p_->SeBuffer(1), nullptr);
  ASSERT_EQ(Lua("ScPlayBGM('" + fits + "', 0, 0)"), "");
  EXPECT_EQ(g_CurrentBgmName, fits);
}

// Stands outside the fixture because its second half needs g_SoundPlayer to be null, as the
// fixture's TearDown leaves it.
TEST(SoundFunctionRegistration, RegistersTheEightFunctions) {
  lua_State* L = NewScriptLuaState();
  RegisterSoundScriptFunctions(L);
  int count = 0;
  for (const luaL_Reg* r = kSoundScriptFunctions; r->name; ++r, ++count) {
    lua_getglobal(L, r->name);
    EXPECT_TRUE(lua_iscfunction(L, -1)) << r->name;
    lua_pop(L, 1);
  }
  EXPECT_EQ(count, 8);
  // Without a sound object every function does nothing and returns 0.
  ASSERT_EQ(g_SoundPlayer, nullptr);
  // Adding the results checks them all at once: a function that returned nothing would make the
  // sum an arithmetic error on nil, and the call would fail.
  const char* text =
      "return ScPlayBGM('a.ogg', 0, 0) + ScCrossFadeBGM('a.ogg', 10, 1) + ScStopBGM(5) + ScVolumeBGM(1) +"
      " ScPlaySE(1, 'a.wav', 0) + ScStopSE(1) + ScStopAllSE() + ScVolumeSE(1, 1)";
  ASSERT_EQ(LoadLuaText(L, text, std::strlen(text), "=test"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  lua_close(L);
}

}  // namespace
