// The checkpoint of the story as it runs, and the load that rebuilds a scene from a game
// slot. A load restores no memory image: it rebuilds the layers through the same steps
// the scripts use, so whatever a script could show, a load shows the same way.
//
// Sections: the checkpoint; the load (pictures, windows, the engine's state).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/stand_chara_offsets.h"
#include "gfx2d/fade.h"
#include "save/ally_status.h"
#include "save/game_slot_file.h"
#include "save/load_replay_steps.h"
#include "scene/base_scene.h"
#include "script/control_functions.h"
#include "script/picture_functions.h"
#include "script/window_functions.h"
#include "script/window_registry.h"

namespace {

// Each list of the record follows the scene's list: entries added or dropped to match it,
// entry n captured from window n.
template <class State, class List, class Capture>
void CaptureList(std::vector<State>& out, const List& list, Capture capture) {
  out.resize(list.size());
  size_t n = 0;
  for (auto* layer : list) {
    out[n].Reset();
    capture(out[n], *layer);
    ++n;
  }
}

// The load's log: one text printed at its end. A line that would make it longer than the
// log holds is dropped, never cut.
struct LoadLog {
  static constexpr size_t kMax = 1023;
  std::string text;
  template <class... Args>
  void Add(const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    if (text.size() + std::strlen(line) <= kMax) text += line;
  }
};

}  // namespace

// ---- the checkpoint ----

void C_BaseScene::UpdateCheckpoint() {
  if (!saveUpdate) return;
  SaveStateRecord& c = g_Checkpoint;
  c.Reset();
  c.callStackFiles.reserve(99);
  c.callStackLines.reserve(99);
  if (C_EventMain* e = engine ? engine : g_EventMain) {
    e->GetSaveState(c.eventFile, c.eventLine, c.callStackFiles, c.callStackLines);
    c.drawWindowType = e->textTargetType;
    c.drawWindowIndex = e->textTargetPage;
    c.historyAdd = e->history.add;
    c.historyLock = e->historyLock != 0;
  }
  DebugPrintf("<\x8f\xf3\x91\xd4\x82\xf0\x88\xea\x92\x55\x95\xdb\x91\xb6>:(%d)\n", c.eventLine);  // <状態を一旦保存>
  if (pictures.background) c.background.Capture(*pictures.background);
  CaptureList(c.stands, pictures.standList, [](LayerState& s, C_SolidCharaLayer& l) { s.Capture(l); });
  auto whole = [](WindowState& s, SceneWindow& w) {
    s.Capture(w);
    s.enabled = true;
  };
  CaptureList(c.mesWindows, windows.mesList, whole);
  // A selection that is not in use keeps no state: a load closes and disables it.
  CaptureList(c.selWindows, windows.selList, [](WindowState& s, SceneWindow& w) {
    if (w.IsEnabled()) s.Capture(w);
  });
  CaptureList(c.plnWindows, windows.plnList, whole);
  CaptureList(c.btnWindows, windows.btnList, whole);
  CaptureList(c.sliders, windows.slideList, [](SlideState& s, SceneWindow& w) {
    if (C_SlideLayer* slider = AsSlider(&w)) s.Capture(*slider);
  });
  CaptureList(c.checks, windows.checkList, [](CheckState& s, SceneWindow& w) {
    s.Capture(w);
    if (C_CheckButtonLayer* check = AsCheckButton(&w)) s.ticked = check->checked != 0;
    s.enabled = true;
  });
}

void C_BaseScene::ResetSaveRecords() {
  g_Checkpoint.Reset();
  g_SaveRecord.Reset();
}

// ---- the load ----

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kLoadFadeMs = 200;
// Mesh and picture loads of the replay are immediate: the first frame after a load is
// left out and the rebuilt scene fades in from white.
constexpr uint32_t kReplayFadeMs = 1;

void ApplyTextLayout(SceneWindow& w, const WindowState& s) {
  w.SetTextArea(s.textLeft, s.textTop, s.textRight, s.textBottom);
  w.SetFont(s.fontType, s.fontSize, s.fontFace.c_str(), s.fontWeight);
  w.secondsPerChar = s.charInterval;
  w.SetPitch(s.charSpacing, s.lineSpacing);
}

