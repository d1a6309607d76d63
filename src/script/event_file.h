// Event scripts (.evt): reading and the one-time translation into runnable lines.
//
// A script mixes labels ("*name"), command tags ("@[..."), message text and single Lua
// statements. At load every line is translated once: comments and indentation go, Lua
// function headers become labels, multi-line "[[ ... ]]" strings become one line and
// paragraphs of message text become one marked line that the runner turns into a call of
// the text function. The index of a line in the result is its script position, used by
// labels, read marks, the call stack, checkpoints and save files, so joined lines leave
// empty lines behind them and every later line keeps its index.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

// Prefix of a translated text paragraph; the runner replaces it by the call prefix
// (see ExpandTextMarker in script/line_flow.h).
inline constexpr std::string_view kTextMarker = "@*!text!*@";

// Writes text so that, between double quotes in a Lua statement, it reads back as the
// same bytes: "\" (also the second byte of characters such as 0x83 0x5C), the double
// quote and a stray carriage return are escaped; every other byte stands as it is.
void AppendLuaStringBody(std::string& out, std::string_view text);

// Translates the bytes of an event file into lines (replacing what lines held).
// The text ends at the first zero byte. A last piece without a line feed is not a line.
void TranslateEventScript(std::string_view text, std::vector<std::string>& lines);

// True for a name that stays inside the game folder: not empty, not absolute (no leading
// "/" or "\", no drive letter) and with no ".." component ("\" counts as "/").
bool IsGameFolderName(std::string_view name);

// Reads an event file by its game-folder name (packaged, else loose). False, with data
// empty, when the name leaves the game folder or no such file exists.
bool ReadEventFile(const std::string& name, std::vector<unsigned char>& data);

// Reads and translates. A file that is missing or refused gives no lines (the runner then
// ends the script at once); the result says whether the file was found.
bool LoadEventScript(const std::string& name, std::vector<std::string>& lines);
