/*
 * Carries out the script commands for screen fades, character feelings, learned skills and the
 * date check. A handler that takes attributes fills a small struct of defaults through its field
 * table, checks the numbers, and then acts on the fade, the engine's flags or the scene. The
 * handlers keep nothing between calls: what lasts is in g_Fade, the flags and the scene. A handler
 * returns false when it refuses or cannot act. The table at the end ties the names to the
 * handlers.
 */
#include "commands/state_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands/command_args.h"
#include "commands/command_scene.h"
#include "core/debug_output.h"
#include "gfx2d/fade.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

namespace {

// Characters and allies: the eleven of the party tables.
constexpr int kLastChara = 10;
constexpr double kMaxFeel = 100.0;
// ChangeFeel reaches an element by its full name from FeelName, CheckFeel by this array name and
// an index, so both must keep using the same constant.
constexpr const char* kFeelArray = "E_S_Ally_Feel";

bool IsChara(int n) { return n >= 0 && n <= kLastChara; }

// True means refused, so callers return false on it. The first token heads the debug line, and the
// empty test keeps t[0] from being read on an empty list.
bool RefuseChara(const CommandTokens& t, const char* key, int n) {
  if (IsChara(n)) return false;
  DebugPrintf("%s: %s %d is not one of 0..%d; the command is refused\n", t.empty() ? "" : t[0].c_str(), key, n,
              kLastChara);
  return true;
}

struct FadeArgs {
  int time = 0;
  uint32_t colour = 0xFFFFFFFFu;
};
constexpr ArgField<FadeArgs> kFadeFields[] = {
    IntArg("time", &FadeArgs::time),
    ColourArg("color", &FadeArgs::colour),
};

bool AllFadeOut(const CommandTokens& t, const CommandContext& c) {
  FadeArgs a;
  ReadArgs(t, *c.vars, kFadeFields, a);
  // The screen covered by an earlier fade-out stays covered: starting again would show the
  // scene behind it for a frame.
  if (g_Fade.visible) return false;
  StartFadeOut(a.time, a.colour);
  return true;
}

// Unlike AllFadeOut there is no test of g_Fade.visible, so a fade-in starts whatever the layer
// shows.
bool AllFadeIn(const CommandTokens& t, const CommandContext& c) {
  FadeArgs a;
  ReadArgs(t, *c.vars, kFadeFields, a);
  StartFadeIn(a.time, a.colour);
  return true;
}

struct FeelArgs {
  int chara = 0;
  int value = 0;
  // Below the lowest feeling ChangeFeel can store, so by default a feeling of 0 can still be the
  // most liked.
  int baseValue = -1;
  // Names of the variables that receive the results; an empty name means that result is not
  // stored.
  std::string most, worst;
};
constexpr ArgField<FeelArgs> kFeelFields[] = {
    IntArg("chara", &FeelArgs::chara),
    IntArg("value", &FeelArgs::value),
};
constexpr ArgField<FeelArgs> kCheckFeelFields[] = {
    TextFieldArg("most_chara", &FeelArgs::most),
    TextFieldArg("worst_chara", &FeelArgs::worst),
    IntArg("base_value", &FeelArgs::baseValue),
};

// Character 3 gives "E_S_Ally_Feel[3]". The 13 letters, two brackets and at most 11 characters of
// an int fit the 32 bytes.
std::string FeelName(int chara) {
  char name[32];
  std::snprintf(name, sizeof name, "%s[%d]", kFeelArray, chara);
  return name;
}

// The shared body of AddFeel and SubFeel, with sign +1 or -1. A feeling of 95 plus 10 is stored as
// 100, and 3 minus 10 as 0. A negative value turns the direction round.
bool ChangeFeel(const CommandTokens& t, const CommandContext& c, int sign) {
  FeelArgs a;
  ReadArgs(t, *c.vars, kFeelFields, a);
  if (RefuseChara(t, "chara", a.chara)) return false;
  C_EventMain& e = *c.engine;
  const std::string name = FeelName(a.chara);
  // The fraction goes before the sum: 49.7 plus 5 is stored as 54.
  const double now = std::trunc(e.flags.GetEventFlagNum(name));
  // In double, so no value of a script can overflow on the way to the clamp.
  const double next = std::clamp(now + sign * static_cast<double>(a.value), 0.0, kMaxFeel);
  e.flags.SetEventFlagNum(name, next);
  return true;
}

bool AddFeel(const CommandTokens& t, const CommandContext& c) { return ChangeFeel(t, c, +1); }
bool SubFeel(const CommandTokens& t, const CommandContext& c) { return ChangeFeel(t, c, -1); }

// One pass over characters 1..10 finds both results; character 0 can hold a feeling but is not
// compared.
bool CheckFeel(const CommandTokens& t, const CommandContext& c) {
  FeelArgs a;
  if (!ReadArgs(t, *c.vars, kCheckFeelFields, a)) return false;
  C_EventMain& e = *c.engine;
  // Compared in single precision as the feelings always were: the least-liked search
  // starts just under 100000.
  int most = -1, worst = -1;
  float best = -1.0f, lowest = 99999.8984375f;
  for (int i = 1; i <= kLastChara; ++i) {
    const float x = static_cast<float>(e.flags.GetArrayFlagNum(kFeelArray, i));
    // The strict comparison keeps the first of equals. With characters 2 and 3 at 80 and the
    // others lower, the result is 2.
    if (x > best && x >= static_cast<float>(a.baseValue)) {
      most = i;
      best = x;
    }
    // Equality also replaces here, so the last of equals wins: 4 and 5 both lowest at 20 give 5.
    // The base value does not limit this search.
    if (x <= lowest) {
      worst = i;
      lowest = x;
    }
  }
  // An index still at -1 is stored too, so a script can tell that nobody qualified.
  if (!a.most.empty()) e.SetFlagNum(a.most, most);
  if (!a.worst.empty()) e.SetFlagNum(a.worst, worst);
  return true;
}

struct SkillArgs {
  int ally = 0;
  int skill = 0;
  std::string variant;
};
constexpr ArgField<SkillArgs> kSkillFields[] = {
    IntArg("battleChara", &SkillArgs::ally),
    IntArg("skillNo", &SkillArgs::skill),
    TextFieldArg("variant", &SkillArgs::variant),
};

bool LearnSkill(const CommandTokens& t, const CommandContext& c) {
  SkillArgs a;
  // The attributes must be read first, since the range check works on the number they supply.
  if (!ReadArgs(t, *c.vars, kSkillFields, a) || RefuseChara(t, "battleChara", a.ally)) return false;
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return false;
  scene->SetSkillLearned(a.ally, a.skill);
  return true;
}

// Without a scene the answer is stored as 0 and the command succeeds, whereas LearnSkill fails
// then.
bool GetLearnedSkill(const CommandTokens& t, const CommandContext& c) {
  SkillArgs a;
  if (!ReadArgs(t, *c.vars, kSkillFields, a) || RefuseChara(t, "battleChara", a.ally)) return false;
  if (a.variant.empty()) return false;
  EventSceneHooks* scene = SceneOf(c);
  const bool learned = scene && scene->IsLearnedSkill(a.ally, a.skill);
  c.engine->flags.SetScriptFlag(a.variant, learned ? 1.0 : 0.0);
  return true;
}

struct DayArgs {
  int year = 11, month = 4, day = 1, time = 0;
  std::string variable = "T_IsToday";
};
constexpr ArgField<DayArgs> kDayFields[] = {
    IntArg("year", &DayArgs::year),
    IntArg("month", &DayArgs::month),
    IntArg("day", &DayArgs::day),
    IntArg("time", &DayArgs::time),
    TextFieldArg("get_value", &DayArgs::variable),
};

bool CheckDay(const CommandTokens& t, const CommandContext& c) {
  DayArgs a;
  if (!ReadArgs(t, *c.vars, kDayFields, a)) return false;
  c.engine->CompareToday(a.variable, a.year, a.month, a.day, a.time);
  return true;
}

// Returning true lets scripts that use these names go on as if the command had been carried out.
bool DoNothing(const CommandTokens&, const CommandContext&) { return true; }

using G = CommandGroup;

// The array has static storage, so the span StateCommandRows returns stays valid for the whole
// run.
constexpr CommandRow kStateCommands[] = {
    {"AllFadeIn", G::kSoundAndState, &AllFadeIn},
    {"AllFadeOut", G::kSoundAndState, &AllFadeOut},
    {"AddFeel", G::kSoundAndState, &AddFeel},
    {"SubFeel", G::kSoundAndState, &SubFeel},
    {"CheckFeel", G::kSoundAndState, &CheckFeel},
    {"LearnSkill", G::kSoundAndState, &LearnSkill},
    {"GetLearnedSkill", G::kSoundAndState, &GetLearnedSkill},
    {"CheckDay", G::kSoundAndState, &CheckDay},
    {"ESc_TEST", G::kSoundAndState, &DoNothing},
    {"SP_ScreenMostTop", G::kSoundAndState, &DoNothing},
    {"SP_GetScreenMostTop", G::kSoundAndState, &DoNothing},
    {"SP_DispClock", G::kSoundAndState, &DoNothing},
    {"SP_GetDispClock", G::kSoundAndState, &DoNothing},
    {"SP_AutoShake", G::kSoundAndState, &DoNothing},
    {"SP_GetAutoShake", G::kSoundAndState, &DoNothing},
};

}  // namespace

std::span<const CommandRow> StateCommandRows() { return kStateCommands; }
