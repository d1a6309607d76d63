// orvanta-harness: runs a game folder with nobody at the keyboard and no display server.
//
//   orvanta-harness --game DIR --frames N [--frame-ms MS] [--screen WxH] [--input FILE]
//                   [--shot FRAME:FILE.png ...] [--state FILE.json]
//                   [--state-at FRAME:FILE.json ...] [--null-gpu] [--audio-out FILE.wav]
//                   [--verify-rest] [--log-opens FILE] [--startup-steps] [--seed N]
//
// --seed N replaces the harness's fixed random seed (1), so that one run can show the
// random floors of other draws, each the same on every run.
// --log-opens writes one line for every file the engine opens through its file layer,
// from start-up to shut-down: "read", "write", "font" or "program-cache", a space, and
// the absolute path with its links resolved. Data and saves are "read" and "write";
// fonts (picked by fontconfig among the installed ones) and the compiled-program cache
// (in the user's cache folder) are named apart, as they are not game data.
// --verify-rest draws every frame the engine would keep from the frame before (nothing
// moved) and compares the two pictures; a difference is reported and fails the run.
// The start-up is the game's own, run inside DIR; only the clock (a fixed step per
// frame), the random seed, the screen-size answer, the message boxes (written to standard
// error and answered OK), the device pacing (off), the input (a journal) and the sound
// output (a loopback device rendered by the frame clock, never a real audio device; with
// --audio-out its mix is kept in a 44.1 kHz stereo 16-bit wave file) are replaced.
// --state writes the state dump (JSON) at the end of the run, --state-at the same dump
// right after the given frame ran (after that frame's screenshots), so that one run can
// show several stages. Exit status: 0 when all frames ran, 1 when the game failed or
// ended early, a sound, shot, state or opens-log file could not be written (the reason
// on standard error) or a kept frame differed, 2 on a usage error.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/render_device.h"
#include "core/startup_trace.h"
#include "gfx2d/fade.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "app/game_prog.h"
#include "core/globals.h"
#include "core/input_journal.h"
#include "app/screen_size_dialog.h"
#include "app/startup.h"
#include "audio/movie_player.h"
#include "audio/sound_capture.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "world3d/map_simple_pty.h"
#include "chara3d/anime_chara_factory.h"
#include "platform/clock.h"
#include "platform/image/png_write.h"
#include "platform/library_pin.h"
#include "platform/message_box.h"
#include "platform/movie/movie_stream.h"
#include "platform/open_log.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/event_main.h"
#include "world3d/astar_search.h"
#include "world3d/scene_conf.h"
#include "dump_dungeon.h"
#include "dump_checkpoint.h"
#include "dump_history_settings.h"
#include "dump_slots.h"
#include "dump_units.h"
#include "dump_battle.h"
#include "dump_calendar.h"
#include "dump_quest_board.h"

namespace {

constexpr uint32_t kHarnessSeed = 1;
constexpr uint32_t kClockStart = 1000;

struct Options {
  std::string game;
  int frames = -1;
  int frameMs = 17;
  int screenRow = 0;
  std::string input;
  std::multimap<int, std::string> shots;
  std::string state;
  std::multimap<int, std::string> statesAt;
  bool nullGpu = false;
  std::string audioOut;
  bool verifyRest = false;
  bool startupSteps = false;
  std::string logOpens;
  uint32_t seed = kHarnessSeed;
};

int Usage(const std::string& why) {
  std::fprintf(stderr, "orvanta-harness: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: orvanta-harness --game DIR --frames N [--frame-ms MS] [--screen WxH] [--input FILE]\n"
               "                       [--shot FRAME:FILE.png ...] [--state FILE.json]\n"
               "                       [--state-at FRAME:FILE.json ...] [--null-gpu] [--audio-out FILE.wav]\n"
               "                       [--verify-rest] [--log-opens FILE] [--startup-steps] [--seed N]\n"
               "  --shot FRAME:FILE.png       a screenshot after that frame (repeatable)\n"
               "  --state FILE.json           the state dump at the end of the run\n"
               "  --state-at FRAME:FILE.json  the state dump after that frame (repeatable)\n"
               "  --audio-out FILE.wav        the rendered sound, 44.1 kHz stereo 16-bit\n"
               "  --verify-rest               draw every frame kept at rest and compare it, byte for byte\n"
               "  --log-opens FILE            one line for each file the engine opens: use and resolved path\n"
               "  --startup-steps             on standard error, the time and memory at the end of each\n"
               "                              start-up step and of the first frame\n"
               "  --seed N                    the random seed instead of the fixed one (1)\n"
               "exit status: 0 all frames ran, 1 the game failed or ended early, 2 usage error\n");
  return 2;
}

bool ParseInt(const std::string& s, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end || v < 0 || v > 100000000) return false;
  *out = static_cast<int>(v);
  return true;
}

