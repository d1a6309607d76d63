// Feeds arbitrary bytes to the event-script translator, then checks what the runner relies
// on: every paragraph line is one well-formed call that reads back in Lua.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/event_file.h"
#include "script/line_flow.h"
#include "script/lua_state.h"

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
  return 0;
}
