// The game slots "gamedataNNN.d" of the save folder: a save record, the music that was
// playing and every "E_" variable, in the keyed text format. A slot is replaced whole
// through the safe writer, so a crash or a full disk in the middle of a save leaves the
// slot as it was; a slot that is not whole, not this game's or cut short is refused as a
// whole and changes nothing, so the menus show it as unreadable and the game goes on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "save/save_state_record.h"

// Slot numbers the file name can hold (three digits); the scripts use 0 to 119.
constexpr int kSaveSlotMax = 999;
constexpr int kSaveSlotsListed = 120;

// "savedata/gamedata007.d" for slot 7; empty for a slot outside 0..999 (a larger number
// would alias a lower slot's file).
std::string SaveSlotPath(int slot);
// "savedata/gamedata007.bmp", the slot's thumbnail; empty outside 0..999 as above.
std::string SaveThumbnailPath(int slot);

// Replaces the slot's thumbnail whole through the safe writer, so a kill or a full disk
// leaves the old picture; false (reported) for a slot outside 0..999, no bytes, a save
// folder that leads out of the game folder, or a failed write.
bool WriteSaveThumbnail(int slot, const uint8_t* bytes, size_t size);
// Whether the slot's thumbnail file is there (inside the game folder).
bool SaveThumbnailExists(int slot);

// The slot text of a record: its sections, the music it names and the "E_" stores it
// points at (none written when it points at none).
std::string BuildGameSlotText(const SaveStateRecord& record);

// Reads slot lines into record (reset first; its store pointers stay). A slot whose
// identifier is not this game's, that has no lines, or whose sections are cut short is
// refused: false with the reason in error, and record is then not to be used. "E_"
// variables go into the given stores (either may be null).
bool ParseGameSlotLines(const std::vector<std::string>& lines, SaveStateRecord& record, FlagStore* numbers,
                        FlagStore* texts, std::string& error);

// The command line a load runs for the slot's music: PlayBGM of the name, or StopBGM
// when there is none. A name that could close the quoted value or name a variable
// (quotes, brackets, a leading "&" or "$", more than one space) is not played: StopBGM.
std::string BgmCommandLine(const std::string& name, int volume);

// Writes g_SaveRecord with the music playing now and the live "E_" stores into the slot.
// False for a slot outside 0..999 or when the file could not be replaced whole.
bool WriteGameData(int slot);
// Reads the slot into record; on success runs its music line and replaces the live "E_"
// stores. False (reason in error, nothing changed) for a slot outside 0..999, a missing,
// unreadable, foreign or truncated slot.
bool ReadGameData(int slot, SaveStateRecord& record, std::string* error = nullptr);

// The game save of the checkpoint already copied into g_SaveRecord: the engine's history,
// save-update and If states into their "E_" variables, the slot (when slot >= 0), then
// always the system data. True only when everything asked for was written.
bool SaveGameData(int slot, bool saveUpdate);

// Slot queries of the save and load menus. Each is bounded to 0..999 and treats a slot
// that gives no line as unreadable (false / nothing), never as a reason to end the game.
// The value lines of the first section with this key ("@saveName"), joined by LF.
bool ReadSaveSlotValue(int slot, const std::string& key, std::string& out);
bool SaveSlotFileExists(int slot);
// The text of the slot's first message window; false, out untouched, without one.
bool ReadSaveSlotText(int slot, std::string& out);
// The same text cut to 2 x maxChars bytes (never through a two-byte character), with
// "．．．．．．" after it when it was longer.
bool ReadSaveSlotPreview(int slot, std::string& out, int maxChars);
// The slot (0..119) written last; the lower slot when two were written at the same
// time; -1 when there is none.
int FindNewestSaveSlot();
