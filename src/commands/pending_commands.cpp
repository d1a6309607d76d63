/*
 * Lists commands that have a name and a group but no function to run. Each row leaves out the
 * third member, where the other command tables put their handler, so it keeps its default value.
 * PendingCommandRows gives the table out in the same form as the tables of working commands.
 */
#include "commands/pending_commands.h"

namespace {

using G = CommandGroup;

// No handler: CommandTable() lists them and the engine binds each to its debug line.
constexpr CommandRow kPendingCommands[] = {
    {"ESc_TEST", G::kSoundAndState},
    {"SP_ScreenMostTop", G::kSoundAndState},
    {"SP_GetScreenMostTop", G::kSoundAndState},
    {"SP_DispClock", G::kSoundAndState},
    {"SP_GetDispClock", G::kSoundAndState},
    {"SP_AutoShake", G::kSoundAndState},
    {"SP_GetAutoShake", G::kSoundAndState},
    {"CheckNewSaveData", G::kSoundAndState},
    {"CheckOtherSaveData", G::kSoundAndState},
    {"GetSaveName", G::kSoundAndState},
    {"SetSaveName", G::kSoundAndState},
    {"GetSaveDateData", G::kSoundAndState},
    {"SaveUpdate", G::kSoundAndState},
    {"SaveData", G::kSoundAndState},
    {"LoadData", G::kSoundAndState},
    {"GetThumbFileName", G::kSoundAndState},
    {"ScreenShotAllocThumb", G::kSoundAndState},
    {"ScreenShotSaveThumb", G::kSoundAndState},
    {"AllFadeIn", G::kSoundAndState},
    {"AllFadeOut", G::kSoundAndState},
    {"CheckDay", G::kSoundAndState},
    {"CheckFeel", G::kSoundAndState},
    {"AddFeel", G::kSoundAndState},
    {"SubFeel", G::kSoundAndState},
    {"LearnSkill", G::kSoundAndState},
    {"GetLearnedSkill", G::kSoundAndState},
};

}  // namespace

// The span points into the constexpr table, which has static storage, so it stays valid for the
// whole run and nothing is copied.
std::span<const CommandRow> PendingCommandRows() { return kPendingCommands; }
