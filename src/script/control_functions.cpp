/*
 * Turns script calls into changes on the scene's windows, buttons, choices and sliders. The upper
 * half holds operations that take the engine or scene as parameters; the lower half holds Lua
 * wrappers that read the arguments, fetch the running engine or its scene and pass the work on or
 * set the window directly. Nearly everything goes through Find, which looks a window up afresh by
 * type and page, while sliders are taken by their position in the slide list. Choices are
 * collected in the engine by AddSelect and reach a window only when ShowSelectChoices runs, so
 * that order matters. Results go back to scripts as a return value or through a named flag.
 */
#include "script/control_functions.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "gfx2d/base_chara_layer.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/scene_window_set.h"
#include "gfx2d/sel_buttons_layer.h"
#include "gfx2d/sel_window_layer.h"
#include "gfx2d/slide_layer.h"
#include "gfx2d/window_layer.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/script_args.h"
#include "script/window_functions.h"
#include "script/window_registry.h"

namespace {

// A null scene gives a null window, so callers test only the window. The reverse holds too: a
// window that was found proves there is a scene, which is why later code uses scene without its
// own test.
C_WindowLayer* Find(EventSceneHooks* scene, const std::string& type, int page) {
  return scene ? FindWindow(scene->Windows(), type, page) : nullptr;
}

// The window of (type, page) when it is of the control class T; a window of another
// class is treated as missing.
template <class T>
T* FindAs(EventSceneHooks* scene, const std::string& type, int page) {
  // dynamic_cast gives null both for a null pointer and for a window of another class, so one test
  // at the caller covers both cases.
  return dynamic_cast<T*>(Find(scene, type, page));
}

bool IsSelection(const std::string& type) { return type == "SEL" || type == "SELBTN"; }
// One number tells the active selection of both kinds: "SEL" page 2 gives 2, "SELBTN" page 2 gives
// kActiveGridBase + 2. Activation and deactivation must both use this function, or the comparison
// in SetSelectNotActive would not match.
int ActiveCode(const std::string& type, int page) {
  return type == "SELBTN" ? page + EventSceneHooks::kActiveGridBase : page;
}

// The store a flag name's prefix chooses: event, system, else temporary.
void SetFlagByPrefix(C_EventMain& engine, const std::string& name, double value) {
  // rfind with start position 0 can match only at the beginning, so this is a prefix test: "E_x"
  // is an event flag, while "MY_E_x" and "e_x" go to the temporary store. The prefix stays part of
  // the name that is stored.
  if (name.rfind("E_", 0) == 0) engine.flags.SetEventFlagNum(name, value);
  else if (name.rfind("S_", 0) == 0) engine.flags.SetSystemFlagNum(name, value);
  else engine.flags.SetTempFlagNum(name, value);
}

// Exactly these three spellings count as true; "1", "tRUE" or a word with a space after it counts
// as false.
bool IsTrueWord(const std::string& v) { return v == "true" || v == "True" || v == "TRUE"; }

// A new slider of the scene's "SLIDE" list, at the end of it.
C_WindowLayer* AppendSlider(SceneWindowList& list) {
  // The new slider's page number is the list size before it is added, so number and position
  // agree: the first gets 0, the next 1. A failed creation adds nothing, which keeps null out of
  // the list.
  C_WindowLayer* w = NewSceneWindow("SLIDE", static_cast<int>(list.size()));
  if (w) list.push_back(w);
  return w;
}

// The slider of the page; a list too short for it gets one slider more, and that one is
// the slider used, whatever the page.
C_SlideLayer* SliderForPage(EventSceneHooks* scene, int page) {
  // A negative page must stop here: it would pass the size test below and then move the iterator
  // to before the start of the list.
  if (!scene || page < 0) return nullptr;
  SceneWindowList& list = scene->Windows().slideList;
  C_WindowLayer* w = nullptr;
  // With two sliders and page 5, 2 is less than 6, so slider number 2 is created and returned.
  // With page 1 the list is long enough and its second slider is taken.
  if (static_cast<int>(list.size()) < page + 1) w = AppendSlider(list);
  else w = *std::next(list.begin(), page);
  // Also gives null when AppendSlider could not create a window, so callers need a single test.
  return dynamic_cast<C_SlideLayer*>(w);
}

}  // namespace

