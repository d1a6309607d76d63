#include "script/window_registry.h"

#include <iterator>
#include <list>
#include <vector>

#include "core/text_helpers.h"
#include "core/globals.h"
#include "audio/sound_player.h"
#include "gfx2d/scene_window_set.h"
#include "gfx2d/window_layer.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/message_text.h"
#include "script/window_functions.h"


namespace {

struct TypeRow {
  const char* name;
  int kind;
};

constexpr TypeRow kTypes[] = {
    {"MES", kWindowMessage},        {"SEL", kWindowSelect},          {"PLN", kWindowPlain},
    {"BTN", kWindowButton},         {"CHECK", kWindowCheck},         {"SLIDE", kWindowSlider},
    {"SELBTN", kWindowSelButton},   {"HIST", kWindowHistory},        {"DIALOG", kWindowDialog},
    {"D_BTN", kWindowDialog},       {"MULTI", kWindowPlain},         {"MULTI_PLN", kWindowPlain},
    {"MULTI_BTN", kWindowButton},   {"MULTI_SLIDE", kWindowSlider},  {"MULTI_CHECK", kWindowCheck},
    {"STATUS", kWindowPlain},       {"STATUS_PLN", kWindowPlain},    {"STATUS_BTN", kWindowButton},
    {"STATUS_SLIDE", kWindowSlider}, {"STATUS_CHECK", kWindowCheck},
};

// The panel and the child vector a panel type name addresses; null panel for other names.
struct PanelSlot {
  SceneWindow* panel = nullptr;
  std::vector<SceneWindow*>* children = nullptr;  // null: the panel itself
  bool growsWhole = true;                         // MULTI fills every entry up to the page
};

PanelSlot PanelOf(SceneWindowSet& scene, const std::string& type) {
  PanelSlot s;
  std::string suffix;
  C_MultiWindowSet* kids = nullptr;
  if (type.rfind("MULTI", 0) == 0) {
    s.panel = kids = scene.firstPanel;
    suffix = type.substr(5);
  } else if (type.rfind("STATUS", 0) == 0) {
    s.panel = kids = scene.secondPanel;
    suffix = type.substr(6);
    s.growsWhole = false;
  } else {
    return s;
  }
  if (suffix.empty() || !kids) return s;
  if (suffix == "_PLN") s.children = &kids->plainChildren;
  else if (suffix == "_BTN") s.children = &kids->buttonChildren;
  else if (suffix == "_SLIDE") s.children = &kids->sliderChildren;
  else if (suffix == "_CHECK") s.children = &kids->checkChildren;
  else s.panel = nullptr;  // "MULTI_X" and the like are no type
  return s;
}

bool IsPanelFamily(const std::string& type) {
  return type.find("MULTI") != std::string::npos || type.find("STATUS") != std::string::npos;
}

SceneWindow* AtPosition(SceneWindowList& list, int page) {
  if (list.empty() || page >= static_cast<int>(list.size())) return nullptr;
  return page <= 0 ? list.front() : *std::next(list.begin(), page);
}

SceneWindow* FindSceneWindow(SceneWindowSet& scene, const std::string& type, int page) {
  if (IsPanelFamily(type)) {
    PanelSlot s = PanelOf(scene, type);
    // A name that holds both words, or a family word not at the start, is no type.
    if (!s.panel || WindowKindOf(type) < 0) return nullptr;
    if (!s.children) return s.panel;
    if (page < 0 || page >= static_cast<int>(s.children->size())) return nullptr;
    return (*s.children)[page];
  }
  if (SceneWindowList* list = scene.WindowList(type)) return AtPosition(*list, page);
  if (type == "HIST") return scene.history;
  if (type == "DIALOG") return scene.dialog;
  if (type == "D_BTN") return page == 0 || page == 1 ? scene.dialogButtons[page] : nullptr;
  return nullptr;
}

// Appends new windows until the list holds page + 1 of them; each new one is made
// inactive when `enabled` is false.
void GrowTo(SceneWindowList& list, const std::string& type, int page, bool enabledWhenNew = true) {
  while (static_cast<int>(list.size()) < page + 1) {
    C_WindowLayer* w = NewSceneWindow(type, static_cast<int>(list.size()));
    if (!enabledWhenNew) w->SetEnabled(0);
    list.push_back(w);
  }
}

// A non-empty name replaces the picture; an empty one keeps it, or with `emptyReleases`
// takes it away.
void SetPictureOf(C_WindowLayer* w, const std::string& picture, bool emptyReleases) {
  if (picture.empty()) {
    if (emptyReleases) w->ReleaseTexture(0);
    return;
  }
  w->ReleaseTexture(0);
  w->SetPicture(picture.c_str(), nullptr, 0);
}

// A choice of a selection window: the script jumps to its target, and a saved game
// resumes at the selection's line with the checkpoint taken after the choice.
void JumpToChoice(LayerSceneHooks* owner, const char* file, const char* label) {
  if (!owner) return;
  owner->JumpEvent(file ? file : "", label ? label : "");
  if (g_EventMain) g_EventMain->MarkResumeLine();
  if (auto* scene = dynamic_cast<EventSceneHooks*>(owner)) scene->UpdateCheckpoint();
}

void Configure(C_WindowLayer* w, int kind, int width, int height, float x, float y, bool draggable) {
  w->SetWindow(kind, static_cast<float>(width), static_cast<float>(height), x, y, draggable ? 1 : 0, 0);
}

// A history window set up (again) starts closed: its open flag cleared, its current page
// transparent, and it and the windows bound to it hidden at once.
void CloseHistoryWindow(C_HistoryWindowLayer* w) {
  w->opened = 0;
  w->Front()->colour &= 0x00FFFFFFu;
  CloseWindowAndChildren(w, 0);
}

}  // namespace