// FRAME:FILE, the form of --shot and --state-at.
bool ParseFrameFile(const std::string& v, int* frame, std::string* file) {
  size_t colon = v.find(':');
  if (colon == std::string::npos || !ParseInt(v.substr(0, colon), frame) || colon + 1 >= v.size()) return false;
  *file = v.substr(colon + 1);
  return true;
}

std::string Absolute(const std::string& path) {
  return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
}

// The dump keeps its keys in the order written, so that two dumps read alike.
using Json = nlohmann::ordered_json;

// Engine texts are code page 932; the dump is UTF-8 throughout.
Json EngineText(const std::string& cp932) { return sys::Cp932ToUtf8Lossy(cp932); }

// A script number: whole values as integers (as the scripts mostly hold them), others as
// they are; what JSON cannot hold (infinities, NaN) is written as null.
Json Number(double v) {
  if (!std::isfinite(v)) return nullptr;
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return static_cast<int64_t>(v);
  return v;
}

// Wall-clock milliseconds to the microsecond; finer digits are noise.
Json Millis(double ms) { return std::round(ms * 1000.0) / 1000.0; }

// The script engine's position, call stack and variables: `"event": {file, line, label},
// "waits": {ms, click, key, chara}, "call_stack": [{file, return_line}], "vars": [{store,
// name, num | text}]`, each store's entries in name order, numbers before texts. The waits
// tell what the line runner stands still for (a click the player owes, say).
void AddScriptState(Json& out) {
  const C_EventMain* e = g_EventMain;
  if (!e) {
    out["event"] = nullptr;
    out["waits"] = nullptr;
    out["call_stack"] = Json::array();
    out["vars"] = Json::array();
    return;
  }
  out["event"] = {{"file", EngineText(e->FileName())}, {"line", e->currentLine}, {"label", EngineText(e->CurrentLabel())}};
  out["waits"] = {{"ms", e->waits.waitMs}, {"click", int(e->waits.clickWait)}, {"key", e->waits.keyWait},
                  {"chara", int(e->waits.charaWait)}};
  Json calls = Json::array();
  const CallStack& stack = e->callStack;
  for (size_t i = 0; i < stack.files.size() && i < stack.returnLines.size(); ++i)
    calls.push_back({{"file", EngineText(stack.files[i])}, {"return_line", stack.returnLines[i]}});
  out["call_stack"] = calls;
  Json vars = Json::array();
  const char* names[] = {"temp", "event", "system"};
  const ScriptFlags::Family families[] = {ScriptFlags::kTemp, ScriptFlags::kEvent, ScriptFlags::kSystem};
  for (int f = 0; f < 3; ++f) {
    const FlagStore& store = e->flags.Store(families[f]);
    for (const auto& [name, v] : store.nums)
      vars.push_back({{"store", names[f]}, {"name", EngineText(name)}, {"num", Number(v)}});
    for (const auto& [name, v] : store.strs)
      vars.push_back({{"store", names[f]}, {"name", EngineText(name)}, {"text", EngineText(v)}});
  }
  out["vars"] = vars;
}

// The current scene's event state and the player's reading modes: `"scene_state":
// {event_state, prev_event_state, skip, skip_lock, auto, message_shown}`, or null.
Json SceneState() {
  const C_BaseScene* s = g_CurrentScene;
  if (!s) return nullptr;
  return {{"event_state", s->eventFields.eventState}, {"prev_event_state", s->eventFields.prevEventState},
          {"skip", int(s->skipMode)},  {"skip_lock", int(s->skipLock)},
          {"auto", int(s->autoMode)},  {"message_shown", int(s->messageShown)}};
}

// The current scene's windows and the engine's history: `"windows": [{type, page, shown,
// text}]` in list order (MES, SEL, PLN, BTN, CHECK, SELBTN, SLIDE, then the history
// window), `shown` whether it is drawn (not faded out), `text` what the typewriter has put
// on screen so far, and `"history":
// [{text, voice}]`, oldest first.
// The model cache: `"models": [{name, kind, references, frames, sets, loaded}]`, the
// built-in props first, then the static meshes and the skinned models by name.
void AddModelState(Json& out) {
  Json models = Json::array();
  if (g_AnimeCharaFactory)
    for (const ModelCacheEntryInfo& e : g_AnimeCharaFactory->Describe())
      models.push_back({{"name", EngineText(e.name)}, {"kind", e.kind}, {"references", e.references},
                        {"frames", e.frames}, {"sets", e.sets}, {"loaded", e.loaded}});
  out["models"] = models;
}