// Activation ---------------------------------------------------------------------------

void SetSelectActive(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page) {
  // Without a window nothing at all changes: skip and auto mode go on, and no resume line or
  // checkpoint is set. The checkpoint comes last, once the window, the active selection and the
  // resume line are already in their new state.
  C_WindowLayer* w = Find(scene, type, page);
  if (!w) return;
  w->SetEnabled(1);
  scene->SetActiveControl(ActiveCode(type, page));
  scene->StopSkipAndAuto();
  engine.MarkResumeLine();
  scene->UpdateCheckpoint();
}

// The window is disabled in every case once found, but the active selection is reset to -1 only
// when it is this very one. Turning off "SEL" page 0 while "SELBTN" page 0 is active therefore
// leaves the grid active.
void SetSelectNotActive(EventSceneHooks* scene, const std::string& type, int page) {
  C_WindowLayer* w = Find(scene, type, page);
  if (!w) return;
  w->SetEnabled(0);
  if (scene->ActiveControl() == ActiveCode(type, page)) scene->SetActiveControl(-1);
}

// Selections are handed over because enabling them also changes the scene's active control and the
// resume point; other windows have only their enabled state changed.
void SetWindowActive(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page) {
  if (IsSelection(type)) return SetSelectActive(engine, scene, type, page);
  if (C_WindowLayer* w = Find(scene, type, page)) w->SetEnabled(1);
}

void SetWindowNotActive(EventSceneHooks* scene, const std::string& type, int page) {
  if (IsSelection(type)) return SetSelectNotActive(scene, type, page);
  if (C_WindowLayer* w = Find(scene, type, page)) w->SetEnabled(0);
}

// Buttons ------------------------------------------------------------------------------

void AttachButtonEvents(EventSceneHooks* scene, const std::string& file, const std::string& label,
                        const std::string& type, int page, const std::string& fileOnMouse,
                        const std::string& labelOnMouse, bool call) {
  // Only buttons and check buttons carry events; the second panel's are its own.
  static const char* const kTypes[] = {"BTN", "CHECK", "D_BTN", "MULTI_BTN", "MULTI_CHECK"};
  // The type name is tested before the lookup and the class after it, so a window must pass both
  // to get an event.
  bool known = false;
  for (const char* t : kTypes) known = known || type == t;
  if (!known) return;
  C_WindowLayer* found = Find(scene, type, page);
  // Two casts are tried because either control class will do; the result is held as the common
  // base pointer, through which the calls below are made.
  C_WindowLayer* w = dynamic_cast<C_ButtonLayer*>(found);
  if (!w) w = dynamic_cast<C_CheckButtonLayer*>(found);
  if (!w) return;
  // The window list's own owner comes first, and the general layer scene stands in only when the
  // list has none. The callback and the attached scene must be the same object, so both use this
  // one choice.
  LayerSceneHooks* owner = scene->Windows().owner ? scene->Windows().owner : LayerScene();
  w->SetClickCallback(owner, call ? &SceneCallEvent : &SceneJumpEvent);
  w->AttachScene(owner);
  // File and label travel as one string split by a question mark: "menu" and "start" become
  // "menu?start".
  w->AddEventString(file + "?" + label);
  // With both hover texts empty SetOwnEvent is not called, so this function leaves an earlier
  // hover event as it is. If only one is given, the question mark is still written, as in "menu?".
  if (!fileOnMouse.empty() || !labelOnMouse.empty()) w->SetOwnEvent(fileOnMouse + "?" + labelOnMouse);
}

void AddKeyOperationButton(EventSceneHooks* scene, const std::string& type, int page) {
  if (type != "BTN" && type != "MULTI_BTN") return;
  if (C_WindowLayer* w = Find(scene, type, page)) scene->AddKeyOperationButton(w);
}

// Choices ------------------------------------------------------------------------------

const std::vector<SelectChoice>& SelectChoices(const C_EventMain& engine) { return engine.selectChoices; }
void ClearSelectChoices(C_EventMain& engine) { engine.selectChoices.clear(); }

