#include "commands/command_binding.h"

#include <memory>
#include <string>

#include "app/common_helpers.h"
#include "commands/command_map.h"
#include "commands/flag_reader.h"
#include "commands/sound_commands.h"
#include "script/event_main.h"

void InstallCommandDispatcher(C_EventMain& engine) {
  // The reader must live as long as the handlers that keep a reference to it.
  static std::unique_ptr<ScriptFlagsReader> reader;
  reader = std::make_unique<ScriptFlagsReader>(engine.flags);
  const VariableReader& vars = *reader;

  FillCommandMap(g_CommandMap, [&vars](const CommandTableEntry& entry) -> CommandHandler {
    if (CommandHandler h = BindSoundCommand(entry.name, vars)) return h;
    std::string name = entry.name;
    return [name](const CommandTokens&) {
      DebugPrintf("command %s: not available yet\n", name.c_str());
      return false;
    };
  });

  C_EventMain* e = &engine;
  engine.SetCommandHandler([e](const std::string& line) {
    // The dispatcher reports a name it does not know itself.
    DispatchCommandLine(line, CommandSite{e->FileName(), e->currentLine});
    return true;
  });
}
