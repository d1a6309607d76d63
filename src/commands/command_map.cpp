#include "commands/command_map.h"

#include <algorithm>
#include <set>

#include "core/debug_output.h"

CommandMap g_CommandMap;

void CommandMap::Register(std::string name, CommandHandler handler) {
  handlers_[std::move(name)] = std::move(handler);
}

const CommandHandler* CommandMap::Find(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandMap::Names() const {
  std::vector<std::string> names;
  names.reserve(handlers_.size());
  for (const auto& [name, handler] : handlers_) names.push_back(name);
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
  if (tokens.empty()) return DispatchResult::kNoToken;
  const CommandHandler* handler = map.Find(tokens[0]);
  if (handler == nullptr || !*handler) {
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

namespace {

using G = CommandGroup;

constexpr CommandTableEntry kTable[] = {
    {"WaitChara", G::kInterpreter},

    {"Else", G::kLineFlow},
    {"Endif", G::kLineFlow},
    {"EndLoop", G::kLineFlow},

    {"JumpURL", G::kFlow},
    {"ChangeScene", G::kFlow},
    {"ExitGame", G::kFlow},
    {"ExitConfirm", G::kFlow},
    {"RClickEvent", G::kFlow},
    {"RClickReset", G::kFlow},
    {"CallMenu", G::kFlow},
    {"CallLoad", G::kFlow},
    {"ResetTitle", G::kFlow},
    {"CheckDialog", G::kFlow},
    {"SaveResumeNextReturn", G::kFlow},
    {"Wait", G::kFlow},
    {"WaitClick", G::kFlow},
    {"PageBreak", G::kFlow},
    {"Jump", G::kFlow},
    {"Call", G::kFlow},
    {"Return", G::kFlow},
    {"Loop", G::kFlow},
    {"CompareJump", G::kFlow},
    {"CompareJumpJoinedParty", G::kFlow},
    {"If", G::kFlow},
    {"ElseIf", G::kFlow},
    {"ClickableJump", G::kFlow},
    {"JumpMainMenu", G::kFlow},

    {"HistorySetting", G::kMessageWindow},
    {"DispHistory", G::kMessageWindow},
    {"ToggleDispMessage", G::kMessageWindow},
    {"AllDispClose", G::kMessageWindow},
    {"DrawWindow", G::kMessageWindow},
    {"SetActiveTextColor", G::kMessageWindow},
    {"SetWindow", G::kMessageWindow},
    {"SetTextArea", G::kMessageWindow},
    {"SetFont", G::kMessageWindow},
    {"SetFontMargin", G::kMessageWindow},
    {"SetFontSpeed", G::kMessageWindow},
    {"OpenAllWindow", G::kMessageWindow},
    {"CloseAllWindow", G::kMessageWindow},
    {"OpenWindow", G::kMessageWindow},
    {"CloseWindow", G::kMessageWindow},
    {"ShowWindow", G::kMessageWindow},
    {"DrawName", G::kMessageWindow},
    {"BindWindow", G::kMessageWindow},
    {"ResetBindWindow", G::kMessageWindow},
    {"SetWindowColor", G::kMessageWindow},
    {"CaptureMessage", G::kMessageWindow},
    {"ResumeMessage", G::kMessageWindow},

    {"DispHelp", G::kControl},
    {"DispConfig", G::kControl},
    {"HideConfig", G::kControl},
    {"SetPopupText", G::kControl},
    {"SetPopupTextSelButton", G::kControl},
    {"SelectClear", G::kControl},
    {"SelectAdd", G::kControl},
    {"CommitSelect", G::kControl},
    {"SelectActive", G::kControl},
    {"SelectNotActive", G::kControl},
    {"SetButtonEvent", G::kControl},
    {"WindowActive", G::kControl},
    {"WindowNotActive", G::kControl},
    {"SetSelButtonlayout", G::kControl},
    {"SetSelButtonParts", G::kControl},
    {"AddSelectButtonsItem", G::kControl},
    {"ClearButtonKeyOperate", G::kControl},
    {"AddButtonKeyOperate", G::kControl},
    {"SetButtonKeyOperate", G::kControl},
    {"SetSlideData", G::kControl},
    {"SetSlideColor", G::kControl},
    {"GetSlideValue", G::kControl},
    {"SetSlideValue", G::kControl},
    {"SetCheckButtonChecked", G::kControl},
    {"GetCheckButtonChecked", G::kControl},

    {"GetAlreadyPictureCount", G::kStandChara},
    {"AlreadyPictureDisp", G::kStandChara},
    {"SimpleStandChara", G::kStandChara},
    {"SimpleStandCharaDiff", G::kStandChara},
    {"SimpleDeleteChara", G::kStandChara},
    {"MoveStandCharaReset", G::kStandChara},
    {"MoveStandCharaData", G::kStandChara},
    {"MoveStandCharaStart", G::kStandChara},
    {"MoveSplineStandCharaReset", G::kStandChara},
    {"MoveSplineStandCharaData", G::kStandChara},
    {"MoveSplineStandCharaStart", G::kStandChara},
    {"ShakeStandChara", G::kStandChara},
    {"AutoShakeStart", G::kStandChara},
    {"AutoShakeEnd", G::kStandChara},
    {"CharaMouseDragOn", G::kStandChara},
    {"CharaMouseDragOff", G::kStandChara},
    {"CharaClickEventAble", G::kStandChara},
    {"SimpleEvent", G::kStandChara},
    {"SimpleDeleteEvent", G::kStandChara},
    {"ShakeEvent", G::kStandChara},
    {"ShakeEventLayer", G::kStandChara},
    {"AutoShakeEventStart", G::kStandChara},
    {"AutoShakeEventLayerStart", G::kStandChara},
    {"AutoShakeEventEnd", G::kStandChara},

    {"PlayMovie", G::kPlainPicture},
    {"SimpleBG", G::kPlainPicture},
    {"SimplePlainChara", G::kPlainPicture},
    {"SimpleDeletePlainChara", G::kPlainPicture},
    {"MovePlainCharaReset", G::kPlainPicture},
    {"MovePlainCharaData", G::kPlainPicture},
    {"MovePlainCharaStart", G::kPlainPicture},
    {"MoveSplinePlainCharaReset", G::kPlainPicture},
    {"MoveSplinePlainCharaData", G::kPlainPicture},
    {"MoveSplinePlainCharaStart", G::kPlainPicture},

    {"ESc_TEST", G::kSoundAndState},
    {"SP_ScreenMostTop", G::kSoundAndState},
    {"SP_GetScreenMostTop", G::kSoundAndState},
    {"SP_DispClock", G::kSoundAndState},
    {"SP_GetDispClock", G::kSoundAndState},
    {"SP_AutoShake", G::kSoundAndState},
    {"SP_GetAutoShake", G::kSoundAndState},
    {"ToggleSkip", G::kSoundAndState},
    {"ToggleAuto", G::kSoundAndState},
    {"CheckNewSaveData", G::kSoundAndState},
    {"CheckOtherSaveData", G::kSoundAndState},
    {"GetSaveName", G::kSoundAndState},
    {"SetSaveName", G::kSoundAndState},
    {"GetSaveDateData", G::kSoundAndState},
    {"SaveUpdate", G::kSoundAndState},
    {"SaveData", G::kSoundAndState},
    {"LoadData", G::kSoundAndState},
    {"GetThumbFileName", G::kSoundAndState},
    {"ScreenShotAllocThumb", G::kSoundAndState},
    {"ScreenShotSaveThumb", G::kSoundAndState},
    {"AllFadeIn", G::kSoundAndState},
    {"AllFadeOut", G::kSoundAndState},
    {"PlayBGM", G::kSoundAndState},
    {"StopBGM", G::kSoundAndState},
    {"PropBGM", G::kSoundAndState},
    {"PlaySE", G::kSoundAndState},
    {"StopSE", G::kSoundAndState},
    {"StopAllSE", G::kSoundAndState},
    {"PropSE", G::kSoundAndState},
    {"CheckDay", G::kSoundAndState},
    {"CheckFeel", G::kSoundAndState},
    {"AddFeel", G::kSoundAndState},
    {"SubFeel", G::kSoundAndState},
    {"LearnSkill", G::kSoundAndState},
    {"GetLearnedSkill", G::kSoundAndState},
};

static_assert(std::size(kTable) == kCommandCount, "the engine registers every command of the table");

}  // namespace

std::span<const CommandTableEntry> CommandTable() { return kTable; }

std::vector<std::string> MissingCommands(const CommandMap& map) {
  std::vector<std::string> missing;
  for (const CommandTableEntry& e : kTable)
    if (!map.Contains(e.name)) missing.push_back(e.name);
  return missing;
}

std::vector<std::string> UnlistedCommands(const CommandMap& map) {
  std::set<std::string_view> listed;
  for (const CommandTableEntry& e : kTable) listed.insert(e.name);
  std::vector<std::string> extra;
  for (std::string& name : map.Names())
    if (!listed.count(name)) extra.push_back(std::move(name));
  return extra;
}

std::vector<std::string> FillCommandMap(CommandMap& map,
                                        const std::function<CommandHandler(const CommandTableEntry&)>& bind) {
  map.Clear();
  std::vector<std::string> unbound;
  for (const CommandTableEntry& e : kTable) {
    CommandHandler h = bind ? bind(e) : CommandHandler();
    if (h)
      map.Register(e.name, std::move(h));
    else
      unbound.push_back(e.name);
  }
  return unbound;
}
