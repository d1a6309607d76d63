/*
 * Maps a digit to a texture cell and a page number to skill names, which come from g_SkillTable,
 * so that must be filled first.
 */
#include "save/status_page.h"

#include <cstring>

#include "gfx2d/base_layer.h"
#include "save/skill_table.h"

void SetLevelDigitCell(LayerPage* page, int digit) {
  if (!page) return;
  constexpr float kCellU = 0.109375f, kCellV = 0.171875f, kFirstRowV = 0.1875f;
  const int d = digit < 0 ? 0 : digit % 10;
  page->uvTransform = 1;
  // Digit 9 wraps to the second row: u 0, v 0.171875 + 0.1875 = 0.359375.
  page->uvOffsetU = static_cast<float>(d % 9) * kCellU;
  page->uvOffsetV = static_cast<float>(d / 9) * kCellV + kFirstRowV;
  page->uvScaleU = kCellU;
  page->uvScaleV = kCellV;
}

std::string SkillNameOf(int skill) {
  const SkillRecord* r = FindSkill(skill);
  return r ? std::string(r->name, strnlen(r->name, SkillRecord::kNameBytes)) : std::string();
}

bool LearnedSkillPage(const std::vector<AllySkillEntry>& list, int pageSize, int page,
                      std::vector<std::string>* names) {
  // Widened before multiplying, so a large page cannot overflow int.
  const long long first = static_cast<long long>(pageSize) * page;
  if (first < 0 || first >= static_cast<long long>(list.size())) return false;
  names->clear();
  // The page starts at the (first + 1)-th learned skill; starting at entry `first` would
  // show names of the pages before.
  size_t at = list.size();
  long long count = 0;
  // Only learned entries advance count: pageSize 2, page 1 gives first 2, the third learned entry.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].learned == 1 && count++ == first) {
      at = i;
      break;
    }
  for (size_t i = at; i < list.size() && static_cast<int>(names->size()) < pageSize; ++i) {
    // Needs ordinary skills ahead of specials in the list: any behind a special reached here are
    // not shown.
    if (list[i].skill >= g_SkillCount) break;  // the specials follow the ordinary skills
    if (list[i].learned == 1) names->push_back(SkillNameOf(list[i].skill));
  }
  return true;
}
