#include "commands/command_binding.h"

#include <memory>

#include "commands/command_map.h"
#include "commands/flag_reader.h"
#include "script/event_main.h"

void InstallCommandDispatcher(C_EventMain& engine) {
  // The reader must live as long as the handlers that keep a reference to it.
  static std::unique_ptr<ScriptFlagsReader> reader;
  reader = std::make_unique<ScriptFlagsReader>(engine.flags);

  const CommandContext context{&engine, reader.get()};
  FillCommandMap(g_CommandMap, [&context](const CommandRow& row) { return BindCommandRow(row, context); });

  C_EventMain* e = &engine;
  engine.SetCommandHandler([e](const std::string& line) {
    // The dispatcher reports a name it does not know itself.
    DispatchCommandLine(line, CommandSite{e->FileName(), e->currentLine});
    return true;
  });
}