void AddWindowState(Json& out) {
  Json windows = Json::array();
  auto one = [&](const SceneWindow* w) {
    std::string typed;
    if (w->typingFinished) typed = w->text;
    else if (w->charIndex > 0) typed = w->text.substr(0, std::min<size_t>(w->text.size(), w->charIndex));
    auto* layer = const_cast<SceneWindow*>(w);
    // Whether the player sees it: a closed window fades out and keeps its master switch
    // on, so the switch alone would call every window ever opened shown.
    Json entry = {{"type", EngineText(w->type)}, {"page", w->page}, {"shown", layer->IsShown()}, {"text", EngineText(typed)}};
    // What the window's kind holds besides.
    if (const C_ButtonLayer* b = AsButton(layer)) entry["state"] = b->state;
    if (const C_CheckButtonLayer* c = AsCheckButton(layer)) entry["checked"] = bool(c->checked);
    if (const C_SlideLayer* sl = AsSlider(layer)) {
      entry["value"] = sl->value;
      entry["min"] = sl->minimum;
      entry["max"] = sl->maximum;
    }
    if (const C_SelWindowLayer* sel = AsSelWindow(layer)) {
      Json choices = Json::array();
      std::istringstream lines(sel->text);
      std::string line;
      for (int i = 0; i < sel->choiceCount; ++i) {
        if (!std::getline(lines, line)) line.clear();
        choices.push_back({{"text", EngineText(line)},
                           {"target", EngineText(std::string(layer->GetEventFile(i)) + "?" + layer->GetEventLabel(i))}});
      }
      entry["choices"] = choices;
      entry["hover"] = sel->hoverIndex;
    }
    if (const C_SelButtonsLayer* g = AsSelButtons(layer)) {
      Json items = Json::array();
      for (C_ButtonLayer* item : g->items)
        items.push_back({{"text", EngineText(item->text)}, {"target", EngineText(std::string(item->GetEventFile(0)) + "?" + item->GetEventLabel(0))}});
      entry["items"] = items;
      entry["clicked"] = g->clickedIndex;
    }
    return entry;
  };
  if (C_BaseScene* s = g_CurrentScene) {
    for (const SceneWindowList* l : {&s->windows.mesList, &s->windows.selList, &s->windows.plnList, &s->windows.btnList, &s->windows.checkList,
                                     &s->windows.selBtnList, &s->windows.slideList})
      for (const SceneWindow* w : *l) windows.push_back(one(w));
    if (s->windows.history) windows.push_back(one(s->windows.history));
  }
  out["windows"] = windows;
  // The dialog: whether it shows, which question it asks and the last answer (-1 none,
  // 0 yes, 1 no); the history view: open, and the entry its first row shows.
  Json dialog = nullptr, historyView = nullptr;
  if (C_BaseScene* s = g_CurrentScene) {
    if (C_DialogSet* d = s->windows.dialog) {
      const char* kind = d->exitOpen ? "exit" : d->saveOpen ? "save" : d->loadOpen ? "load" : d->scriptOpen ? "script" : nullptr;
      dialog = {{"shown", d->IsShown()}, {"kind", kind ? Json(kind) : Json(nullptr)}, {"answer", d->clickedButton}};
    }
    if (const C_HistoryWindowLayer* h = s->windows.history)
      historyView = {{"open", bool(h->opened)}, {"scroll", h->scrollPos}};
  }
  out["dialog"] = dialog;
  out["history_view"] = historyView;
  // The "MULTI" panel: whether it is open, which screen it shows ("config", "help", or
  // null for a panel of the scripts) and its children in use, list by list (plain,
  // buttons, sliders, check buttons) as "windows" gives them.
  Json panel = nullptr;
  if (C_BaseScene* s = g_CurrentScene)
    if (C_MultiWindowSet* p = s->windows.firstPanel) {
      const char* screen = p->panelId == kPanelConfig ? "config" : p->panelId == kPanelHelp ? "help" : nullptr;
      Json kids = Json::array();
      for (const auto* list : {&p->plainChildren, &p->buttonChildren, &p->sliderChildren, &p->checkChildren})
        for (const C_WindowLayer* w : *list)
          if (w && w->exists) kids.push_back(one(w));
      panel = {{"opened", bool(p->opened)}, {"shown", p->IsShown()}, {"screen", screen ? Json(screen) : Json(nullptr)},
               {"children", kids}};
    }
  out["panel"] = panel;
  Json history = Json::array();
  if (const C_EventMain* e = g_EventMain) {
    const MessageHistory& h = e->history;
    for (size_t i = 0; i < h.texts.size(); ++i)
      history.push_back({{"text", EngineText(h.texts[i])},
                         {"voice", EngineText(i < h.voices.size() ? h.voices[i] : std::string())}});
  }
  out["history"] = history;
}