void AddSelect(C_EventMain& engine, const std::string& text, const std::string& file, const std::string& label) {
  // The target is built in a 255-byte buffer: file and label keep 253 bytes between them.
  std::string target = file + "?" + label;
  // The cut falls at the end, so the label loses first: a file of 200 bytes and a label of 100
  // make 301 with the question mark, and the 254 that stay hold the whole file name and 53 bytes
  // of the label.
  if (target.size() > 254) target.resize(254);
  engine.selectChoices.push_back({text, target});
}

void ShowSelectChoices(C_EventMain& engine, EventSceneHooks* scene, int page) {
  // When the window is missing the collected choices stay in the engine, so a later call can still
  // show them. An empty list leaves the choices already in the window alone; ClearSelect is the
  // way to remove those.
  auto* w = FindAs<C_SelWindowLayer>(scene, "SEL", page);
  if (!w || engine.selectChoices.empty()) return;
  // The window must be given the list before it is emptied; the other way round it would receive
  // no choices.
  w->SetChoices(engine.selectChoices);
  engine.selectChoices.clear();
}

void ClearSelect(C_EventMain& engine, EventSceneHooks* scene, int page) {
  // The engine's list is emptied first and without condition, so collected choices are dropped
  // even when the page has no selection window.
  engine.selectChoices.clear();
  if (auto* w = FindAs<C_SelWindowLayer>(scene, "SEL", page)) w->SetChoices({});
}

// Check buttons ------------------------------------------------------------------------

void SetCheckStateFromString(EventSceneHooks* scene, const std::string& type, int page, const std::string& value) {
  if (auto* w = FindAs<C_CheckButtonLayer>(scene, type, page)) w->checked = IsTrueWord(value) ? 1 : 0;
}

// A return of 0 means either unchecked or no such check button. The two differ in the flag:
// unchecked writes 0 to it, while a missing control leaves the flag as it was.
int StoreCheckStateInFlag(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page,
                          const std::string& flag) {
  auto* w = FindAs<C_CheckButtonLayer>(scene, type, page);
  if (!w) return 0;
  const int value = w->checked ? 1 : 0;
  SetFlagByPrefix(engine, flag, value);
  return value;
}

// Sliders ------------------------------------------------------------------------------

void SetSlideLayerValue(EventSceneHooks* scene, int page, int value) {
  // The slider clamps the value and places its knob; a range of one value has no rate to
  // work out, so nothing here divides by its width.
  if (C_SlideLayer* s = SliderForPage(scene, page)) s->SetValue(value);
}

// Reading can change the scene: when the list is too short for the page, SliderForPage appends a
// slider, and the result of that new slider is what goes into the flag.
void StoreSlideValueInFlag(C_EventMain& engine, EventSceneHooks* scene, int page, const std::string& flag) {
  if (C_SlideLayer* s = SliderForPage(scene, page)) SetFlagByPrefix(engine, flag, s->GetResult());
}

void SetSlideLayerColors(EventSceneHooks* scene, int page, uint32_t track, uint32_t trackActive, uint32_t knob,
                         uint32_t knobActive, const std::string& picture) {
  C_SlideLayer* s = SliderForPage(scene, page);
  if (!s) return;
  s->SetColours(track, trackActive, knob, knobActive);
  if (!picture.empty()) {
    // The texture in slot 0 is released before the new picture is set into the same slot; in the
    // other order the release would hit the new picture.
    s->ReleaseTexture(0);
    s->SetPicture(picture.c_str(), nullptr, 0);
  }
}

void SetupSlideLayer(EventSceneHooks* scene, int page, float width, float height, float x, float y, bool vertical,
                     float knobWidth, float knobHeight, int minimum, int maximum, int initial) {
  if (!scene || page < 0) return;
  SceneWindowList& list = scene->Windows().slideList;
  // Each round adds one slider, so an empty list and page 2 give sliders 0, 1 and 2, and the last
  // is set up. The return on failure is needed to end the loop, since the list would otherwise
  // never reach the wanted length.
  while (static_cast<int>(list.size()) < page + 1)
    if (!AppendSlider(list)) return;
  auto* s = dynamic_cast<C_SlideLayer*>(*std::next(list.begin(), page));
  if (!s) return;
  s->SetWindow(kWindowSlider, width, height, x, y, 0, 0);
  // The axis stands between minimum and maximum in this call, unlike the order of this function's
  // own parameters.
  s->SetRange(knobWidth, knobHeight, minimum, vertical ? SlideAxis::kVertical : SlideAxis::kHorizontal, maximum,
              initial);
  s->ClearChildren();
}