// A stored text goes back as it was written: it was shown with its variables put in and
// its voice tag cut out already, and must not be read as a script's text a second time.
void RestoreText(SceneWindow& w, const std::string& text) {
  w.SetText(text.c_str(), static_cast<int32_t>(text.size() + 1));
}

void ResetFromRecord(SceneWindowSet& set, const std::string& type, int n, const WindowState& s) {
  ResetWindow(set, type, n, s.name, SavedInt(s.width), SavedInt(s.height), s.x, s.y);
}

void OpenOrClose(SceneWindow& w, bool shown) {
  if (shown) OpenWindowAndChildren(&w, 0);
  else CloseWindowAndChildren(&w, 0);
}

// The list brought to n windows: missing ones set up as a script sets them up (their
// class, the list's growth, a selection's jump target, the scene), surplus ones at the
// end deleted. Sliders are made by their own set-up, one record at a time.
SceneWindowList& MatchWindowCount(SceneWindowSet& set, const std::string& type, size_t n) {
  SceneWindowList& list = *set.WindowList(type);
  while (list.size() > n) {
    SceneWindow* w = list.back();
    list.pop_back();
    delete w;
  }
  while (type != "SLIDE" && list.size() < n) {
    const size_t before = list.size();
    SetupWindow(set, type, static_cast<int>(before), "", 0, 0, 0.0f, 0.0f, false, true);
    if (list.size() == before) break;
  }
  return list;
}

SceneWindow* At(SceneWindowList& list, size_t n) {
  if (n >= list.size()) return nullptr;
  auto it = list.begin();
  std::advance(it, static_cast<long>(n));
  return *it;
}

void ReplayBackground(ScenePictureSet& set, const PictureState& bg, LoadLog& log) {
  if (bg.name.empty()) return;
  const int w = SavedInt(bg.width), h = SavedInt(bg.height);
  SetBG(&set, bg.name, w, h, bg.x, bg.y, 0.0f, static_cast<int>(kReplayFadeMs));
  log.Add("\x83\x8d\x81\x5b\x83\x68\x81\x83\x94\x77\x8c\x69\x8e\x77\x92\xe8\x81\x84\x81\x46%s:%d:%d\n",  // ロード＜背景指定＞：
          bg.name.c_str(), w, h);
}

// A touched picture of the record calls its first event as a menu over the story.
void RestoreLayerEvent(C_SolidCharaLayer& layer, const LayerState& s, LayerSceneHooks* owner) {
  if (s.events.empty()) return;
  layer.SetClickCallback(owner, &SceneCallMenuEvent);
  layer.AddEventString(s.events[0]);
}

void ReplayEventPicture(ScenePictureSet& set, const SaveStateRecord& r) {
  C_SolidEventLayer* ev = set.solidEvent;
  if (!ev) return;
  const LayerState& first = r.stands[0];
  const std::vector<std::string> parts = SavedEventParts(r);
  if (!parts.empty()) {
    ev->LoadComposite(first.name.c_str(), EventPartPositions(parts));
    ev->active = 1;
  } else {
    ev->LoadParts(first.name.c_str(), kReplayFadeMs, nullptr);
  }
  ev->SetPosition(first.x, first.y, 1.0f);
  ev->SetScale(1.0f, 1.0f);
  for (size_t i = 0; i < r.stands.size(); ++i) {
    C_SolidCharaLayer* layer = set.StandChara(static_cast<int>(i));
    if (!layer) break;
    layer->AttachScene(set.owner);
    layer->eventStrings.clear();
    layer->ownEvent.clear();
    RestoreLayerEvent(*layer, r.stands[i], set.owner);
  }
}