// The current scene's pictures: `"pictures": {background: {picture, shown, alpha} | null,
// stand: [{slot, sldt, picture, composition, shown, alpha, x, y, swaying, sway, shaking}],
// event: {active, parts: [{part, picture, swaying, sway}]} | null, plain: [{index,
// picture, shown, alpha, upper, x, y}], place}`. Positions are design pixels from the
// screen centre; sway is this frame's sway vector of the front mesh (mesh units); a layer
// is shown while it is switched on and its front page is enabled and not transparent; the
// event's parts are those it has loaded; place is the place number.
Json PictureState() {
  Json out;
  const C_BaseScene* s = g_CurrentScene;
  auto visible = [](C_BaseLayer* l) {
    LayerPage* p = l->Front();
    return bool(l->shown && p->enabled && p->Alpha() > 0);
  };
  const float scale = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
  auto sway = [](const SolidMeshPage* m) {
    return Json::array({Number(std::round(m->swayOffset[0] * 1e5) / 1e5), Number(std::round(m->swayOffset[1] * 1e5) / 1e5)});
  };
  Json background = nullptr, stand = Json::array(), event = nullptr, plain = Json::array();
  if (s) {
    const ScenePictureSet& pics = s->pictures;
    if (C_BaseCharaLayer* bg = pics.background)
      background = {{"picture", EngineText(bg->Front()->name)}, {"shown", visible(bg)}, {"alpha", bg->Front()->Alpha()}};
    for (int n = 0; n < pics.standCharCount; ++n) {
      C_SolidCharaLayer* c = pics.StandChara(n);
      if (!c) continue;
      LayerPage* p = c->Front();
      const SolidMeshPage* m = c->FrontMesh();
      stand.push_back({{"slot", n}, {"sldt", EngineText(c->sldtName)}, {"picture", EngineText(p->name)},
                       {"composition", EngineText(c->compositionKey)}, {"shown", visible(c) && m->HasPositions()},
                       {"alpha", p->Alpha()}, {"x", Number(p->x / scale)}, {"y", Number(p->y / scale)},
                       {"swaying", bool(m->autoSway)}, {"sway", sway(m)}, {"shaking", m->shakeMs > 0}});
    }
    if (const C_SolidEventLayer* ev = pics.solidEvent) {
      Json parts = Json::array();
      for (int k = 0; k < kEventPartCount; ++k) {
        C_SolidCharaLayer* part = ev->Part(k);
        if (!part || !ev->partShown[k]) continue;
        parts.push_back({{"part", k}, {"picture", EngineText(part->Front()->name)},
                         {"swaying", bool(part->FrontMesh()->autoSway)}, {"sway", sway(part->FrontMesh())}});
      }
      event = {{"active", bool(ev->active)}, {"parts", parts}};
    }
    int index = 0;
    for (C_BaseCharaLayer* l : pics.plainPictures)
      plain.push_back({{"index", index++}, {"picture", EngineText(l->Front()->name)}, {"shown", visible(l)},
                       {"alpha", l->Front()->Alpha()}, {"upper", bool(l->upper)}, {"x", Number(l->Front()->x / scale)},
                       {"y", Number(l->Front()->y / scale)}});
  }
  out["background"] = background;
  out["stand"] = stand;
  out["event"] = event;
  out["plain"] = plain;
  out["place"] = g_EventMain ? Json(g_EventMain->placeNo) : Json(nullptr);
  return out;
}

