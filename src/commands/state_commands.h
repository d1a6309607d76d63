// The screen fades and the game-state commands: feelings, skills and days, and the seven
// commands that are accepted and do nothing.
//
//   AllFadeOut    time (ms, 0), color (ARGB, FFFFFFFF): fades to the colour; ignored while
//                 the fade layer still shows, so a second fade-out never flashes it back
//   AllFadeIn     time, color: fades away from the colour, always
//   AddFeel       chara (0..10, 0), value (0): the feeling cut to an integer, plus value
//   SubFeel       chara, value: the same, minus value; both kept in 0..100
//   CheckFeel     most_chara, worst_chara (variables), base_value (-1): of characters 1..10,
//                 the first most liked (at least base_value) and the last least liked,
//                 -1 for none; stored by the name's prefix
//   LearnSkill    battleChara (ally 0..10, 0), skillNo (0): the ordinary skill learned
//   GetLearnedSkill  battleChara, skillNo, variant: 1 or 0 into the variable by its prefix
//                 ("E_" event, "S_" system, any other temporary)
//   CheckDay      year (11), month (4), day (1), time (0), get_value ("T_IsToday"): 1 when
//                 today is that date at that time of day, else 0
//   SP_AutoShake, SP_GetAutoShake, SP_DispClock, SP_GetDispClock, SP_ScreenMostTop,
//   SP_GetScreenMostTop, ESc_TEST: accepted, nothing happens
//
// A character or ally number outside 0..10 refuses the command and changes nothing.
#pragma once
#include <span>

#include "commands/command_map.h"

std::span<const CommandRow> StateCommandRows();