// Script functions -----------------------------------------------------------------------

namespace {

// Null without an engine. Wrappers that use this instead of Engine do nothing in that case, rather
// than raising a script error.
EventSceneHooks* EngineScene() { return g_EventMain ? g_EventMain->Scene() : nullptr; }

C_EventMain& Engine(lua_State* L) {
  // luaL_error does not return to its caller, so the dereference below is reached only with an
  // engine.
  if (!g_EventMain) luaL_error(L, "no event engine");
  return *g_EventMain;
}

// A text copied into a buffer of `bytes` bytes keeps at most bytes - 1 of them.
std::string CheckText(lua_State* L, int index, size_t bytes = 0) {
  // The length comes from Lua and not from a terminating zero, so zero bytes inside the text are
  // kept. A bytes value of 0 means no limit; 255 cuts a text of 300 bytes to 254. Lua also accepts
  // a number here and turns it into text.
  size_t n = 0;
  const char* s = luaL_checklstring(L, index, &n);
  if (bytes && n > bytes - 1) n = bytes - 1;
  return std::string(s, n);
}
// Type names held in 8-byte buffers: a longer name names no window at all, rather than
// a cut one naming another ("MULTI_BT" is not "MULTI_BTN").
std::string CheckShortType(lua_State* L, int index) {
  // Seven characters are the most that pass, so "SLIDE" and "SELBTN" get through, while
  // "MULTI_BTN" with its nine does not. Functions that read types this way cannot reach such
  // windows.
  std::string t = CheckText(L, index);
  return t.size() > 7 ? std::string() : t;
}
int CheckInt(lua_State* L, int index) { return static_cast<int>(luaL_checkinteger(L, index)); }
float CheckFloat(lua_State* L, int index) { return static_cast<float>(luaL_checknumber(L, index)); }

// These are buffer sizes with the terminating zero counted in, so CheckText keeps 254 and 127
// bytes.
constexpr size_t kNameBuffer = 255;
constexpr size_t kHoverBuffer = 128;

// The returned 1 is the number of results, which tells Lua to take the pushed 0 as the function's
// value. Functions that return a plain 0 give the script no value at all.
int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

// Windows in general.

int ScShowWindow(lua_State* L) {
  // ArgFromLast is given the number of arguments the function expects and a position counted from
  // 0, and yields the stack index to read. The count must be the same in every call within one
  // function.
  std::string type = CheckText(L, ArgFromLast(L, 3, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  bool show = CheckInt(L, ArgFromLast(L, 3, 2)) != 0;
  // The result of Find goes on without a test here and in OpenOrClose, so the functions called
  // must accept null for a missing window.
  SetWindowVisible(Find(EngineScene(), type, page), show ? 1 : 0);
  return PushZero(L);
}

// Shared body of the two functions below, so that opening and closing read their arguments alike.
int OpenOrClose(lua_State* L, bool open) {
  std::string type = CheckText(L, ArgFromLast(L, 3, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  int32_t ms = CheckInt(L, ArgFromLast(L, 3, 2));
  C_WindowLayer* w = Find(EngineScene(), type, page);
  if (open) OpenWindowAndChildren(w, ms);
  else CloseWindowAndChildren(w, ms);
  return PushZero(L);
}
int ScOpenWindow(lua_State* L) { return OpenOrClose(L, true); }
int ScCloseWindow(lua_State* L) { return OpenOrClose(L, false); }

enum class Activation { kWindowOn, kWindowOff, kSelectOn, kSelectOff };
int Activate(lua_State* L, Activation a) {
  std::string type = CheckText(L, ArgFromLast(L, 2, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 2, 1));
  // Deactivating needs only the scene, yet all four forms go through Engine, so each raises the
  // script error when there is no engine. The arguments are read first, so a wrong argument is
  // reported before that.
  C_EventMain& engine = Engine(L);
  EventSceneHooks* scene = engine.Scene();
  switch (a) {
    case Activation::kWindowOn: SetWindowActive(engine, scene, type, page); break;
    case Activation::kWindowOff: SetWindowNotActive(scene, type, page); break;
    case Activation::kSelectOn: SetSelectActive(engine, scene, type, page); break;
    case Activation::kSelectOff: SetSelectNotActive(scene, type, page); break;
  }
  return PushZero(L);
}
int ScWindowActive(lua_State* L) { return Activate(L, Activation::kWindowOn); }
int ScWindowNotActive(lua_State* L) { return Activate(L, Activation::kWindowOff); }
int ScSelectActive(lua_State* L) { return Activate(L, Activation::kSelectOn); }
int ScSelectNotActive(lua_State* L) { return Activate(L, Activation::kSelectOff); }

int ScSetUVWindow(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 6, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 6, 1));
  float v[4];
  // All numbers are read before the window is looked up, so a wrong argument raises its error even
  // if the window is missing. The order is U offset, V offset, U scale, V scale.
  for (int i = 0; i < 4; ++i) v[i] = CheckFloat(L, ArgFromLast(L, 6, 2 + i));
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) {
    LayerPage* p = w->Front();
    p->uvTransform = 1;
    p->uvOffsetU = v[0];
    p->uvOffsetV = v[1];
    p->uvScaleU = v[2];
    p->uvScaleV = v[3];
  }
  return PushZero(L);
}

int ScSetPopupText(lua_State* L) {
  // Arguments are taken from the first here, not through ArgFromLast, and the popup text has no
  // length limit.
  std::string type = CheckShortType(L, 1);
  int page = CheckInt(L, 2);
  std::string text = CheckText(L, 3);
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) w->SetPopupText(text.c_str());
  return PushZero(L);
}

int Bind(lua_State* L, bool bind) {
  std::string type = CheckShortType(L, ArgFromLast(L, 4, 0));
  int page = CheckInt(L, ArgFromLast(L, 4, 1));
  std::string parentType = CheckShortType(L, ArgFromLast(L, 4, 2));
  int parentPage = CheckInt(L, ArgFromLast(L, 4, 3));
  EventSceneHooks* scene = EngineScene();
  C_WindowLayer* child = Find(scene, type, page);
  C_WindowLayer* parent = Find(scene, parentType, parentPage);
  // Both windows must exist; if either is missing, no binding is made or undone. The first pair of
  // arguments is the child, the second the parent.
  if (child && parent) {
    if (bind) C_WindowLayer::BindToParent(child, parent);
    else C_WindowLayer::UnbindFromParent(child, parent);
  }
  return PushZero(L);
}
int ScBindWindow(lua_State* L) { return Bind(L, true); }
int ScResetBindWindow(lua_State* L) { return Bind(L, false); }

int ScAddClickCommand(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 3, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  std::string line = CheckText(L, ArgFromLast(L, 3, 2), kNameBuffer);
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) w->AddClickCommand(line.c_str());
  return PushZero(L);
}

