#include "script/script_functions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/scene_kind.h"
#include "platform/url_launcher.h"
#include "script/calendar_functions.h"
#include "script/control_functions.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/flag_functions.h"
#include "script/flag_store.h"
#include "script/picture_functions.h"
#include "script/picture_gallery.h"
#include "script/script_args.h"
#include "script/sound_functions.h"
#include "script/sub_quest.h"
#include "script/system_functions.h"
#include "script/window_registry.h"

namespace {

// The scene the engine runs its event on.
EventSceneHooks* EngineScene() { return g_EventMain ? g_EventMain->Scene() : nullptr; }

C_EventMain& Engine(lua_State* L) {
  if (!g_EventMain) luaL_error(L, "no event engine");
  return *g_EventMain;
}

// Names pass through buffers of 255 bytes in the data's conventions: longer ones are cut.
std::string CheckName(lua_State* L, int index) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  if (n > C_EventMain::kMaxNameBytes) n = C_EventMain::kMaxNameBytes;
  return std::string(s, n);
}

std::string CheckText(lua_State* L, int index) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  return std::string(s, n);
}

constexpr size_t kMaxMessageBytes = 1999;

int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

int ScLoop(lua_State* L) {
  int count = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 1, 0)));
  Engine(L).PushLoop(count);
  return 0;
}

int ScEndLoop(lua_State* L) {
  Engine(L).EndLoopCommand();
  return 0;
}

// A number and a numeric text compare as numbers; two texts compare as texts.
int ScCompJump(lua_State* L) {
  int leftAt = ArgFromLast(L, 5, 0), opAt = ArgFromLast(L, 5, 1), rightAt = ArgFromLast(L, 5, 2);
  std::string op = CheckText(L, opAt);
  std::string labelTrue = CheckName(L, ArgFromLast(L, 5, 3));
  std::string labelFalse = CheckName(L, ArgFromLast(L, 5, 4));
  int lt = lua_type(L, leftAt), rt = lua_type(L, rightAt);
  if (lt != LUA_TNUMBER && lt != LUA_TSTRING) luaL_typerror(L, 1, "number or string");
  if (rt != LUA_TNUMBER && rt != LUA_TSTRING) luaL_typerror(L, 3, "number or string");
  C_EventMain& engine = Engine(L);
  if (lt == LUA_TSTRING && rt == LUA_TSTRING) {
    engine.CompareJumpStr(CheckText(L, leftAt), CheckText(L, rightAt), op, labelTrue, labelFalse);
  } else {
    auto num = [L](int at) {
      return lua_type(L, at) == LUA_TNUMBER ? lua_tonumber(L, at) : FlagTextToNum(CheckText(L, at));
    };
    engine.CompareJumpNum(num(leftAt), num(rightAt), op, labelTrue, labelFalse);
  }
  return PushZero(L);
}

int ScEventJump(lua_State* L) {
  std::string file = CheckName(L, ArgFromLast(L, 2, 0));
  std::string label = CheckName(L, ArgFromLast(L, 2, 1));
  Engine(L).JumpToLabel(file, label);
  return PushZero(L);
}

int ScEventCall(lua_State* L) {
  std::string file = CheckName(L, ArgFromLast(L, 2, 0));
  std::string label = CheckName(L, ArgFromLast(L, 2, 1));
  Engine(L).CallLabel(label, file, false);
  return PushZero(L);
}

int ScReturn(lua_State* L) {
  Engine(L).ReturnFromCall();
  return PushZero(L);
}

// A text line of a script: the scene writes it into the window of (type, page) with its
// variables, voice and history.
int ScSetTextWindow(lua_State* L) {
  std::string type = CheckName(L, ArgFromLast(L, 3, 0));
  int page = static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, 3, 1)));
  std::string text = CheckText(L, ArgFromLast(L, 3, 2));
  // A message passes through a 2000-byte buffer: longer ones are cut there rather than
  // written past it.
  if (text.size() > kMaxMessageBytes) text.resize(kMaxMessageBytes);
  if (g_EventMain && g_EventMain->Scene()) g_EventMain->Scene()->SetTextWindow(type, page, text);
  return PushZero(L);
}

// ScSetWindow (type, page, picture, width, height, x, y, draggable, clickable).
int ScSetWindow(lua_State* L) {
  std::string type = CheckName(L, 1);
  int page = static_cast<int>(luaL_checkinteger(L, 2));
  std::string picture = CheckName(L, 3);
  int width = static_cast<int>(luaL_checkinteger(L, 4));
  int height = static_cast<int>(luaL_checkinteger(L, 5));
  float x = static_cast<float>(luaL_checknumber(L, 6));
  float y = static_cast<float>(luaL_checknumber(L, 7));
  bool draggable = luaL_checkinteger(L, 8) != 0;
  bool clickable = luaL_checkinteger(L, 9) != 0;
  if (EventSceneHooks* scene = EngineScene())
    SetupWindow(scene->Windows(), type, page, picture, width, height, x, y, draggable, clickable);
  return PushZero(L);
}