win::InputEvent ToInputEvent(const JournalEvent& j, int* lastX, int* lastY) {
  using win::MouseButton;
  win::InputEvent e;
  switch (j.kind) {
    case JournalEvent::Move: e = win::MoveEvent(j.x, j.y); break;
    case JournalEvent::Down: e = win::ButtonEvent(MouseButton::Left, true, j.x, j.y); break;
    case JournalEvent::Up: e = win::ButtonEvent(MouseButton::Left, false, j.x, j.y); break;
    case JournalEvent::RDown: e = win::ButtonEvent(MouseButton::Right, true, j.x, j.y); break;
    case JournalEvent::RUp: e = win::ButtonEvent(MouseButton::Right, false, j.x, j.y); break;
    case JournalEvent::DClick: e = win::ButtonEvent(MouseButton::Left, true, j.x, j.y, 2); break;
    case JournalEvent::Wheel: e = win::WheelEvent(j.wheel, *lastX, *lastY); break;
    case JournalEvent::Key:
      e.type = win::EventType::KeyDown;
      e.key = j.vk;
      break;
    case JournalEvent::KeyUp:
      e.type = win::EventType::KeyUp;
      e.key = j.vk;
      break;
    case JournalEvent::Drop: e = win::DropEvent(j.path); break;
  }
  if (j.kind != JournalEvent::Wheel && j.kind != JournalEvent::Key && j.kind != JournalEvent::KeyUp &&
      j.kind != JournalEvent::Drop) {
    *lastX = j.x;
    *lastY = j.y;
  }
  return e;
}

bool WriteShot(const std::string& path) {
  if (!g_Device) return false;
  std::vector<uint32_t> pixels;
  uint32_t w = 0, h = 0;
  if (gpu::Failed(g_Device->ReadBackBuffer(&pixels, &w, &h)) || w == 0 || h == 0) return false;
  return img::WritePng(path, pixels.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w));
}

// The sound of a headless run. Chosen before start-up so that the player never opens a
// real audio device; rendered after every frame that ran, by that frame's milliseconds.
void ChooseHeadlessSound() { SoundCapture::UseLoopbackOutput(); }

// Seconds to the millisecond; what JSON cannot hold (a length not known yet) is null.
Json Seconds(double s) {
  if (!std::isfinite(s) || s > 1e9) return nullptr;
  return std::round(s * 1000.0) / 1000.0;
}

// Movies decode on the main thread, each frame up to the fixed clock before the frame is
// drawn, so screenshots and the rendered sound of a movie are the same on every run.
void ChooseHeadlessMovies() { movie::SetDecodeOnCaller(true); }

// A path search runs on its own thread; on the fixed frame clock the poll waits for it,
// so a route arrives in the frame it was asked in, on every run.
void ChooseHeadlessPathSearch() { AStarSetWaitForSearch(true); }

// A colour as 0xAARRGGBB text, the way the data and the scripts write it.
std::string ArgbText(uint32_t argb) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", argb);
  return buf;
}

// The dump's "lighting" key: light 0 of the scene's lighting (its type: 1 point, 2 spot,
// 3 directional), the ambient colour and the linear fog.
Json LightingState() {
  const C_SceneConf& c = g_SceneConf;
  const gpu::Light& l = c.light;
  return {{"light_type", static_cast<int>(l.type)},
          {"direction", {l.direction.x, l.direction.y, l.direction.z}},
          {"diffuse", {l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a}},
          {"ambient", ArgbText(c.ambient)},
          {"fog_colour", ArgbText(c.fogColour)},
          {"fog_start", c.fogStart},
          {"fog_end", c.fogEnd}};
}

// The dump's "path_search" key: whether a search runs, whether a found path waits to be
// taken, and its length. Read only while no search runs (the search owns its state then).
Json PathSearchState() {
  const bool running = g_PathSearchRunning.load(std::memory_order_acquire) != 0;
  const bool done = !running && g_PathSearchDone.load(std::memory_order_acquire) != 0;
  return {{"running", int(running)}, {"done", int(done)}, {"length", running ? 0 : g_PathLength}};
}

// The dump's "movie" key: whether a movie plays, whether a click skips it, its position
// and stop time in seconds, and the pictures shown of it so far.
Json MovieState() {
  const MoviePlayer* m = g_MoviePlayer;
  if (!m) return nullptr;
  return {{"playing", int(m->playing)},
          {"skippable", int(m->cancelable)},
          {"position", Seconds(m->currentPosition)},
          {"stop_time", Seconds(m->stopTime)},
          {"frames_shown", m->framesShown}};
}

Json Vec3Json(const m3d::Vec3& v) { return Json::array({v.x, v.y, v.z}); }

// The battle scene, or null in any other scene.
const C_SceneGame_Dummy* BattleScene() { return dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene); }

