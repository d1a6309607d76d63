// What the status screens of the adventure and the battle share: the level's digits cut
// from the digit sheet, and a page of a member's learned skill names.
#pragma once
#include <string>
#include <vector>

#include "save/ally_status.h"

struct LayerPage;

// The page shows digit d (0..9) of the status screen's digit sheet: nine cells a row,
// rows from v 0.1875.
void SetLevelDigitCell(LayerPage* page, int digit);

// The skill's name from the table, empty for a number the table lacks.
std::string SkillNameOf(int skill);

// Page `page` of `pageSize` names of the learned ordinary skills of list, from the
// (pageSize x page + 1)-th learned one: false (nothing written) when that start is
// negative or not below the list's size. A start past the learned skills is an empty page.
bool LearnedSkillPage(const std::vector<AllySkillEntry>& list, int pageSize, int page,
                      std::vector<std::string>* names);