// The fifth argument is a picture name, or the number of one of the pick-up character
// pictures 0 to 10 (any other number: no picture).
int ScSetPickupData(lua_State* L) {
  std::string type = CheckText(L, 1, kNameBuffer);
  int page = CheckInt(L, 2);
  std::string name = CheckText(L, 3, kNameBuffer);
  std::string second = CheckText(L, 4, kNameBuffer);
  std::string third;
  // lua_type looks at the real type, so the number 5 gives "pickChara_5.png" while the text "5" is
  // taken as a picture name. The number 11 leaves the name empty, and the entry is still added.
  if (lua_type(L, 5) == LUA_TNUMBER) {
    int n = CheckInt(L, 5);
    if (n >= 0 && n <= 10) third = "pickChara_" + std::to_string(n) + ".png";
  } else {
    third = CheckText(L, 5, kNameBuffer);
  }
  C_WindowLayer* w = Find(EngineScene(), type, page);
  // An empty first name adds no entry; the other two texts may be empty.
  if (w && !name.empty()) w->AddPickupData(name.c_str(), second.c_str(), third.c_str());
  return PushZero(L);
}

// Buttons and keyboard operation.

int ScSetButtonEvent(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 7, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 7, 1));
  std::string file = CheckText(L, ArgFromLast(L, 7, 2), kNameBuffer);
  std::string label = CheckText(L, ArgFromLast(L, 7, 3), kNameBuffer);
  // The hover texts have the smaller limit of 127 bytes each, against 254 for the click target.
  std::string fileOnMouse = CheckText(L, ArgFromLast(L, 7, 4), kHoverBuffer);
  std::string labelOnMouse = CheckText(L, ArgFromLast(L, 7, 5), kHoverBuffer);
  bool call = CheckInt(L, ArgFromLast(L, 7, 6)) != 0;
  AttachButtonEvents(EngineScene(), file, label, type, page, fileOnMouse, labelOnMouse, call);
  return PushZero(L);
}