// The dump's "map" key: the battle map's class, its map and collision models, the grid
// (cells across and down) and the cell size, the bounds and how much the radar has
// explored; null outside the battle or before its map loaded.
Json MapState() {
  const C_SceneGame_Dummy* b = BattleScene();
  const C_MapSimplePty* m = b ? dynamic_cast<const C_MapSimplePty*>(b->map) : nullptr;
  if (!m) return nullptr;
  auto* q = const_cast<C_MapSimplePty*>(m);
  return {{"class", "C_MapSimplePty"},
          {"model", EngineText(m->modelName)},
          {"collision_model", EngineText(m->collisionModelName)},
          {"map_data", EngineText(m->mapDataName)},
          {"grid", {m->gridWidth, m->gridHeight}},
          {"cell_size", {m->cellWidth, m->cellDepth}},
          {"bounds", {{"min", Vec3Json(m->minimum)}, {"max", Vec3Json(m->maximum)}}},
          {"explored_ratio", q->GetExploredRatio()}};
}

// The dump's "camera" key: the follow camera's eye and look-at point, its yaw, distance
// and height, and whether it stands along a direction instead of orbiting; null outside
// the battle.
Json CameraState() {
  const C_SceneGame_Dummy* b = BattleScene();
  if (!b || !b->camera) return nullptr;
  const C_Camera& c = *b->camera;
  return {{"eye", Vec3Json(c.position)},       {"look_at", Vec3Json(c.lookAt)},
          {"yaw", c.yaw},                      {"distance", c.distance},
          {"height", c.followHeight},          {"direction_mode", int(c.directionMode)}};
}

bool BeginSound(SoundCapture& capture, const std::string& path) {
  if (capture.Begin(path)) return true;
  std::fprintf(stderr, "orvanta-harness: --audio-out: %s\n", capture.Error().c_str());
  return false;
}

// Reports a write that failed during the run too.
bool FinishSound(SoundCapture& capture, const std::string& path) {
  if (capture.Finish()) return true;
  std::fprintf(stderr, "orvanta-harness: %s: %s\n", path.c_str(), capture.Error().c_str());
  return false;
}

// The dump's "sound" key: the music and the effects sounding at the time of the dump.
Json SoundState(const SoundCapture& capture) {
  SoundSnapshot s = TakeSoundSnapshot();
  Json volumes = Json::array(), sounding = Json::array(), masters = Json::array();
  for (int i = 0; i < kBgmSlotCount; ++i) {
    volumes.push_back(s.bgmVolumes[i]);
    sounding.push_back(s.bgmSounding[i]);
    masters.push_back(s.bgmMasters[i]);
  }
  return {{"output", s.output},     {"bgm_playing", s.bgmPlaying}, {"bgm_name", EngineText(s.bgmName)},
          {"bgm_slot", s.bgmSlot},  {"bgm_volumes", volumes},      {"bgm_sounding", sounding},
          {"bgm_masters", masters}, {"se_masters", s.seMasters},
          {"voice_range", {{"first", s.voiceFirst}, {"end", s.voiceEnd}}},
          {"se_playing", s.sePlaying}, {"se_volumes", s.seVolumes}, {"rendered_frames", capture.RenderedFrames()}};
}

// What a run has got to: the frames that ran and their wall-clock times, the message
// boxes shown so far, the sound output.
struct RunRecord {
  bool started = false;
  int ran = 0;
  std::vector<double> wallMs;
  std::vector<std::string> messages;
  const SoundCapture* sound = nullptr;
};

// The whole state dump, at the end of the run or after a frame named by --state-at.
Json StateDump(const RunRecord& r) {
  std::vector<double> sorted = r.wallMs;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
  double max = sorted.empty() ? 0.0 : sorted.back();
  Json out;
  out["scene"] = g_GameProg ? g_GameProg->CurrentKind() : -1;
  out["frames"] = r.ran;
  out["total_ms"] = g_TotalMs;
  out["frame_wall_ms"] = {{"median", Millis(median)}, {"max", Millis(max)}};
  out["started"] = r.started;
  out["fade"] = {{"direction", g_Fade.direction}, {"visible", int(g_Fade.visible)}, {"remaining", g_Fade.remaining}};
  out["messages"] = r.messages;
  AddScriptState(out);
  out["scene_state"] = SceneState();
  AddWindowState(out);
  out["pictures"] = PictureState();
  AddModelState(out);
  out["save_folder"] = EngineText(g_SaveFolder);
  out["sound"] = SoundState(*r.sound);
  out["movie"] = MovieState();
  out["lighting"] = LightingState();
  out["path_search"] = PathSearchState();
  out["map"] = MapState();
  out["camera"] = CameraState();
  out["dungeon"] = DungeonState();
  out["checkpoint"] = CheckpointState();
  out["slots"] = SlotsState();
  out["history_settings"] = HistorySettingsState();
  out["units"] = UnitsState();
  out["battle"] = BattleSceneState();
  out["calendar"] = CalendarState();
  out["quest_board"] = QuestBoardState();
  return out;
}

