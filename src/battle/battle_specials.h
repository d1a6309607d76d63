// The hero's special moves: which party members join each special, what it takes of the
// special stock, and the cut-in pictures shown when a special or a strong skill fires.
#pragma once
#include <cstdint>
#include <string>

// The participants of special s as a bit mask: bit 0 the hero (kind 0), bit j the party
// member of kind j. Specials are numbered after the ordinary skills; a number from
// g_SkillCount on counts from there. -1 when s has no combination.
int32_t GetComboMask(int32_t special);
// The number of participants of a mask (the hero counted) and its first and second
// partner by kind, -1 where absent. 0 participants for a mask that names none.
int32_t DecodeComboMask(int32_t mask, int32_t* first, int32_t* second);
// The participants of special s: hero, partner 1, partner 2 (-1 where absent); returns
// their number, 0 for no combination (members all -1 then).
int32_t GetComboMembers(int32_t special, int32_t members[3]);
// What firing special s takes of the stock: 3 with two partners, else 1 (also 1 when s
// has no combination).
int32_t SpecialStockCost(int32_t special);
// "cut_<character>_<suffix>.png": the hero is "0", or "99" for the female lead.
std::string CutinPictureName(int32_t kind, bool playerFemale, int32_t suffix);
