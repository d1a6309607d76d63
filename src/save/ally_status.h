// The party: eleven members (0..10), each with a status record, growth ranges and a
// list of learnable skills, set up from "charaInit_0000.lua" .. "charaInit_0010.lua" and
// mirrored in the event variables ("E_S_Ally_level[%d]" and the rest) through which the
// scripts, the party screens and the saved games see the party. The battle units carry
// the same records.
#pragma once
#include <cstdint>
#include <vector>

class ScriptFlags;

constexpr int kAllyCount = 11;
constexpr int kMaxAllyLevel = 22;
constexpr int kMaxAllyPoints = 999;  // life and skill points
constexpr float kMaxAllyStat = 99.0f;

struct CharaStatus {
  int32_t level = 1;
  int32_t nowExp = 0;  // still needed for the next level
  int32_t maxExp = 0;
  int32_t nowHP = 10, maxHP = 10;
  int32_t nowMP = 5, maxMP = 5;
  float bPower = 3.0f, bDefense = 2.0f, bQuickness = 1.0f, bSplit = 2.0f, bSpeed = 1.0f;
  // Resistances in percent against the seven ailments, in ailment order.
  int32_t bEnFire = 0, bEnIce = 0, bEnGrv = 0, bEnHard = 0, bEnSeal = 0, bEnLess = 0, bEnStop = 0;
  int32_t feel = 0;
  int32_t specialGain = 1, specialStock = 0;
  int16_t scut01 = -1, scut02 = -1, scut03 = -1;  // short-cut skills, -1 none
  int8_t actionPat = 1;
  uint8_t inBattle = 0;
  uint8_t isExist = 0;

  void Init() { *this = CharaStatus{}; }
  void Assign(const CharaStatus& other) { *this = other; }
};

// Minimum and maximum gain per level-up.
struct CharaGrowth {
  int16_t expAddMin = 10, expAddMax = 15;
  int16_t lifeAddMin = 5, lifeAddMax = 8;
  int16_t mpAddMin = 1, mpAddMax = 3;
  float powerAddMin = 2.0f, powerAddMax = 5.0f;
  float defenseAddMin = 1.0f, defenseAddMax = 4.0f;
  float quicknessAddMin = 0.0f, quicknessAddMax = 2.0f;
  float speedAddMin = 0.0f, speedAddMax = 2.0f;
  float spilitAddMin = 1.0f, spilitAddMax = 3.0f;
};

struct AllySkillEntry {
  int32_t skill = 0;          // index into g_SkillTable; specials from g_SkillCount on
  int32_t requiredLevel = 0;  // 0 or less: never learned by level
  uint8_t learned = 0;
};

// Null until the first InitAllyStatus.
extern CharaStatus* g_AllyStatus;
extern CharaGrowth* g_AllyGrowth;
extern std::vector<AllySkillEntry> g_AllySkills[kAllyCount];

// Rebuilds the three tables from the member files and writes the members' variables
// into flags (nothing is written without them). The ordinary skills must be loaded
// first: the specials are numbered after them. InitAllyStatus() writes into the running
// engine's variables.
void InitAllyStatus(ScriptFlags* flags);
void InitAllyStatus();
// Frees the tables (the end of the run).
void FreeAllyTables();

// An ally number the tables hold, with the tables there.
bool IsAllyNumber(int ally);

// The party rules. Each refuses an ally number outside 0..10 and does nothing before the
// tables exist.
// One level-up: gains within the member's growth ranges, level at most 22 (where the
// experience counters stop at 0), life and points at most 999, the stats at most 99.
void AllyLevelUp(int ally);
// The parts of a level-up that the party and the battle units share: the five stat
// gains (power, defence, quickness, speed, spirit, in that order, each drawn from its
// growth pair), and the caps of level 22 (no experience left there) and 99 per stat.
void AddStatGains(CharaStatus& s, const CharaGrowth& g);
void CapLevelAndStats(CharaStatus& s);
// Marks learned every ordinary skill whose required level the member has reached.
void AllyLearnSkills(int ally);
// Whether the ordinary part of the member's list (the entries before the first special)
// holds the skill learned; the first entry of that number decides. A special is never
// among them.
bool IsLearnedSkill(int ally, int skill);
// Marks learned the first entry of that number in the ordinary part; nothing when there
// is none. The member's variables are written by the next export.
void SetSkillLearned(int ally, int skill);
// The member's status (or only its resistances) into its variables.
void ExportAllyVariables(ScriptFlags& flags, int ally, bool resistancesOnly);
// The seven resistances of one member from its learned equipment items.
void ApplyAllyEquipment(int ally);