int WindowKindOf(const std::string& type) {
  for (const TypeRow& r : kTypes)
    if (type == r.name) return r.kind;
  return -1;
}

C_WindowLayer* FindWindow(SceneWindowSet& scene, const std::string& type, int page) {
  return FindSceneWindow(scene, type, page);
}

int SetupWindow(SceneWindowSet& scene, const std::string& type, int page, const std::string& picture, int width,
                int height, float x, float y, bool draggable, bool clickable) {
  const int kind = WindowKindOf(type);
  SceneWindow* w = nullptr;
  if (type == "MES") {
    // Only one window is added whatever the page: it takes the next position.
    if (static_cast<int>(scene.mesList.size()) < page + 1) {
      w = NewSceneWindow(type, static_cast<int>(scene.mesList.size()));
      scene.mesList.push_back(w);
    } else {
      w = AtPosition(scene.mesList, page);
    }
    if (!w) return 0;
    SetPictureOf(w, picture, false);
    Configure(w, kind, width, height, x, y, draggable);
  } else if (type == "SEL") {
    GrowTo(scene.selList, type, page, false);
    w = AtPosition(scene.selList, page);
    if (!w) return 0;
    // A window set up again starts with no choices: old lines must not stay beside the
    // targets of the next selection. Choosing a line jumps the script to its target.
    if (C_SelWindowLayer* sel = AsSelWindow(w)) {
      sel->SetChoices({});
      sel->SetJumpTarget(scene.owner, JumpToChoice);
    }
    SetPictureOf(w, picture, true);
    Configure(w, kind, width, height, x, y, draggable);
  } else if (type == "PLN") {
    GrowTo(scene.plnList, type, page);
    w = AtPosition(scene.plnList, page);
    if (!w) return 0;
    SetPictureOf(w, picture, true);
    Configure(w, kind, width, height, x, y, draggable);
  } else if (type == "BTN" || type == "CHECK" || type == "SELBTN") {
    SceneWindowList& list = *scene.WindowList(type);
    GrowTo(list, type, page);
    w = AtPosition(list, page);
    if (!w) return 0;
    SetPictureOf(w, picture, false);
    Configure(w, kind, width, height, x, y, draggable);
    // Buttons take input at once; check buttons and grids wait for their own set-up.
    w->SetEnabled(type == "BTN" ? 1 : 0);
  } else if (type == "HIST") {
    if (scene.history) return 0;
    auto* hist = new SceneHistoryWindow(type, 0);
    hist->SetHistoryHooks(EngineHistoryHooks());
    w = scene.history = hist;
    w->SetPicture(picture.c_str(), nullptr, 0);
    Configure(w, kind, width < 0 ? g_DesignWidth : width, height < 0 ? g_DesignHeight : height, x, y, draggable);
    w->mouseEnabled = clickable ? 1 : 0;
    CloseHistoryWindow(hist);
  } else if (type == "DIALOG" || type == "D_BTN") {
    w = FindSceneWindow(scene, type, page);
    if (!w) return 0;
    SetPictureOf(w, picture, false);
    Configure(w, kind, width, height, x, y, draggable);
    if (type == "D_BTN") w->SetEnabled(1);
  } else if (IsPanelFamily(type) && kind >= 0) {
    PanelSlot s = PanelOf(scene, type);
    if (!s.panel) return 0;
    if (!s.children) {
      w = s.panel;
    } else {
      std::vector<SceneWindow*>& v = *s.children;
      if (page < 0) return 0;
      if (static_cast<int>(v.size()) < page + 1) {
        // The first panel fills every new entry; the second leaves the entries below the
        // page empty and fills only the page.
        size_t from = v.size();
        v.resize(page + 1, nullptr);
        for (size_t i = s.growsWhole ? from : page; i < v.size(); ++i)
          v[i] = NewSceneWindow(type, static_cast<int>(i));
      }
      w = v[page];
    }
    if (!w) return 0;
    SetPictureOf(w, picture, false);
    Configure(w, kind, width, height, x, y, draggable);
    w->SetEnabled(1);
  } else {
    return 0;  // "SLIDE" is made by the slider functions; anything else is no type
  }
  w->mouseEnabled = clickable ? 1 : 0;
  w->ClearChildren();
  w->AttachScene(scene.owner);
  return 0;
}