// ScSetNextScene (name): the scene the switch goes to after this frame. Names are
// compared whole and case-sensitively; any other name is -1, which cancels a request not
// taken yet.
int ScSetNextScene(lua_State* L) {
  std::string name = CheckText(L, ArgFromLast(L, 1, 0));
  static const struct {
    const char* name;
    int kind;
  } kScenes[] = {
      {"SCENE_NONE", kSceneNone}, {"SCENE_SANDBOX", kSceneSandBox}, {"SCENE_TITLE", kSceneTitle}, {"SCENE_GAME", kSceneGame}};
  int kind = kSceneNone;
  for (const auto& s : kScenes)
    if (name == s.name) kind = s.kind;
  if (EventSceneHooks* scene = EngineScene()) scene->RequestNextScene(kind);
  return PushZero(L);
}

// ScSendMessage (text) -> text: a message the scene answers after this frame's script
// step.
int ScSendMessage(lua_State* L) {
  int at = ArgFromLast(L, 1, 0);
  std::string text = CheckText(L, at);
  if (EventSceneHooks* scene = EngineScene()) scene->QueueMessage(text);
  lua_pushvalue(L, at);
  return 1;
}

// ScJumpURL (address) -> address: opens a web page in the browser, leaving full screen
// first. Only http and https addresses open.
int ScJumpURL(lua_State* L) {
  int at = ArgFromLast(L, 1, 0);
  std::string url = CheckText(L, at);
  if (EventSceneHooks* scene = EngineScene(); scene && sys::IsOpenableWebAddress(url)) {
    scene->LeaveFullScreen();
    sys::OpenWebAddress(url);
  }
  lua_pushvalue(L, at);
  return 1;
}

int ScOpenHistory(lua_State* L) {
  if (g_EventMain) g_EventMain->OpenHistory();
  return PushZero(L);
}

int ScCloseHistory(lua_State* L) {
  if (g_EventMain) g_EventMain->CloseHistory();
  return PushZero(L);
}

void RegisterAll(lua_State* L, const luaL_Reg* list) {
  for (const luaL_Reg* r = list; r->name; ++r) lua_register(L, r->name, r->func);
}

}  // namespace

const luaL_Reg kFlowScriptFunctions[] = {
    {"ScEventJump", ScEventJump}, {"ScEventCall", ScEventCall}, {"ScReturn", ScReturn},
    {"ScLoop", ScLoop},           {"ScEndLoop", ScEndLoop},     {"ScCompJump", ScCompJump},
    {nullptr, nullptr},
};

const luaL_Reg kTextWindowFunctions[] = {
    {"ScSetTextWindow", ScSetTextWindow}, {"ScSetWindow", ScSetWindow},
    {nullptr, nullptr},
};

const luaL_Reg kSceneScriptFunctions[] = {
    {"ScSendMessage", ScSendMessage}, {"ScJumpURL", ScJumpURL}, {"ScSetNextScene", ScSetNextScene},
    {nullptr, nullptr},
};

const luaL_Reg kHistoryScriptFunctions[] = {
    {"ScOpenHistory", ScOpenHistory}, {"ScCloseHistory", ScCloseHistory},
    {nullptr, nullptr},
};

namespace {
// The tables the floors above the script engine add; kept in the order they came.
std::vector<const luaL_Reg*>& AddedTables() {
  static std::vector<const luaL_Reg*> tables;
  return tables;
}
}  // namespace

void AddScriptFunctionTable(const luaL_Reg* list) {
  std::vector<const luaL_Reg*>& tables = AddedTables();
  if (list && std::find(tables.begin(), tables.end(), list) == tables.end()) tables.push_back(list);
}

std::vector<const luaL_Reg*> ScriptFunctionTables() {
  std::vector<const luaL_Reg*> tables = {
      kSceneScriptFunctions,    kFlagScriptFunctions,     kWaitScriptFunctions,   kFlowScriptFunctions,
      kTextWindowFunctions,     kHistoryScriptFunctions,  kDebugScriptFunctions,  kGalleryScriptFunctions,
      kSubQuestScriptFunctions, kSoundScriptFunctions,    kControlScriptFunctions, kPictureScriptFunctions,
      kCalendarScriptFunctions, kSystemScriptFunctions,
  };
  for (const luaL_Reg* list : AddedTables()) tables.push_back(list);
  return tables;
}

void RegisterScriptFunctions(lua_State* L) {
  for (const luaL_Reg* list : ScriptFunctionTables()) RegisterAll(L, list);
}