void ReplayStandCharas(ScenePictureSet& set, const SaveStateRecord& r, LoadLog& log) {
  if (set.solidEvent) set.solidEvent->active = 0;
  size_t i = 0;
  for (C_SolidCharaLayer* layer : set.standList) {
    if (i >= r.stands.size()) break;
    const LayerState& s = r.stands[i++];
    if (s.name.empty()) {
      layer->FadeAlpha(0, kReplayFadeMs, 0);
      layer->FrontMesh()->releasePending = 1;
      continue;
    }
    const std::string overlay = s.overlay.substr(0, s.overlay.find(','));
    int ox = 0, oy = 0;
    if (!overlay.empty()) GetCharaDiffPos(s.name.c_str(), &ox, &oy);
    layer->LoadStandChara(s.name.c_str(), overlay.empty() ? nullptr : overlay.c_str(), ox, oy, kReplayFadeMs, {}, {},
                          0, nullptr);
    LayerPage* p = layer->Front();
    p->x = s.x * g_LayoutScale;
    p->y = s.y * g_LayoutScale;
    p->z = g_LayoutScale;
    ReSizePage(p, s.width, s.height);
    layer->AttachScene(set.owner);
    RestoreLayerEvent(*layer, s, set.owner);
    log.Add("\x83\x8d\x81\x5b\x83\x68\x81\x83\x97\xa7\x82\xbf\x8a\x47\x8e\x77\x92\xe8\x81\x84\x81\x46%s:%d:%d\n",  // ロード＜立ち絵指定＞：
            s.name.c_str(), SavedInt(s.x), SavedInt(s.y));
  }
}

void ReplayPictures(ScenePictureSet& set, const SaveStateRecord& r, LoadLog& log) {
  ReplayBackground(set, r.background, log);
  // A record of more stand characters than a scene may hold is refused by the set:
  // the slots there are then filled as far as they go.
  if (set.standCharCount != static_cast<int>(r.stands.size())) set.InitStandCharas(static_cast<int>(r.stands.size()));
  if (set.standCharCount < 1 || r.stands.empty()) return;
  const bool eventPicture = std::any_of(r.stands.begin(), r.stands.end(),
                                        [](const LayerState& s) { return s.eventPart && !s.name.empty(); });
  if (eventPicture) ReplayEventPicture(set, r);
  else ReplayStandCharas(set, r, log);
}

void ReplayMessageWindows(C_EventMain& e, SceneWindowSet& set, const std::vector<WindowState>& records) {
  SceneWindowList& list = MatchWindowCount(set, "MES", records.size());
  e.history.add = true;
  for (size_t k = records.size(); k-- > 0;) {
    const WindowState& s = records[k];
    SceneWindow* w = At(list, k);
    if (!w || !s.enabled) continue;
    ResetFromRecord(set, "MES", static_cast<int>(k), s);
    if (!s.noTextLayout) {
      ApplyTextLayout(*w, s);
      RestoreText(*w, s.text);
    }
    OpenOrClose(*w, s.shown);
  }
}

void ReplaySelections(C_EventMain& e, EventSceneHooks& hooks, SceneWindowSet& set,
                      const std::vector<WindowState>& records) {
  SceneWindowList& list = MatchWindowCount(set, "SEL", records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const WindowState& s = records[k];
    SceneWindow* w = At(list, k);
    if (!w) continue;
    if (!s.enabled) {
      CloseWindowAndChildren(w, 0);
      w->SetEnabled(0);
      continue;
    }
    ResetFromRecord(set, "SEL", static_cast<int>(k), s);
    if (!s.noTextLayout) ApplyTextLayout(*w, s);
    RestoreText(*w, s.text);
    w->SetEventStrings(s.events);
    if (s.shown) {
      OpenWindowAndChildren(w, 0);
      SetSelectActive(e, &hooks, "SEL", static_cast<int>(k));
    } else {
      CloseWindowAndChildren(w, 0);
    }
  }
}

void ReplayPlainWindows(SceneWindowSet& set, const std::vector<WindowState>& records) {
  SceneWindowList& list = MatchWindowCount(set, "PLN", records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const WindowState& s = records[k];
    SceneWindow* w = At(list, k);
    if (!w || !s.enabled) continue;
    ResetFromRecord(set, "PLN", static_cast<int>(k), s);
    if (!s.noTextLayout) {
      ApplyTextLayout(*w, s);
      RestoreText(*w, s.text);
    }
    if (s.shown) {
      OpenWindowAndChildren(w, 0);
      w->Front()->colour = s.colour;
    } else {
      CloseWindowAndChildren(w, 0);
    }
    w->upper = s.upper ? 1 : 0;
  }
}