int ScAddTabStopButton(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 2, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 2, 1));
  AddKeyOperationButton(EngineScene(), type, page);
  return PushZero(L);
}

int ScClearTabStopButton(lua_State* L) {
  if (EventSceneHooks* scene = EngineScene()) scene->ClearKeyOperationButtons();
  return PushZero(L);
}

int ScSetTabStopButtonKey(lua_State* L) {
  bool on[4];
  // All four switches are read first and then set in one call, so a wrong argument cannot leave
  // only some of them changed.
  for (int i = 0; i < 4; ++i) on[i] = CheckInt(L, ArgFromLast(L, 4, i)) != 0;
  if (EventSceneHooks* scene = EngineScene()) scene->SetKeyOperationSwitches(on[0], on[1], on[2], on[3]);
  return PushZero(L);
}

// Selections.

int ScAddSelect(lua_State* L) {
  // Reading it still matters: a value that is neither text nor number raises a script error, and
  // it counts as one of the four expected arguments.
  CheckText(L, ArgFromLast(L, 4, 0));  // the list: read, not used
  std::string text = CheckText(L, ArgFromLast(L, 4, 1), kNameBuffer);
  std::string file = CheckText(L, ArgFromLast(L, 4, 2), kNameBuffer);
  std::string label = CheckText(L, ArgFromLast(L, 4, 3), kNameBuffer);
  AddSelect(Engine(L), text, file, label);
  return PushZero(L);
}

int ScCommitSelect(lua_State* L) {
  int page = CheckInt(L, ArgFromLast(L, 1, 0));
  C_EventMain& engine = Engine(L);
  // Shows what earlier ScAddSelect calls collected. The page is named only here, so one set of
  // choices can go to whichever selection window is committed.
  ShowSelectChoices(engine, engine.Scene(), page);
  return PushZero(L);
}

int ScClearSelect(lua_State* L) {
  int page = CheckInt(L, ArgFromLast(L, 1, 0));
  C_EventMain& engine = Engine(L);
  ClearSelect(engine, engine.Scene(), page);
  return PushZero(L);
}

// Null when the page has no window or one that is not a button grid; each function below tests for
// that and then leaves the grid alone.
C_SelButtonsLayer* Grid(int page) { return FindAs<C_SelButtonsLayer>(EngineScene(), "SELBTN", page); }

int ScAddSelectButtonsItem(lua_State* L) {
  int page = CheckInt(L, 1);
  std::string text = CheckText(L, 2, kNameBuffer);
  std::string file = CheckText(L, 3, kNameBuffer);
  std::string label = CheckText(L, 4, kNameBuffer);
  // Items go straight into the grid, without the engine's choice list and without a commit step.
  // The script gives text, file, label, but AddItem takes the text last.
  if (C_SelButtonsLayer* g = Grid(page)) g->AddItem(file.c_str(), label.c_str(), text.c_str());
  return PushZero(L);
}

int ScSetSelectButtonLayout(lua_State* L) {
  int page = CheckInt(L, 1);
  float marginLeft = CheckFloat(L, 2), marginTop = CheckFloat(L, 3);
  int columns = CheckInt(L, 4), visible = CheckInt(L, 5);
  float columnSpace = CheckFloat(L, 6), rowSpace = CheckFloat(L, 7);
  // The script gives the margins before the column and visible counts, while SetLayout takes the
  // counts first, so the order here is deliberate.
  if (C_SelButtonsLayer* g = Grid(page)) g->SetLayout(columns, visible, marginLeft, marginTop, columnSpace, rowSpace);
  return PushZero(L);
}

