// The system data "sysdata.d" in the save folder: what belongs to the player rather than
// to one play-through. The music and effect master volumes, the read marks of the event
// scripts, the seen-variant lists of the gallery and every "S_" variable (the user
// settings among them), in the keyed text format.
#pragma once
#include <string>
#include <vector>

// The identifier written first into the system data; a file with another one (another
// game's, or another edition's) is never read. From the settings (ORVANTA_SAVE_ID).
extern std::string g_SaveId;

// The save folder's "sysdata.d".
std::string SystemDataPath();

// The save folder, and the file when it exists, must lie inside the game folder: a link
// planted there must not make the game read, or write beside, a file elsewhere. False
// (reported) when one leads out.
bool SaveFilePathAllowed(const std::string& path);

// The text WriteSystemData writes, from the live stores (the sound player's masters, the
// engine's read marks, seen lists and system variables; what does not exist is left out
// or written with its defaults).
std::string BuildSystemDataText();
// Replaces "sysdata.d" safely with the live stores; false when it could not be written.
bool WriteSystemData();

// The value lines of the section whose key line equals key ("@saveID"), joined by LF,
// into out. False when the file is missing or has no line; true otherwise, with out
// untouched when the key is not there.
bool ReadSystemValue(const std::string& key, std::string& out);
// Reads every section of "sysdata.d" into the live stores; false when the file is missing.
bool ReadSystemData();
// The reading step of ReadSystemData on lines already split.
void ApplySystemDataLines(const std::vector<std::string>& lines);
// The gate of the one read a run makes: reads the file only when its identifier is
// g_SaveId; a missing, empty or foreign file changes nothing. True when it was read.
// The temporary files of a write that was killed are removed first.
bool LoadSystemData();