void ReplayButtons(SceneWindowSet& set, const std::vector<WindowState>& records) {
  SceneWindowList& list = MatchWindowCount(set, "BTN", records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const WindowState& s = records[k];
    SceneWindow* w = At(list, k);
    if (!w || !s.enabled) continue;
    ResetFromRecord(set, "BTN", static_cast<int>(k), s);
    if (!s.noTextLayout) {
      ApplyTextLayout(*w, s);
      if (!s.text.empty()) RestoreText(*w, s.text);
    }
    LayerPage* p = w->Front();
    p->uvOffsetU = s.texOffsetU;
    p->uvOffsetV = s.texOffsetV;
    p->uvScaleU = s.texScaleU;
    p->uvScaleV = s.texScaleV;
    w->clickCallback = ClickCallback{};
    w->AttachScene(set.owner);
    w->eventStrings.clear();
    if (!s.events.empty() && !s.events[0].empty()) {
      w->AddEventString(s.events[0]);
      w->SetClickCallback(set.owner, s.callFlag ? &SceneCallEvent : &SceneJumpEvent);
    }
    w->panelOwned = s.panelOwned ? 1 : 0;
    w->ClearClickCommands();
    if (!s.clickCommands.empty() && !s.clickCommands[0].empty())
      for (const std::string& line : s.clickCommands) w->AddClickCommand(line.c_str());
    OpenOrClose(*w, s.shown);
  }
}

void ReplaySliders(EventSceneHooks& hooks, SceneWindowSet& set, const std::vector<SlideState>& records) {
  MatchWindowCount(set, "SLIDE", records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const SlideState& s = records[k];
    const int n = static_cast<int>(k);
    SetupSlideLayer(&hooks, n, s.width, s.height, s.x, s.y, s.orientation != 0, s.knobWidth, s.knobHeight, s.minimum,
                    s.maximum, s.value);
    SetSlideLayerColors(&hooks, n, s.baseColour, s.baseActiveColour, s.knobColour, s.knobActiveColour, "");
    if (SceneWindow* w = At(set.slideList, k)) OpenOrClose(*w, s.shown);
  }
}

void ReplayChecks(EventSceneHooks& hooks, SceneWindowSet& set, const std::vector<CheckState>& records) {
  SceneWindowList& list = MatchWindowCount(set, "CHECK", records.size());
  for (size_t k = 0; k < records.size(); ++k) {
    const CheckState& s = records[k];
    SceneWindow* w = At(list, k);
    if (!w) continue;
    ResetFromRecord(set, "CHECK", static_cast<int>(k), s);
    SetCheckStateFromString(&hooks, "CHECK", static_cast<int>(k), s.ticked ? "true" : "false");
    OpenOrClose(*w, s.shown);
  }
}

// The message windows' settings script of the game ("2dMesWinSetting.evt") runs one step,
// then the first two message texts are put back over whatever it wrote.
void RunMessageWindowSettings(C_EventMain& e, SceneWindowSet& set, const SaveStateRecord& r) {
  e.flags.SetTempFlagNum("T_NotReturn", 1);
  e.JumpToLabel("2dMesWinSetting.evt", "");
  e.Update();
  e.history.add = false;
  for (size_t k = 0; k < 2 && k < r.mesWindows.size(); ++k)
    if (SceneWindow* w = At(set.mesList, k)) RestoreText(*w, r.mesWindows[k].text);
  e.history.add = true;
  if (!r.mesWindows.empty())
    if (SceneWindow* w = At(set.mesList, 0)) OpenOrClose(*w, r.mesWindows[0].shown);
}

// Every "E_" variable written again through the engine (names normalised); a name that
// is both a number and a text ends as the number.
void RewriteEventVariables(C_EventMain& e) {
  FlagStore& live = e.flags.EventFlags();
  const auto nums = live.nums;
  const auto strs = live.strs;
  for (const auto& [name, value] : strs) e.flags.SetEventFlagStr(name, value);
  for (const auto& [name, value] : nums) e.flags.SetEventFlagNum(name, value);
}