int ScSetSelectButtonParts(lua_State* L) {
  int page = CheckInt(L, 1);
  std::string file = CheckText(L, 2, kNameBuffer);
  float width = CheckFloat(L, 3), height = CheckFloat(L, 4);
  if (C_SelButtonsLayer* g = Grid(page)) g->SetButtonParts(file.c_str(), width, height);
  return PushZero(L);
}

int ScSetPopupTextSelButton(lua_State* L) {
  int page = CheckInt(L, 1);
  int item = CheckInt(L, 2);
  std::string text = CheckText(L, 3);
  if (C_SelButtonsLayer* g = Grid(page)) g->SetItemPopupText(item, text.c_str());
  return PushZero(L);
}

int ScGetSelectButtonLastNo(lua_State* L) {
  int page = CheckInt(L, 1);
  C_SelButtonsLayer* g = Grid(page);
  // -1 stands for a missing grid, which keeps it apart from index 0, the first item.
  lua_pushnumber(L, g ? g->clickedIndex : -1);
  return 1;
}

// Check buttons and sliders: no value back to the script.

int ScSetCheckButtonChecked(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 3, 0));
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  std::string value = CheckText(L, ArgFromLast(L, 3, 2));
  SetCheckStateFromString(EngineScene(), type, page, value);
  return 0;
}

int ScGetCheckButtonChecked(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 3, 0));
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  std::string flag = CheckText(L, ArgFromLast(L, 3, 2), kNameBuffer);
  C_EventMain& engine = Engine(L);
  // The returned state is dropped: the script gets the answer only through the flag, which stays
  // unchanged if the check button is missing.
  StoreCheckStateInFlag(engine, engine.Scene(), type, page, flag);
  return 0;
}

int ScSetSlideValue(lua_State* L) {
  int page = CheckInt(L, ArgFromLast(L, 2, 0));
  int value = CheckInt(L, ArgFromLast(L, 2, 1));
  SetSlideLayerValue(EngineScene(), page, value);
  return 0;
}

int ScGetSlideValue(lua_State* L) {
  int page = CheckInt(L, ArgFromLast(L, 2, 0));
  std::string flag = CheckText(L, ArgFromLast(L, 2, 1), kNameBuffer);
  C_EventMain& engine = Engine(L);
  StoreSlideValueInFlag(engine, engine.Scene(), page, flag);
  return 0;
}

// A colour text of at most 15 characters, its base from its prefix (0x hexadecimal, 0
// octal, else decimal); what does not read as a number is 0.
uint32_t CheckColourText(lua_State* L, int index) {
  std::string t = CheckText(L, index, 16);
  // Base 0 makes the prefix decide: "0xFF" is 255, "010" is 8 and "10" is 10. Reading stops at the
  // first character that does not fit, so "12ab" gives 12.
  return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 0));
}

int ScSetSlideColor(lua_State* L) {
  int page = CheckInt(L, ArgFromLast(L, 5, 0));
  uint32_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = CheckColourText(L, ArgFromLast(L, 5, 1 + i));
  // The empty picture name keeps the knob's present picture, so this call changes colours only.
  SetSlideLayerColors(EngineScene(), page, c[0], c[1], c[2], c[3], "");
  return 0;
}

int ScSetSlideData(lua_State* L) {
  // Holds the expected count of eleven in one place, so the reads below name only their position;
  // a new argument means changing the count here as well.
  auto at = [L](int k) { return ArgFromLast(L, 11, k); };
  int page = CheckInt(L, at(0));
  float width = CheckFloat(L, at(1)), height = CheckFloat(L, at(2));
  float x = CheckFloat(L, at(3)), y = CheckFloat(L, at(4));
  bool vertical = CheckInt(L, at(5)) != 0;
  float knobWidth = CheckFloat(L, at(6)), knobHeight = CheckFloat(L, at(7));
  int minimum = CheckInt(L, at(8)), maximum = CheckInt(L, at(9)), initial = CheckInt(L, at(10));
  SetupSlideLayer(EngineScene(), page, width, height, x, y, vertical, knobWidth, knobHeight, minimum, maximum,
                  initial);
  return 0;
}

// Text settings of a window.

