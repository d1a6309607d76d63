// Feeds arbitrary bytes to the event-script translator, then checks what the runner relies
// on: every paragraph line is one well-formed call that reads back in Lua. The helpers that
// read the translated lines (labels, If skips, voice tags, variable references, flag
// names) run over them too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/event_file.h"
#include "script/flag_store.h"
#include "script/line_flow.h"
#include "core/lua_state.h"
#include "script/message_text.h"

namespace {
lua_State* State() {
  static lua_State* L = NewScriptLuaState();
  return L;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  TranslateEventScript(text, lines);

  // Never more lines than line feeds.
  size_t feeds = 0;
  for (char c : text) feeds += c == '\n';
  if (lines.size() > feeds) __builtin_trap();

  // A file may spell the marker itself; only the paragraphs the translator made are checked.
  if (text.find(kTextMarker) != std::string_view::npos) return 0;
  lua_State* L = State();
  for (const std::string& line : lines) {
    if (line.rfind(kTextMarker, 0) != 0 || line.find(kTextMarker, 1) != std::string::npos) continue;
    // A paragraph must compile whatever bytes its text holds.
    std::string code = ExpandTextMarker(line, "MES", 0);
    if (LoadLuaText(L, code.data(), code.size(), "=fuzz") != 0) __builtin_trap();
    lua_pop(L, 1);
  }
  FindLabel(lines, "start");
  FindEnclosingLabel(lines, static_cast<int>(lines.size()));

  // The helpers that read script text on its way to the runner and the windows.
  IfStack ifs;
  ifs.If([] { return false; });
  FindIfSkipStop(lines, 0, ifs);
  ScriptFlags flags;
  flags.SetTempFlagNum("T_i", 3);
  for (std::string line : lines) {
    ClassifyLine(line);
    std::string tag = CutVoiceTag(line);
    VoiceTag::Parse(tag);
    EmbedVariables(line, flags, [](const std::string& s) { return s; });
    flags.NormalizeFlagName(line);
  }
  return 0;
}
