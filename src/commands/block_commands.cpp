/*
 * Connects the script's block commands to the engine, which keeps the state of open blocks. Each
 * handler passes its command on and returns true, even when a condition is false. The table at the
 * end pairs each command name with its group and handler.
 */
#include "commands/block_commands.h"

#include "commands/command_args.h"
#include "commands/if_expression.h"
#include "script/event_main.h"

namespace {

bool IfCommand(const CommandTokens& t, const CommandContext& c) {
  // The condition goes over as a callable, so the engine decides whether to evaluate it. It
  // captures by reference and must not be kept after this call. A condition without a result
  // counts as false.
  c.engine->IfCommand([&] { return EvaluateIfTokens(t, *c.vars).value_or(false); });
  return true;
}

bool ElseIfCommand(const CommandTokens& t, const CommandContext& c) {
  c.engine->ElseIfCommand([&] { return EvaluateIfTokens(t, *c.vars).value_or(false); });
  return true;
}

bool ElseCommand(const CommandTokens&, const CommandContext& c) {
  c.engine->ElseCommand();
  return true;
}

bool EndifCommand(const CommandTokens&, const CommandContext& c) {
  c.engine->EndifCommand();
  return true;
}

struct LoopArgs {
  int count = 1;
};
constexpr ArgField<LoopArgs> kLoopFields[] = {IntArg("count", &LoopArgs::count)};

bool LoopCommand(const CommandTokens& t, const CommandContext& c) {
  // The count starts at 1 before ReadArgs looks for the attribute.
  LoopArgs a;
  ReadArgs(t, *c.vars, kLoopFields, a);
  c.engine->PushLoop(a.count);
  return true;
}

bool EndLoopCommand(const CommandTokens&, const CommandContext& c) {
  c.engine->EndLoopCommand();
  return true;
}

using G = CommandGroup;

// Else, Endif and EndLoop only move along the stacks the line runner keeps; If, ElseIf and
// Loop are flow commands that open them.
constexpr CommandRow kBlockCommands[] = {
    {"Else", G::kLineFlow, &ElseCommand},
    {"Endif", G::kLineFlow, &EndifCommand},
    {"EndLoop", G::kLineFlow, &EndLoopCommand},
    {"Loop", G::kFlow, &LoopCommand},
    {"If", G::kFlow, &IfCommand},
    {"ElseIf", G::kFlow, &ElseIfCommand},
};

}  // namespace

// The span points into a static table, so it stays valid after the call.
std::span<const CommandRow> BlockCommandRows() { return kBlockCommands; }