bool WriteState(const std::string& path, const RunRecord& r) {
  // Bytes that are not UTF-8 (a message box's text is passed on as given) become U+FFFD
  // rather than stopping the dump.
  std::string text = StateDump(r).dump(2, ' ', false, Json::error_handler_t::replace);
  std::ofstream out(path, std::ios::binary);
  out << text << "\n";
  out.close();
  if (out) return true;
  std::fprintf(stderr, "orvanta-harness: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--verify-rest") {
      o.verifyRest = true;
    } else if (a == "--startup-steps") {
      o.startupSteps = true;
    } else if (a == "--null-gpu") {
      o.nullGpu = true;
    } else if (a == "--game") {
      if (!value(&o.game)) return Usage("--game needs a folder");
    } else if (a == "--frames") {
      if (!value(&v) || !ParseInt(v, &o.frames)) return Usage("--frames needs a count");
    } else if (a == "--frame-ms") {
      if (!value(&v) || !ParseInt(v, &o.frameMs)) return Usage("--frame-ms needs milliseconds");
    } else if (a == "--screen") {
      if (!value(&v)) return Usage("--screen needs WxH");
      int row = -1;
      for (int r = 0; r < kScreenSizeCount; ++r) {
        const ScreenSizeEntry& e = g_ScreenSizeTable[r];
        if (v == std::to_string(e.width) + "x" + std::to_string(e.height)) row = r;
      }
      if (row < 0) return Usage("--screen must be one of 1280x720 1000x562 1024x768 800x600 1280x800 1024x640");
      o.screenRow = row;
    } else if (a == "--input") {
      if (!value(&o.input)) return Usage("--input needs a file");
    } else if (a == "--shot") {
      int frame = 0;
      std::string file;
      if (!value(&v) || !ParseFrameFile(v, &frame, &file)) return Usage("--shot needs FRAME:FILE.png");
      o.shots.emplace(frame, Absolute(file));
    } else if (a == "--state") {
      if (!value(&o.state)) return Usage("--state needs a file");
    } else if (a == "--state-at") {
      int frame = 0;
      std::string file;
      if (!value(&v) || !ParseFrameFile(v, &frame, &file)) return Usage("--state-at needs FRAME:FILE.json");
      o.statesAt.emplace(frame, Absolute(file));
    } else if (a == "--seed") {
      int seed = 0;
      if (!value(&v) || !ParseInt(v, &seed)) return Usage("--seed needs a number");
      o.seed = static_cast<uint32_t>(seed);
    } else if (a == "--log-opens") {
      if (!value(&o.logOpens) || o.logOpens.empty()) return Usage("--log-opens needs a file");
    } else if (a == "--audio-out") {
      if (!value(&o.audioOut) || o.audioOut.empty()) return Usage("--audio-out needs a file");
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (o.game.empty()) return Usage("--game is required");
  if (o.frames < 0) return Usage("--frames is required");
  o.state = Absolute(o.state);
  o.audioOut = Absolute(o.audioOut);

  // Opened before the game folder is entered, so a relative name is the caller's.
  std::FILE* opensLog = nullptr;
  if (!o.logOpens.empty()) {
    opensLog = std::fopen(o.logOpens.c_str(), "w");
    if (!opensLog) return Usage("cannot write the opens log " + o.logOpens);
    sys::SetOpenObserver([opensLog](const std::string& path, sys::OpenUse use) {
      const char* what = use == sys::OpenUse::Read    ? "read"
                         : use == sys::OpenUse::Write ? "write"
                         : use == sys::OpenUse::Font  ? "font"
                                                      : "program-cache";
      std::fprintf(opensLog, "%s %s\n", what, path.c_str());
    });
  }

  std::vector<JournalEvent> journal;
  if (!o.input.empty()) {
    std::ifstream in(o.input, std::ios::binary);
    if (!in) return Usage("cannot read the input journal " + o.input);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseInputJournal(text.str(), journal, error)) return Usage(o.input + ": " + error);
  }

  if (chdir(o.game.c_str()) != 0) {
    std::fprintf(stderr, "orvanta-harness: cannot enter the game folder %s\n", o.game.c_str());
    return 1;
  }

  // The replaced pieces. The game refuses to run unseen unless a driver is asked for by
  // name; a headless run asks for the offscreen one (unless the caller chose another).
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  uint32_t clockMs = kClockStart;
  sys::SetClock([&clockMs] { return clockMs; });
  SetStartupSeed(o.seed);
  RunRecord run;
  std::vector<std::string>& messages = run.messages;
  sys::SetMessageBoxHook([&](const sys::MessageBoxRequest& req) {
    if (req.buttons.size() == static_cast<size_t>(kScreenSizeCount)) return o.screenRow;
    std::fprintf(stderr, "[message] %s: %s\n", req.caption.c_str(), req.text.c_str());
    messages.push_back(req.caption.empty() ? req.text : req.caption + ": " + req.text);
    return 0;
  });
  UseNullDevice(o.nullGpu);
  SetDevicePacing(false);
  ChooseHeadlessSound();
  ChooseHeadlessMovies();
  ChooseHeadlessPathSearch();

  int& ran = run.ran;
  bool writesOk = true;  // every --shot and --state file asked for was written
  EnableStartupTrace(o.startupSteps);
  const bool started = run.started = StartUp();
  if (!started) std::fprintf(stderr, "orvanta-harness: the game did not start\n");
  if (started && o.verifyRest) g_GameProg->SetVerifyRest(true);
  std::vector<double>& wallMs = run.wallMs;
  SoundCapture sound;
  run.sound = &sound;
  const bool soundBegun = !started || BeginSound(sound, o.audioOut);
  bool soundOk = soundBegun;
  if (started) {
    size_t next = 0;
    int lastX = 0, lastY = 0;
    for (int frame = 0; frame < o.frames; ++frame) {
      for (; next < journal.size() && journal[next].frame <= frame; ++next)
        if (journal[next].frame == frame) win::QueueEvent(ToInputEvent(journal[next], &lastX, &lastY));
      // Nobody can take the focus away from a headless run.
      win::SetActive(true);
      clockMs += static_cast<uint32_t>(o.frameMs);
      // A screenshot is of a frame drawn, never of one kept.
      if (o.shots.count(frame)) g_GameProg->ForceDraw();
      auto t0 = std::chrono::steady_clock::now();
      bool more = RunOneFrame();
      auto t1 = std::chrono::steady_clock::now();
      wallMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (frame == 0) StartupStep("first frame");
      // A frame that ended the loop has not drawn.
      if (!more && QuitPosted()) break;
      ++ran;
      soundOk = sound.Advance(static_cast<uint32_t>(o.frameMs)) && soundOk;
      auto shots = o.shots.equal_range(frame);
      for (auto it = shots.first; it != shots.second; ++it)
        if (!WriteShot(it->second)) {
          std::fprintf(stderr, "orvanta-harness: cannot write %s\n", it->second.c_str());
          writesOk = false;
        }
      auto states = o.statesAt.equal_range(frame);
      for (auto it = states.first; it != states.second; ++it) writesOk = WriteState(it->second, run) && writesOk;
      if (!more) break;
    }
  }

  for (const auto& [frame, path] : o.shots)
    if (frame >= ran) std::fprintf(stderr, "orvanta-harness: frame %d did not run; %s not written\n", frame, path.c_str());
  for (const auto& [frame, path] : o.statesAt)
    if (frame >= ran) std::fprintf(stderr, "orvanta-harness: frame %d did not run; %s not written\n", frame, path.c_str());

  if (!o.state.empty()) writesOk = WriteState(o.state, run) && writesOk;

  bool restOk = true;
  if (started && o.verifyRest) {
    for (int at : g_GameProg->RestMismatches())
      std::fprintf(stderr, "orvanta-harness: frame %d would have kept a picture it does not draw\n", at - 1);
    restOk = g_GameProg->RestMismatches().empty();
    std::fprintf(stderr, "orvanta-harness: %d frames at rest, %zu differed\n", g_GameProg->KeptFrames(),
                 g_GameProg->RestMismatches().size());
  }

  // The player releases the output at shutdown; the file is complete before that.
  if (soundBegun)
    soundOk = FinishSound(sound, o.audioOut);
  else
    sound.Finish();  // the failure was reported when it happened
  sys::KeepLoadedLibraries();
  ShutDown();
  StartupStep("shut down");
  sys::SetMessageBoxHook(nullptr);
  bool logOk = true;
  if (opensLog) {
    sys::SetOpenObserver(nullptr);
    logOk = std::ferror(opensLog) == 0;
    logOk = std::fclose(opensLog) == 0 && logOk;
    if (!logOk) std::fprintf(stderr, "orvanta-harness: cannot write %s\n", o.logOpens.c_str());
  }
  if (started && ran < o.frames) std::fprintf(stderr, "orvanta-harness: the game ended after %d of %d frames\n", ran, o.frames);
  return started && ran == o.frames && soundOk && writesOk && restOk && logOk ? 0 : 1;
}