void RestoreLearnedSkills(const C_EventMain& e) {
  char name[64];
  for (int a = 0; a < kAllyCount; ++a) {
    for (size_t k = 0; k < g_AllySkills[a].size(); ++k) {
      std::snprintf(name, sizeof name, "E_SKL_Able_Cha%d_Learn[%zu]", a, k);
      g_AllySkills[a][k].learned = e.flags.GetEventFlagNum(name) > 0 ? 1 : 0;
    }
  }
}

bool PageShown(C_BaseLayer& layer) {
  LayerPage* p = layer.Front();
  return p->Alpha() > 0 && layer.shown && p->enabled;
}

}  // namespace

void C_BaseScene::LoadGameData(int slot) {
  // The scene is rebuilt within this frame; the next draw leaves it out once, so a
  // half-built scene is never shown, even when the slot could not be read.
  skipOneDraw = 1;
  g_SaveRecord.Reset();
  std::string why;
  if (!ReadGameData(slot, g_SaveRecord, &why)) {
    // Whatever the slot holds (missing, damaged, another game's): the game goes on as it was.
    g_SaveRecord.Reset();
    return;
  }
  C_EventMain* engineOfLoad = engine ? engine : g_EventMain;
  if (!engineOfLoad) return;
  C_EventMain& e = *engineOfLoad;
  const SaveStateRecord& r = g_SaveRecord;
  LoadLog log;

  ReplayPictures(pictures, r, log);
  ReplayMessageWindows(e, windows, r.mesWindows);
  ReplaySelections(e, *this, windows, r.selWindows);
  ReplayPlainWindows(windows, r.plnWindows);
  ReplayButtons(windows, r.btnWindows);
  ReplaySliders(*this, windows, r.sliders);
  ReplayChecks(*this, windows, r.checks);
  if (!IsBattleScene()) RunMessageWindowSettings(e, windows, r);

  // The menu script starts over: its saved line belongs to a menu page that is rebuilt.
  const bool mainMenu = r.eventFile == "mainmenu.evt";
  if (!r.eventFile.empty()) {
    log.Add("\x83\x8d\x81\x5b\x83\x68\x81\x83\x83\x43\x83\x78\x83\x93\x83\x67\x8e\x77\x92\xe8\x81\x84\x81\x46%s:%d\n",  // ロード＜イベント指定＞：
            r.eventFile.c_str(), r.eventLine);
    e.RestoreSaveState(r.eventFile, mainMenu ? 0 : r.eventLine, this, r.callStackFiles, r.callStackLines);
  }
  RewriteEventVariables(e);
  const FlagStore& events = e.flags.EventFlags();
  e.ExecCommandLine(HistorySettingLine(events));
  e.ExecCommandLine(AutoShakeLine(events));
  int depth = -1;
  IfLevel levels[IfStack::kLevels];
  SavedIfState(events, depth, levels);
  e.RestoreIfState(levels, depth);
  RestoreLearnedSkills(e);
  if (const std::string line = DrawWindowLine(r.drawWindowType, r.drawWindowIndex); !line.empty())
    e.ExecCommandLine(line);
  e.history.add = r.historyAdd;
  e.historyLock = r.historyLock ? 1 : 0;
  if (SceneWindow* h = windows.history) {
    h->shown = 0;
    h->SetAlpha(0, 0);
  }
  e.saveName = r.saveName;
  // Saving is always on after a load; the scene's next update takes a fresh checkpoint.
  saveUpdate = 1;
  checkpointRequest = 1;
  if (SceneWindow* mes = At(windows.mesList, 0)) {
    if (PageShown(*mes) && e.flags.GetEventFlagNum("E_STATUS_ISDISP") > 0) e.ShowDatePlace(false);
    e.placeNo = SavedInt(e.flags.GetEventFlagNum("E_NowPlaceNo"));
  }
  // Stand-in until the calendar's place table is read by the engine: today's character
  // places are not reloaded here.
  if (!mainMenu) {
    g_Fade.colour = kOpaqueWhite;
    g_Fade.duration = g_Fade.remaining = kLoadFadeMs;
    g_Fade.direction = -1;
    g_Fade.visible = 1;
    g_Fade.started = 0;
  }
  DebugPrintf("%s", log.text.c_str());
}
