#include "save/skill_table.h"

#include <cstring>
#include <string>

#include "platform/text.h"
#include "save/lua_flat_values.h"

std::vector<SkillRecord> g_SkillTable;
int32_t g_SkillCount = 0;
int32_t g_SpecialCount = 0;
std::vector<SkillEffect> g_SkillEffectTable;

namespace {

constexpr size_t kRowValues = 12;
constexpr size_t kStepValues = 5;

// Integer fields keep the low bits of the truncated value, as a cast to the narrower
// field does: 200 in an 8-bit field is -56, and the battle compares it as such.
int16_t To16(const LuaFlatValue& v) { return static_cast<int16_t>(static_cast<uint16_t>(v.Int() & 0xFFFF)); }
int8_t To8(const LuaFlatValue& v) { return static_cast<int8_t>(static_cast<uint8_t>(v.Int() & 0xFF)); }

// A text into a fixed field, cut to fit with its terminator. Names are code page 932, so
// the cut never leaves the first byte of a two-byte character at the end.
template <size_t N>
void CopyBounded(char (&field)[N], const std::string& text) {
  size_t n = 0;
  while (n < text.size()) {
    const size_t len = sys::IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + len > N - 1 || n + len > text.size()) break;
    n += len;
  }
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

int ReadRows(lua_State* L, const char* global, int firstNumber) {
  const std::vector<LuaFlatValue> values = ReadFlatGlobal(L, global);
  int rows = 0;
  for (size_t i = 0; i + kRowValues <= values.size(); i += kRowValues) {
    const LuaFlatValue* v = &values[i];
    SkillRecord r;
    CopyBounded(r.name, v[0].text);  // a name that is no text is empty
    r.shotCode = To16(v[1]);
    r.kind = v[2].Int();
    r.targetMode = v[3].Int();
    r.reach = static_cast<float>(v[4].Num());
    r.radius = static_cast<float>(v[5].Num());
    r.learnCost = To16(v[6]);
    r.mpCost = To8(v[7]);
    r.power = static_cast<float>(v[8].Num());
    r.powerRate = static_cast<float>(v[9].Num());
    r.statusKind = To8(v[10]);
    r.statusValue = To8(v[11]);
    r.number = static_cast<int16_t>(firstNumber + rows);
    g_SkillTable.push_back(r);
    ++rows;
  }
  return rows;
}

}  // namespace

void ReadSkillTables(lua_State* L) {
  g_SkillTable.clear();
  g_SkillCount = ReadRows(L, "g_SkillState", 0);
  g_SpecialCount = ReadRows(L, "g_SpecialState", g_SkillCount);
}

int ReadSkillEffects(lua_State* L) {
  g_SkillEffectTable.clear();
  const std::vector<LuaFlatValue> values = ReadFlatGlobal(L, "g_SkillEffect");
  size_t i = 0;
  while (i < values.size()) {
    const int k = values[i++].Int();
    SkillEffect e;
    e.index = static_cast<int32_t>(g_SkillEffectTable.size());
    // Steps are read only while whole ones remain, so a wild count cannot run past the
    // table or reserve memory for steps that are not there.
    for (int s = 0; s < k && i + kStepValues <= values.size(); ++s, i += kStepValues) {
      const LuaFlatValue* v = &values[i];
      SkillEffectStep step;
      if (v[0].isNumber) {
        step.effectNumber = v[0].Int();
      } else {
        CopyBounded(step.fileName, v[0].text);
        step.effectNumber = -1;
      }
      step.atTarget = v[1].Int();
      step.offsetX = static_cast<float>(v[2].Num());
      step.offsetY = static_cast<float>(v[3].Num());
      step.offsetZ = static_cast<float>(v[4].Num());
      e.steps.push_back(step);
    }
    // A count past the steps that are there would send the battle past the list.
    e.stepCount = static_cast<int32_t>(e.steps.size());
    const bool cutShort = e.stepCount < k;  // the table ended inside this entry
    g_SkillEffectTable.push_back(std::move(e));
    if (cutShort) break;
  }
  return static_cast<int>(g_SkillEffectTable.size());
}

const SkillRecord* FindSkill(int skill) {
  if (skill < 0 || static_cast<size_t>(skill) >= g_SkillTable.size()) return nullptr;
  return &g_SkillTable[static_cast<size_t>(skill)];
}

bool IsBulletSkill(int skill) {
  const SkillRecord* r = FindSkill(skill);
  return r && r->shotCode >= 10 && r->shotCode <= 13;
}