int ScSetTextAreaWindow(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 6, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 6, 1));
  float v[4];
  for (int i = 0; i < 4; ++i) v[i] = CheckFloat(L, ArgFromLast(L, 6, 2 + i));
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) w->SetTextArea(v[0], v[1], v[2], v[3]);
  return PushZero(L);
}

int ScSetFontWindow(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 6, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 6, 1));
  int fontType = CheckInt(L, ArgFromLast(L, 6, 2));
  int size = CheckInt(L, ArgFromLast(L, 6, 3));
  std::string face = CheckText(L, ArgFromLast(L, 6, 4), kNameBuffer);
  int bold = CheckInt(L, ArgFromLast(L, 6, 5));
  if (C_WindowLayer* w = Find(EngineScene(), type, page))
    w->SetFont(static_cast<uint8_t>(fontType), size, face.c_str(), bold);
  return PushZero(L);
}

int ScSetFontMargin(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 4, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 4, 1));
  int marginW = CheckInt(L, ArgFromLast(L, 4, 2)), marginH = CheckInt(L, ArgFromLast(L, 4, 3));
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) w->SetPitch(marginW, marginH);
  return PushZero(L);
}

int ScSetFontSpeedWindow(lua_State* L) {
  std::string type = CheckText(L, ArgFromLast(L, 3, 0), kNameBuffer);
  int page = CheckInt(L, ArgFromLast(L, 3, 1));
  float speed = CheckFloat(L, ArgFromLast(L, 3, 2));
  // The number is stored unchanged as a time per character, so going by that field a larger value
  // means slower text.
  if (C_WindowLayer* w = Find(EngineScene(), type, page)) w->secondsPerChar = speed;
  return PushZero(L);
}

}  // namespace

// The functions sit in an unnamed namespace, so this table is how other code reaches them. Its own
// name is visible outside because the header declares it extern; a const array is otherwise local
// to its file. The null pair marks the end for Lua's registration loop, so new entries must go
// before it.
const luaL_Reg kControlScriptFunctions[] = {
    {"ScShowWindow", ScShowWindow},
    {"ScOpenWindow", ScOpenWindow},
    {"ScCloseWindow", ScCloseWindow},
    {"ScWindowActive", ScWindowActive},
    {"ScWindowNotActive", ScWindowNotActive},
    {"ScSelectActive", ScSelectActive},
    {"ScSelectNotActive", ScSelectNotActive},
    {"ScSetUVWindow", ScSetUVWindow},
    {"ScSetPopupText", ScSetPopupText},
    {"ScBindWindow", ScBindWindow},
    {"ScResetBindWindow", ScResetBindWindow},
    {"ScAddClickCommand", ScAddClickCommand},
    {"ScSetPickupData", ScSetPickupData},
    {"ScSetButtonEvent", ScSetButtonEvent},
    {"ScAddTabStopButton", ScAddTabStopButton},
    {"ScClearTabStopButton", ScClearTabStopButton},
    {"ScSetTabStopButtonKey", ScSetTabStopButtonKey},
    {"ScAddSelect", ScAddSelect},
    {"ScCommitSelect", ScCommitSelect},
    {"ScClearSelect", ScClearSelect},
    {"ScAddSelectButtonsItem", ScAddSelectButtonsItem},
    {"ScSetSelectButtonLayout", ScSetSelectButtonLayout},
    {"ScSetSelectButtonParts", ScSetSelectButtonParts},
    {"ScSetPopupTextSelButton", ScSetPopupTextSelButton},
    {"ScGetSelectButtonLastNo", ScGetSelectButtonLastNo},
    {"ScSetCheckButtonChecked", ScSetCheckButtonChecked},
    {"ScGetCheckButtonChecked", ScGetCheckButtonChecked},
    {"ScSetSlideValue", ScSetSlideValue},
    {"ScGetSlideValue", ScGetSlideValue},
    {"ScSetSlideColor", ScSetSlideColor},
    {"ScSetSlideData", ScSetSlideData},
    {"ScSetTextAreaWindow", ScSetTextAreaWindow},
    {"ScSetFontWindow", ScSetFontWindow},
    {"ScSetFontMargin", ScSetFontMargin},
    {"ScSetFontSpeedWindow", ScSetFontSpeedWindow},
    {nullptr, nullptr},
};
