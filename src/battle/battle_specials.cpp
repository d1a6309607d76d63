/*
 * Works out who joins a special and what it costs. The special's number picks a bit mask from a
 * fixed table, the mask is decoded into partner kinds, and the cost follows from the number of
 * participants. No state is kept between calls.
 */
#include "battle/battle_specials.h"

#include <cstdio>

#include "save/skill_table.h"

namespace {
// One mask per special, in special order: the hero with partners 1, 2, 3, 4, 6 and 10.
constexpr int32_t kComboMasks[] = {3,  7,  11, 19, 67, 1027, 5,  13, 21, 69,  1029,
                                   9,  25, 73, 1033, 17, 81,  1041, 65, 1089, 1025};
constexpr int32_t kComboCount = static_cast<int32_t>(sizeof kComboMasks / sizeof kComboMasks[0]);
constexpr int32_t kMaxPartnerKind = 11;
}  // namespace

int32_t GetComboMask(int32_t special) {
  // Both numberings are accepted: with 200 ordinary skills, 203 and 3 both pick entry 3, mask 19.
  if (special >= g_SkillCount) special -= g_SkillCount;
  if (special < 0 || special >= kComboCount) return -1;
  return kComboMasks[special];
}

int32_t DecodeComboMask(int32_t mask, int32_t* first, int32_t* second) {
  int32_t a = -1, b = -1, count = 0;
  if (mask > 0) {
    if (mask & 1) ++count;
    // Partners come out in rising kind: mask 19 has bits 0, 1 and 4, so the count is 3, first is 1
    // and second is 4.
    for (int32_t j = 1; j <= kMaxPartnerKind; ++j) {
      if (!(mask & (1 << j))) continue;
      ++count;
      if (a < 0) a = j;
      else if (b < 0) b = j;
    }
  }
  if (first) *first = a;
  if (second) *second = b;
  return count;
}

int32_t GetComboMembers(int32_t special, int32_t members[3]) {
  members[0] = members[1] = members[2] = -1;
  const int32_t mask = GetComboMask(special);
  if (mask < 0) return 0;
  members[0] = 0;
  return DecodeComboMask(mask, &members[1], &members[2]);
}

int32_t SpecialStockCost(int32_t special) {
  int32_t m[3];
  return GetComboMembers(special, m) > 2 ? 3 : 1;
}

std::string CutinPictureName(int32_t kind, bool playerFemale, int32_t suffix) {
  char name[48];
  if (kind == 0)
    std::snprintf(name, sizeof name, "cut_%s_%d.png", playerFemale ? "99" : "0", suffix);
  else
    std::snprintf(name, sizeof name, "cut_%d_%d.png", kind, suffix);
  return name;
}
