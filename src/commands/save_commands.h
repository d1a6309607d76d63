// The save and load commands with their slot queries and thumbnails. They reach the slot
// files, the thumbnail and the save itself through the scene the engine runs its event on
// (EventSceneHooks): the save files stand above the commands. Without a scene a command
// does nothing and a query stores what it stores for a missing slot.
//
//   SaveData            number (slot, -1), dialog (false): asks first on "DIALOG" 0 and
//                       saves on the yes answer, or saves at once; nothing below 0
//   LoadData            number (slot, -1): the call stack emptied, the slot loaded once the
//                       frame step is over (the runner stops at the line), and the restored
//                       line runs next; nothing below 0, and a refused load leaves the
//                       script and its calls as they were
//   SaveUpdate          active (false): checkpoints on (one taken at once) or off
//   SetSaveName         name: what the next save stores as its name
//   GetSaveName         number, vovoder: the slot's name, "NULL" without a save of this game
//   GetSaveDateData     number, vovoder, linebreak (exactly "true"): the slot's date and
//                       time on one line, or with linebreak on two lines followed by the
//                       slot's text and its preview; "NULL" without a slot, and the text
//                       "不正なセーブデータ" for a slot that cannot be read
//   CheckNewSaveData    vovoder, vovoder_page: the slot written last (-1) and its page of ten
//   CheckOtherSaveData  number (0), label: jumps to label in the current file unless the
//                       slot holds a save of this game
//   GetThumbFileName    number, vovoder: the thumbnail's name inside the game folder, "NULL"
//                       when the slot has none
//   ScreenShotAllocThumb  the next frame drawn captures the thumbnail
//   ScreenShotSaveThumb   number (0): the last capture written as the slot's thumbnail
//
// The query results are temporary variables whatever the name's prefix.
#pragma once
#include <span>

#include "commands/command_map.h"

std::span<const CommandRow> SaveCommandRows();

// "不正なセーブデータ": what GetSaveDateData gives for a slot file that cannot be read, so
// the save and load menus show the slot as unreadable and the game goes on.
extern const char kUnreadableSlotText[];
