#include "commands/command_binding.h"

#include <memory>
#include <string>

#include "core/debug_output.h"
#include "commands/command_map.h"
#include "commands/attributes.h"
#include "commands/flag_reader.h"
#include "commands/flow_commands.h"
#include "commands/if_expression.h"
#include "commands/sound_commands.h"
#include "commands/window_commands.h"
#include "script/event_main.h"

namespace {

// The commands that open and close conditional blocks and loops act on the engine's If
// and loop stacks; the condition of a block that is being skipped is never evaluated.
CommandHandler BindBlockCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine) {
  C_EventMain* e = &engine;
  const VariableReader* v = &vars;
  if (name == "If")
    return [e, v](const CommandTokens& t) {
      e->IfCommand([&] { return EvaluateIfTokens(t, *v).value_or(false); });
      return true;
    };
  if (name == "ElseIf")
    return [e, v](const CommandTokens& t) {
      e->ElseIfCommand([&] { return EvaluateIfTokens(t, *v).value_or(false); });
      return true;
    };
  if (name == "Else") return [e](const CommandTokens&) { e->ElseCommand(); return true; };
  if (name == "Endif") return [e](const CommandTokens&) { e->EndifCommand(); return true; };
  if (name == "EndLoop") return [e](const CommandTokens&) { e->EndLoopCommand(); return true; };
  if (name == "Loop")
    return [e, v](const CommandTokens& t) {
      int count = 1;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (a.key == "count") count = ReadInt(a.value);
      e->PushLoop(count);
      return true;
    };
  return {};
}

}  // namespace

void InstallCommandDispatcher(C_EventMain& engine) {
  // The reader must live as long as the handlers that keep a reference to it.
  static std::unique_ptr<ScriptFlagsReader> reader;
  reader = std::make_unique<ScriptFlagsReader>(engine.flags);
  const VariableReader& vars = *reader;

  C_EventMain* e = &engine;
  FillCommandMap(g_CommandMap, [&vars, e](const CommandTableEntry& entry) -> CommandHandler {
    if (CommandHandler h = BindSoundCommand(entry.name, vars)) return h;
    if (CommandHandler h = BindBlockCommand(entry.name, vars, *e)) return h;
    if (CommandHandler h = BindFlowCommand(entry.name, vars, *e)) return h;
    if (CommandHandler h = BindWindowCommand(entry.name, vars, *e)) return h;
    std::string name = entry.name;
    return [name](const CommandTokens&) {
      DebugPrintf("command %s: not available yet\n", name.c_str());
      return false;
    };
  });

  engine.SetCommandHandler([e](const std::string& line) {
    // The dispatcher reports a name it does not know itself.
    DispatchCommandLine(line, CommandSite{e->FileName(), e->currentLine});
    return true;
  });
}