int ResetWindow(SceneWindowSet& scene, const std::string& type, int page, const std::string& picture, int width,
                int height, float x, float y) {
  SceneWindow* w = FindSceneWindow(scene, type, page);
  if (!w) return 0;
  const int kind = WindowKindOf(type);
  if (type == "HIST") {
    w->SetPicture(picture.c_str(), nullptr, 0);
    Configure(w, kind, width, height, x, y, false);
    CloseHistoryWindow(scene.history);
    return 0;
  }
  // Sliders are rebuilt by their own set-up; a reset leaves them as they are.
  if (type == "SLIDE") return 0;
  if (type == "SEL")
    if (C_SelWindowLayer* sel = AsSelWindow(w)) sel->SetChoices({});
  if (type == "CHECK" || type == "SELBTN" || type == "DIALOG" || type == "D_BTN") {
    SetPictureOf(w, picture, false);
  } else {
    w->ReleaseTexture(0);
    if (!picture.empty()) w->SetPicture(picture.c_str(), nullptr, 0);
  }
  Configure(w, kind, width, height, x, y, false);
  return 0;
}

int SetWindowText(C_EventMain& engine, EventSceneHooks& scene, const std::string& type, int page,
                  const std::string& text) {
  C_WindowLayer* w = FindWindow(scene.Windows(), type, page);
  if (!w) return 0;
  auto fullWidth = [](const std::string& s) { return std::string(ToFullWidth(s.c_str())); };
  auto voice = [&scene](const std::string& tag) { scene.PlayVoice(tag); };
  std::string out = PrepareWindowText(type, page, text, engine.flags, fullWidth, engine.history, voice);
  w->SetText(out.c_str(), static_cast<int32_t>(out.size() + 1));
  return 0;
}

void PlayVoice(const std::string& tag) {
  if (tag.empty()) return;
  VoiceTag v = VoiceTag::Parse(tag);
  // Slots beyond the effect slots name no channel: nothing stops and nothing plays.
  if (v.slot < 0 || v.slot >= kSeSlotCount || !g_SoundPlayer) return;
  g_SoundPlayer->StopSeRange();
  if (g_SoundPlayer->SeVolume(v.slot).master <= 0) return;
  g_SoundPlayer->LoadSe(v.slot, v.file.c_str());
  g_SoundPlayer->SetSeVolume(v.slot, 100);
  g_SoundPlayer->RestartSe(v.slot);
}

float C_EventMain::GetSlideRate(int page) const {
  if (!Scene() || page < 0) return 0.0f;
  C_SlideLayer* w = AsSlider(AtPosition(Scene()->Windows().slideList, page));
  return w ? w->ratio : 0.0f;
}
