/*
 * Joins the row lists of the handler files into one table, turns rows into callable handlers and
 * runs script lines through the resulting map. CommandTable builds the table once; FillCommandMap
 * empties a map and registers whatever its bind callback returns for each row. DispatchCommandLine
 * cuts a line into tokens and calls the handler stored under token 0. A map must be filled before
 * lines are dispatched on it, because an empty one reports every command as unknown.
 */
#include "commands/command_map.h"

#include <algorithm>
#include <set>

#include "commands/block_commands.h"
#include "commands/control_commands.h"
#include "commands/flow_commands.h"
#include "commands/movie_commands.h"
#include "commands/picture_commands.h"
#include "commands/save_commands.h"
#include "commands/sound_commands.h"
#include "commands/state_commands.h"
#include "commands/window_commands.h"
#include "core/debug_output.h"

CommandMap g_CommandMap;

void CommandMap::Register(std::string name, CommandHandler handler) {
  // Assigning through the subscript overwrites an entry of the same name, where emplace would keep
  // the old handler.
  handlers_[std::move(name)] = std::move(handler);
}

const CommandHandler* CommandMap::Find(const std::string& name) const {
  auto it = handlers_.find(name);
  // The pointer leads into the map's own element. Later insertions leave it valid, but Clear
  // destroys the handler behind it.
  return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandMap::Names() const {
  std::vector<std::string> names;
  names.reserve(handlers_.size());
  for (const auto& [name, handler] : handlers_) names.push_back(name);
  // The hash map iterates in no defined order, so the sort is what makes the result repeatable;
  // UnlistedCommands relies on it for its own order.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// "ﾌｧｲﾙ：%s\n行：%d\nｺﾏﾝﾄﾞ：%s" in the engine's code page, with a closing line break as
// every diagnostic has.
constexpr char kUnknownCommandFormat[] =
    "\xCC\xA7\xB2\xD9\x81\x46%s\n\x8D\x73\x81\x46%d\n\xBA\xCF\xDD\xC4\xDE\x81\x46%s\n";

}  // namespace

DispatchResult DispatchCommandLine(std::string_view line, const CommandSite& site, const CommandMap& map) {
  CommandTokens tokens;
  SplitCommandLine(line, tokens);
  // This test must come before tokens[0] is read. A line such as "@[Wait" without its closing
  // bracket ends up here: no space follows the name, so the cutter drops it.
  if (tokens.empty()) return DispatchResult::kNoToken;
  const CommandHandler* handler = map.Find(tokens[0]);
  // An entry holding an empty function counts as unknown too, since calling it would throw
  // std::bad_function_call.
  if (handler == nullptr || !*handler) {
    // The view need not end in a zero byte, which "%s" requires, so the name is copied into a
    // string first.
    std::string file(site.file);
    DebugPrintf(kUnknownCommandFormat, file.c_str(), site.line, tokens[0].c_str());
    return DispatchResult::kUnknownCommand;
  }
  (*handler)(tokens);
  return DispatchResult::kHandled;
}

// ---- The command table ----

const char* CommandGroupName(CommandGroup group) {
  switch (group) {
    case CommandGroup::kInterpreter: return "interpreter";
    case CommandGroup::kLineFlow: return "line runner";
    case CommandGroup::kFlow: return "flow";
    case CommandGroup::kMessageWindow: return "message windows";
    case CommandGroup::kControl: return "controls";
    case CommandGroup::kStandChara: return "stand characters";
    case CommandGroup::kPlainPicture: return "plain pictures";
    case CommandGroup::kSoundAndState: return "sound and game state";
  }
  return "";
}

CommandHandler BindCommandRow(const CommandRow& row, const CommandContext& context) {
  // The context is captured by value, so the caller may pass a local one; only the engine and
  // reader it points to must outlive the handler.
  if (CommandFunction run = row.run) return [run, context](const CommandTokens& t) { return run(t, context); };
  std::string name = row.name;
  return [name](const CommandTokens&) {
    DebugPrintf("command %s: not available yet\n", name.c_str());
    return false;
  };
}

CommandHandler BindCommandNamed(std::span<const CommandRow> rows, std::string_view name,
                                const CommandContext& context) {
  for (const CommandRow& row : rows)
    if (name == row.name) return BindCommandRow(row, context);
  return {};
}

std::span<const CommandRow> CommandTable() {
  // Built on the first call and never changed afterwards, so the returned span stays valid for the
  // rest of the run.
  static const std::vector<CommandRow> table = [] {
    std::vector<CommandRow> rows;
    for (std::span<const CommandRow> part : {BlockCommandRows(), FlowCommandRows(), WindowCommandRows(),
                                             SoundCommandRows(), ControlCommandRows(), StandCharaCommandRows(),
                                             PlainPictureCommandRows(), MovieCommandRows(), SaveCommandRows(),
                                             StateCommandRows()})
      rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  return table;
}

std::vector<std::string> MissingCommands(const CommandMap& map) {
  std::vector<std::string> missing;
  for (const CommandRow& e : CommandTable())
    if (!map.Contains(e.name)) missing.push_back(e.name);
  return missing;
}

std::vector<std::string> UnlistedCommands(const CommandMap& map) {
  std::set<std::string_view> listed;
  for (const CommandRow& e : CommandTable()) listed.insert(e.name);
  std::vector<std::string> extra;
  // Names() returns copies, so moving a string out of the loop leaves the map's keys untouched.
  for (std::string& name : map.Names())
    if (!listed.count(name)) extra.push_back(std::move(name));
  return extra;
}

std::vector<std::string> FillCommandMap(CommandMap& map,
                                        const std::function<CommandHandler(const CommandRow&)>& bind) {
  map.Clear();
  std::vector<std::string> unbound;
  for (const CommandRow& e : CommandTable()) {
    // Without a bind function no row gets a handler: the map stays empty and the result lists the
    // whole table.
    CommandHandler h = bind ? bind(e) : CommandHandler();
    if (h)
      map.Register(e.name, std::move(h));
    else
      unbound.push_back(e.name);
  }
  return unbound;
}
