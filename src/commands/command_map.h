// The command map: command name to handler, the dispatch of one tag line, and the table of
// every command name the engine registers.
#pragma once
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/command_tokens.h"

// A command handler gets the tokens of its line; the dispatcher does not use its result.
using CommandHandler = std::function<bool(const CommandTokens&)>;

// Names are compared byte for byte and case-sensitively: "wait" is not "Wait".
class CommandMap {
 public:
  void Clear() { handlers_.clear(); }
  // Adds the handler under the name, replacing one registered before.
  void Register(std::string name, CommandHandler handler);
  // Null when the name is not registered.
  const CommandHandler* Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return handlers_.count(name) != 0; }
  size_t Size() const { return handlers_.size(); }
  // Every registered name, sorted.
  std::vector<std::string> Names() const;

 private:
  std::unordered_map<std::string, CommandHandler> handlers_;
};

// The engine's map, emptied and filled once when the engine is built and unchanged after.
// A handler must not change the map while it runs (handlers may dispatch further lines).
extern CommandMap g_CommandMap;

// Where a dispatched line comes from, for the diagnostic of an unknown command.
struct CommandSite {
  std::string_view file;  // the current script file name
  int line = -1;          // the current line index
};

enum class DispatchResult {
  kNoToken,         // nothing left after normalisation: the line does nothing
  kUnknownCommand,  // the name is not in the map: reported on the debug output
  kHandled,         // the handler ran
};

// Normalises and cuts the line (SplitCommandLine), looks token 0 up and calls its handler.
// A name missing from the map is written to the debug output with the file, line and name,
// so a misspelt command in a script can be found; the line then does nothing.
DispatchResult DispatchCommandLine(std::string_view line, const CommandSite& site,
                                   const CommandMap& map = g_CommandMap);

// ---- The command table ----

// Which part of the engine handles a command.
enum class CommandGroup {
  kInterpreter,    // the interpreter core: waiting for a character
  kLineFlow,       // the line runner: Else, Endif, EndLoop
  kFlow,           // flow, waits, menus and scene changes
  kMessageWindow,  // message windows and history
  kControl,        // buttons, selections, sliders, check buttons, configuration
  kStandChara,     // stand characters and the event picture
  kPlainPicture,   // plain pictures, background, movie
  kSoundAndState,  // sound, fade, save slots, game state and toggles
};
const char* CommandGroupName(CommandGroup group);

class C_EventMain;

// What a handler acts on: the engine whose script runs (null for commands that need none,
// as the sound commands) and the variables "&" and "$" values are read from. Both outlive
// the handlers bound to them.
struct CommandContext {
  C_EventMain* engine = nullptr;
  const VariableReader* vars = nullptr;
};
using CommandFunction = bool (*)(const CommandTokens& tokens, const CommandContext& context);

// One command tag: its name, the part of the engine that handles it and its handler,
// declared beside the handler. A row without a handler is a command the engine knows
// whose handler is not built yet.
struct CommandRow {
  const char* name;
  CommandGroup group;
  CommandFunction run = nullptr;
};
using CommandTableEntry = CommandRow;

// The handler of a row on that context. For a row without a handler it writes
// "command NAME: not available yet" on the debug output and does nothing, so a script that
// uses the command runs on.
CommandHandler BindCommandRow(const CommandRow& row, const CommandContext& context);
// The handler of the row of that name among rows (names compared exactly); empty when
// none has it.
CommandHandler BindCommandNamed(std::span<const CommandRow> rows, std::string_view name,
                                const CommandContext& context);

// Every command the engine registers, 144 names: the rows of each handler file one after
// the other.
constexpr size_t kCommandCount = 144;
std::span<const CommandRow> CommandTable();

// The table's names that the map lacks, in table order; empty when all are registered.
std::vector<std::string> MissingCommands(const CommandMap& map);
// The map's names that the table does not list, sorted; empty when the map holds no more.
std::vector<std::string> UnlistedCommands(const CommandMap& map);

// Empties the map and registers every command of the table with the handler that `bind`
// gives for it (the engine binds the rows on its context here). A command for which bind
// gives an empty handler is left out; the result lists those, in table order.
std::vector<std::string> FillCommandMap(CommandMap& map,
                                        const std::function<CommandHandler(const CommandRow&)>& bind);
