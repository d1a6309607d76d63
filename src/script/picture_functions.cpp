/*
 * Carries out the script's picture commands for the background, the numbered plain pictures, the
 * stand characters and the event picture. Each registered function reads its arguments from the
 * Lua stack, and those that act on a picture then fetch the current scene's picture set and work
 * on a layer, directly or through the shared functions in the first half. When the event, scene,
 * set or layer is missing, the picture work is skipped and the script still gets its 0. Positions
 * written straight to a page are multiplied by g_LayoutScale, while motion keys, spline points,
 * shake values and the event picture's position are handed to the layer as given.
 */
#include "script/picture_functions.h"

#include <cstring>

#include "core/globals.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/script_args.h"
#include "script/window_registry.h"

// Gives the factor that draws `pixels` at `size` design units. With a layout scale of 1.5, 1280
// pixels and a size of 640 it is 1.5 / 1280 * 640 = 0.75, so the picture covers 960 pixels, which
// is 640 * 1.5. A page without a pixel size keeps its current scale, which also avoids a division
// by zero.
float ScaleForSize(float size, int pixels, float current) {
  if (pixels <= 0) return current;
  return g_LayoutScale / static_cast<float>(pixels) * size;
}

// ---- the background ----

void SetBG(ScenePictureSet* set, const std::string& file, int width, int height, float x, float y, float rotation,
           int timeMs) {
  if (!set) return;
  // The layer is made on first use and reused afterwards, so just the later calls have an old
  // picture to keep under the new one.
  if (!set->background) {
    set->background = new C_BaseCharaLayer();
  } else {
    // The shown picture stays opaque under the new one until the new one covers it.
    set->background->SwapPages();
    // The swap has to come first: it makes the shown picture the back page, whose top colour byte
    // is then forced to 255 in case its own fade was still running.
    set->background->Back()->colour |= 0xFF000000u;
    set->background->ReleaseTexture(0);
  }
  C_BaseCharaLayer* bg = set->background;
  // The picture is set before the scales are worked out, because they divide by the page's width
  // and height.
  bg->SetPicture(file.c_str(), nullptr, 0);
  LayerPage* p = bg->Front();
  // A negative size means the picture's own size at the layout scale, while 0 is a real size and
  // gives a scale of 0. Each axis is decided by itself.
  p->scaleX = width < 0 ? g_LayoutScale : ScaleForSize(static_cast<float>(width), p->width, g_LayoutScale);
  p->scaleY = height < 0 ? g_LayoutScale : ScaleForSize(static_cast<float>(height), p->height, g_LayoutScale);
  p->x = x * g_LayoutScale;
  p->y = y * g_LayoutScale;
  p->rotation = rotation;
  p->enabled = 1;
  // Clears the alpha byte and keeps the colour bytes, so the new picture starts invisible and the
  // fade below brings it up to opaque white. A negative time counts as 0.
  p->colour &= 0x00FFFFFFu;
  bg->FadeColour(0xFFFFFFFFu, static_cast<uint32_t>(timeMs < 0 ? 0 : timeMs), 0);
}

void ReSizeBG(ScenePictureSet* set, float width, float height) {
  if (!set || !set->background) return;
  LayerPage* p = set->background->Front();
  // A negative size leaves that axis at its present scale, unlike in SetBG, where it selects the
  // layout scale.
  if (width >= 0) p->scaleX = ScaleForSize(width, p->width, p->scaleX);
  if (height >= 0) p->scaleY = ScaleForSize(height, p->height, p->scaleY);
}

// ---- plain pictures ----

C_BaseCharaLayer* SetPlainChara(ScenePictureSet* set, int n, const std::string& file, float x, float y, int timeMs) {
  if (!set) return nullptr;
  // A number at or beyond the count appends a single picture instead of looking one up: with 2
  // pictures, n = 1 reuses one and n = 2 appends.
  C_BaseCharaLayer* p = set->PlainPictureCount() < n + 1 ? set->AppendPlainPicture() : set->PlainPicture(n);
  if (!p) return nullptr;
  p->CrossFadePicture(static_cast<uint32_t>(timeMs < 0 ? 0 : timeMs), file.c_str());
  // The position is written after the cross-fade call, to whichever page is at the front by then.
  p->Front()->x = x * g_LayoutScale;
  p->Front()->y = y * g_LayoutScale;
  return p;
}

void MovePlainCharaAdd(EventSceneHooks* scene, bool relative, int n, const std::string& type, float x, float y,
                       float scaleX, float scaleY, int timeMs) {
  if (!scene) return;
  C_BaseCharaLayer* target = nullptr;
  // A non-empty type selects a window and an empty one a plain picture. A window that is not found
  // does not fall back to the plain picture of the same number; the call then adds no key.
  if (!type.empty()) target = FindWindow(scene->Windows(), type, n);
  else if (ScenePictureSet* set = scene->Pictures()) target = set->PlainPicture(n);
  if (target)
    target->AddMotionKey(relative ? 1 : 0, x, y, 0.0f, scaleX, scaleY, static_cast<uint32_t>(timeMs < 0 ? 0 : timeMs),
                         0);
}

// Sizes both axes of one page. There is no "keep this axis" value as in ReSizeBG: a negative size
// goes into the formula and gives a negative scale.
void ReSizePage(LayerPage* page, float width, float height) {
  if (!page) return;
  page->scaleX = ScaleForSize(width, page->width, page->scaleX);
  page->scaleY = ScaleForSize(height, page->height, page->scaleY);
}

// ---- stand characters ----

int InitSceneSolidChara(ScenePictureSet* set, int count) {
  if (!set) return 0;
  // Any negative result is reported as -1 and everything else as 0. A missing set also gives 0.
  return set->InitStandCharas(count) < 0 ? -1 : 0;
}

void SetSolidChara(ScenePictureSet* set, int n, const std::string& file, float x, float y, float z, int fadeMs,
                   const std::string& overlay, int overlayX, int overlayY, bool clickEvent) {
  if (!set) return;
  // The character is looked up before the event picture is switched off, so a number with no
  // character leaves the event picture as it was.
  C_SolidCharaLayer* c = set->StandChara(n);
  if (!c) return;
  // Stand characters take the place of an event picture.
  if (set->solidEvent) set->solidEvent->active = 0;
  c->LoadStandChara(file.c_str(), overlay.c_str(), overlayX, overlayY, static_cast<uint32_t>(fadeMs < 0 ? 0 : fadeMs),
                    {}, {}, 0, nullptr);
  // Position is set after loading, on the page that is at the front then, and all three
  // coordinates take the layout scale.
  LayerPage* p = c->Front();
  p->x = x * g_LayoutScale;
  p->y = y * g_LayoutScale;
  p->z = z * g_LayoutScale;
  if (!clickEvent) return;
  // The set's own owner is preferred, with LayerScene() used when it has none. The same owner goes
  // to the callback and to the scene link, so both refer to one object.
  LayerSceneHooks* owner = set->owner ? set->owner : LayerScene();
  c->SetClickCallback(owner, &SceneCallEvent);
  c->AttachScene(owner);
  c->AddEventString(kStandCharaClickTarget);
}

// ---- the event picture ----

void SetSolidEvent(ScenePictureSet* set, const std::string& file, float x, float y, float z, int timeMs,
                   const std::vector<int32_t>& partNumbers) {
  // The event layer must exist already, since nothing here creates it. The black background is set
  // when there is none or when the front page's name does not contain "bg_black"; if it is up
  // already, it is not faded in again.
  if (!set || !set->solidEvent) return;
  // Put at design position 1, 1 as the game always did, so saved scenes look the same.
  if (!set->background || !std::strstr(set->background->Front()->name, "bg_black"))
    SetBG(set, "bg_black.jpg", -1, -1, 1.0f, 1.0f, 0.0f, timeMs);
  // The time reaches the layer just in the form without part numbers; the composite load takes
  // none.
  if (partNumbers.empty())
    set->solidEvent->LoadParts(file.c_str(), static_cast<uint32_t>(timeMs < 0 ? 0 : timeMs), nullptr);
  else
    set->solidEvent->LoadComposite(file.c_str(), partNumbers);
  set->solidEvent->SetPosition(x, y, z);
}

// ---- the script functions ----

namespace {

// Looked up anew on every call, so no pointer to a scene's set is held between script calls. Null
// when there is no event or no scene.
ScenePictureSet* Pictures() {
  EventSceneHooks* scene = g_EventMain ? g_EventMain->Scene() : nullptr;
  return scene ? scene->Pictures() : nullptr;
}

// Parameter k of a function of `count` parameters read from the last argument.
int Int(lua_State* L, int count, int k) { return static_cast<int>(luaL_checkinteger(L, ArgFromLast(L, count, k))); }
// A value that Lua cannot convert to a number raises a script error here and the calling function
// does not go on. `count` must be the same for every parameter of one function, as the position is
// worked out from it.
float Num(lua_State* L, int count, int k) { return static_cast<float>(luaL_checknumber(L, ArgFromLast(L, count, k))); }
// Picture names pass through 255-byte buffers: at most 254 bytes are kept.
std::string Name(lua_State* L, int count, int k) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, ArgFromLast(L, count, k), &n);
  return std::string(s, n > 254 ? 254 : n);
}

// The pushed 0 is the script's result, and the returned 1 tells Lua that there is one value to
// take.
int PushZero(lua_State* L) {
  lua_pushnumber(L, 0);
  return 1;
}

C_BaseCharaLayer* Plain(int n) {
  ScenePictureSet* set = Pictures();
  return set ? set->PlainPicture(n) : nullptr;
}
C_SolidCharaLayer* Stand(int n) {
  ScenePictureSet* set = Pictures();
  return set ? set->StandChara(n) : nullptr;
}
C_SolidEventLayer* Event() {
  ScenePictureSet* set = Pictures();
  return set ? set->solidEvent : nullptr;
}
// Without the lower limit a time of -1 would turn into 4294967295 ms when made unsigned.
uint32_t Ms(int v) { return static_cast<uint32_t>(v < 0 ? 0 : v); }

// Background.

int ScSetBG(lua_State* L) {
  // All seven arguments are read before SetBG is called, so a wrong one fails before the
  // background has been touched.
  std::string file = Name(L, 7, 0);
  int width = Int(L, 7, 1), height = Int(L, 7, 2);
  float x = Num(L, 7, 3), y = Num(L, 7, 4), rotation = Num(L, 7, 5);
  int time = Int(L, 7, 6);
  SetBG(Pictures(), file, width, height, x, y, rotation, time);
  return PushZero(L);
}

int ScReSizeBG(lua_State* L) {
  float width = Num(L, 2, 0), height = Num(L, 2, 1);
  ReSizeBG(Pictures(), width, height);
  return PushZero(L);
}

// Plain pictures.

int ScSetPlainChara(lua_State* L) {
  int n = Int(L, 5, 0);
  std::string file = Name(L, 5, 1);
  float x = Num(L, 5, 2), y = Num(L, 5, 3);
  SetPlainChara(Pictures(), n, file, x, y, Int(L, 5, 4));
  return PushZero(L);
}

int ScDelPlainChara(lua_State* L) {
  int n = Int(L, 2, 0), time = Int(L, 2, 1);
  // Starts a fade to alpha 0. Nothing here takes the picture out of the set or renumbers the
  // others.
  if (C_BaseCharaLayer* p = Plain(n)) p->FadeAlpha(0, Ms(time), 0);
  return PushZero(L);
}

// Front page x and y times the layout scale.
void Put(C_BaseLayer* layer, float x, float y) {
  if (!layer) return;
  layer->Front()->x = x * g_LayoutScale;
  layer->Front()->y = y * g_LayoutScale;
}
// Takes factors and not sizes: 1.0 gives the picture's own size at the layout scale, whatever its
// pixel size. ReSizePage is the counterpart that takes design sizes.
void ReScale(C_BaseLayer* layer, float sx, float sy) {
  if (!layer) return;
  layer->Front()->scaleX = sx * g_LayoutScale;
  layer->Front()->scaleY = sy * g_LayoutScale;
}

int ScPutPlainChara(lua_State* L) {
  // The arguments are evaluated before Put tests the layer, so a mistyped coordinate fails even
  // when the picture does not exist.
  Put(Plain(Int(L, 3, 0)), Num(L, 3, 1), Num(L, 3, 2));
  return PushZero(L);
}

int ScReScalePlainChara(lua_State* L) {
  ReScale(Plain(Int(L, 3, 0)), Num(L, 3, 1), Num(L, 3, 2));
  return PushZero(L);
}

int ScReSizePlainChara(lua_State* L) {
  // Here the sizes are read inside the test, so they are checked only when the picture exists.
  if (C_BaseCharaLayer* p = Plain(Int(L, 3, 0))) ReSizePage(p->Front(), Num(L, 3, 1), Num(L, 3, 2));
  return PushZero(L);
}

int ScUseUVPlainChara(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 5, 0))) {
    LayerPage* f = p->Front();
    f->uvTransform = 1;
    f->uvOffsetU = Num(L, 5, 1);
    f->uvOffsetV = Num(L, 5, 2);
    f->uvScaleU = Num(L, 5, 3);
    f->uvScaleV = Num(L, 5, 4);
  }
  return PushZero(L);
}

// Just the switch is cleared. The offsets and scales stay in the page until ScUseUVPlainChara
// writes all four again.
int ScNoUseUVPlainChara(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 1, 0))) p->Front()->uvTransform = 0;
  return PushZero(L);
}

// The template value becomes the layer's relative flag, 0 for the _ABS name and 1 for the _REL
// name, and gives each name a plain function of its own for the table. A call adds one key with
// its own time; ScMovePlainCharaSet starts the motion and ScMovePlainCharaReset clears the keys.
template <int kRelative>
int ScMovePlainCharaAdd(lua_State* L) {
  int n = Int(L, 6, 0);
  if (C_BaseCharaLayer* p = Plain(n))
    p->AddMotionKey(kRelative, Num(L, 6, 1), Num(L, 6, 2), 0.0f, Num(L, 6, 3), Num(L, 6, 4), Ms(Int(L, 6, 5)), 0);
  return PushZero(L);
}

int ScMovePlainCharaSet(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 1, 0))) p->StartMotion(0);
  return PushZero(L);
}

int ScMovePlainCharaReset(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 1, 0))) p->ClearMotionKeys(0);
  return PushZero(L);
}

// Spline points carry no time of their own, unlike motion keys. The time is given once, when
// ScMoveSplinePlainCharaSet starts the spline.
template <int kRelative>
int ScMoveSplinePlainCharaAdd(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 5, 0)))
    p->AddSplinePoint(kRelative, Num(L, 5, 1), Num(L, 5, 2), 0.0f, Num(L, 5, 3), Num(L, 5, 4), 0);
  return PushZero(L);
}

int ScMoveSplinePlainCharaSet(lua_State* L) {
  int n = Int(L, 2, 0), time = Int(L, 2, 1);
  if (C_BaseCharaLayer* p = Plain(n)) p->StartSpline(Ms(time), 0);
  return PushZero(L);
}

int ScMoveSplinePlainCharaReset(lua_State* L) {
  if (C_BaseCharaLayer* p = Plain(Int(L, 1, 0))) p->ClearSpline(0);
  return PushZero(L);
}

// Stand characters.

int ScInitSceneSolidChara(lua_State* L) {
  // The result is dropped, so the script gets 0 even when the set reports a failure.
  InitSceneSolidChara(Pictures(), Int(L, 1, 0));
  return PushZero(L);
}

// Six arguments, or nine with the expression overlay: a call with seven or eight fails
// in the script, since the nine-argument form reads nine.
int ScSetSolidChara(lua_State* L) {
  const bool withOverlay = lua_gettop(L) > 6;
  const int count = withOverlay ? 9 : 6;
  int n = Int(L, count, 0);
  std::string file = Name(L, count, 1);
  float x = Num(L, count, 2), y = Num(L, count, 3), z = Num(L, count, 4);
  int fade = Int(L, count, 5);
  std::string overlay;
  int overlayX = 0, overlayY = 0;
  if (withOverlay) {
    overlay = Name(L, count, 6);
    overlayX = Int(L, count, 7);
    overlayY = Int(L, count, 8);
  }
  // The form without an overlay makes the character clickable; the nine-argument form passes false
  // and adds no click event.
  SetSolidChara(Pictures(), n, file, x, y, z, fade, overlay, overlayX, overlayY, !withOverlay);
  return PushZero(L);
}

// The third argument has no effect on the picture but must still be a number, since reading it
// raises an error otherwise.
int ScChangeSolidChara(lua_State* L) {
  int n = Int(L, 3, 0);
  std::string file = Name(L, 3, 1);
  Int(L, 3, 2);  // read, not used
  if (C_SolidCharaLayer* c = Stand(n)) c->ChangeStandChara(file.c_str());
  return PushZero(L);
}

int ScDelSolidChara(lua_State* L) {
  int n = Int(L, 2, 0), time = Int(L, 2, 1);
  if (C_SolidCharaLayer* c = Stand(n)) c->FadeOutSolidChara(Ms(time));
  return PushZero(L);
}

int ScPutSolidChara(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 4, 0))) {
    // Put handles x and y alone, so z is written here with the same scale.
    Put(c, Num(L, 4, 1), Num(L, 4, 2));
    c->Front()->z = Num(L, 4, 3) * g_LayoutScale;
  }
  return PushZero(L);
}

int ScReScaleSolidChara(lua_State* L) {
  ReScale(Stand(Int(L, 3, 0)), Num(L, 3, 1), Num(L, 3, 2));
  return PushZero(L);
}

int ScReSizeSolidChara(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 3, 0))) ReSizePage(c->Front(), Num(L, 3, 1), Num(L, 3, 2));
  return PushZero(L);
}

int ScShakeSolidChara(lua_State* L) {
  // The five values after the number go to the layer unchanged, without the layout scale.
  if (C_SolidCharaLayer* c = Stand(Int(L, 6, 0)))
    c->AddShakeForce(Num(L, 6, 1), Num(L, 6, 2), Num(L, 6, 3), Num(L, 6, 4), Int(L, 6, 5));
  return PushZero(L);
}

int ScSetAutoShakeParam(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 4, 0))) c->StartMeshSway(Int(L, 4, 1), Num(L, 4, 2), Num(L, 4, 3));
  return PushZero(L);
}

int ScResetAutoShakeParam(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 1, 0))) c->StopMeshSway();
  return PushZero(L);
}

// Works like the plain picture form but takes a z value as well, which makes seven arguments
// instead of six.
template <int kRelative>
int ScMoveSolidCharaAdd(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 7, 0)))
    c->AddMotionKey(kRelative, Num(L, 7, 1), Num(L, 7, 2), Num(L, 7, 3), Num(L, 7, 4), Num(L, 7, 5), Ms(Int(L, 7, 6)),
                    0);
  return PushZero(L);
}

int ScMoveSolidCharaSet(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 1, 0))) c->StartMotion(0);
  return PushZero(L);
}

int ScMoveSolidCharaReset(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 1, 0))) c->ClearMotionKeys(0);
  return PushZero(L);
}

// Spline points have no z argument, so z is passed as 0 here although the motion keys of the same
// characters take one.
template <int kRelative>
int ScMoveSplineSolidCharaAdd(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 5, 0)))
    c->AddSplinePoint(kRelative, Num(L, 5, 1), Num(L, 5, 2), 0.0f, Num(L, 5, 3), Num(L, 5, 4), 0);
  return PushZero(L);
}

int ScMoveSplineSolidCharaSet(lua_State* L) {
  int n = Int(L, 2, 0), time = Int(L, 2, 1);
  if (C_SolidCharaLayer* c = Stand(n)) c->StartSpline(Ms(time), 0);
  return PushZero(L);
}

int ScMoveSplineSolidCharaReset(lua_State* L) {
  if (C_SolidCharaLayer* c = Stand(Int(L, 1, 0))) c->ClearSpline(0);
  return PushZero(L);
}

// Any value other than 0 switches it on. The flag goes to the whole set and not to one numbered
// character.
int ScSetSoildClickableFlag(lua_State* L) {
  bool on = Int(L, 1, 0) != 0;
  if (ScenePictureSet* set = Pictures()) set->SetSolidClickable(on);
  return PushZero(L);
}

int ScSetMouseOperate(lua_State* L) {
  bool on = Int(L, 1, 0) != 0;
  if (ScenePictureSet* set = Pictures()) set->SetSolidMouseOperate(on);
  return PushZero(L);
}

// The event picture.

int ScSetSolidEvent(lua_State* L) {
  // No part numbers are passed, so the declared default of that parameter decides which load is
  // used.
  std::string file = Name(L, 5, 0);
  float x = Num(L, 5, 1), y = Num(L, 5, 2), z = Num(L, 5, 3);
  SetSolidEvent(Pictures(), file, x, y, z, Int(L, 5, 4));
  return PushZero(L);
}

int ScDelSolidEvent(lua_State* L) {
  int time = Int(L, 1, 0);
  if (C_SolidEventLayer* e = Event()) e->Delete(Ms(time));
  return PushZero(L);
}

// The arguments are checked whether or not an event picture is shown, so a mistyped
// call fails in the script that makes it, not only on the day a picture is up.
int ScShakeSolidEvent(lua_State* L) {
  const float dx = Num(L, 5, 0), dy = Num(L, 5, 1), dz = Num(L, 5, 2), decay = Num(L, 5, 3);
  const int ms = Int(L, 5, 4);
  if (C_SolidEventLayer* e = Event()) e->Shake(dx, dy, dz, decay, ms);
  return PushZero(L);
}

// As in ScShakeSolidEvent, the arguments are read before the layer is looked up, so a wrong one
// fails with or without an event picture.
int ScSetAutoShakeParamEvent(lua_State* L) {
  const int period = Int(L, 3, 0);
  const float amplitude = Num(L, 3, 1), angle = Num(L, 3, 2);
  if (C_SolidEventLayer* e = Event()) e->StartAutoShake(period, amplitude, angle);
  return PushZero(L);
}

int ScResetAutoShakeParamEvent(lua_State* L) {
  if (C_SolidEventLayer* e = Event()) e->StopAutoShake();
  return PushZero(L);
}

// Scaling, sizing and changing an event picture have never done anything; scripts still
// call them.
int ScDoNothing(lua_State* L) { return PushZero(L); }

}  // namespace

// Binds the names scripts call to the functions above, which have internal linkage and are reached
// from outside through this table. The _ABS and _REL names share one template each. The null pair
// at the end is how Lua's registration finds the end of the list, so new entries must go before
// it.
const luaL_Reg kPictureScriptFunctions[] = {
    {"ScSetBG", ScSetBG},
    {"ScReSizeBG", ScReSizeBG},
    {"ScSetPlainChara", ScSetPlainChara},
    {"ScDelPlainChara", ScDelPlainChara},
    {"ScPutPlainChara", ScPutPlainChara},
    {"ScReScalePlainChara", ScReScalePlainChara},
    {"ScReSizePlainChara", ScReSizePlainChara},
    {"ScUseUVPlainChara", ScUseUVPlainChara},
    {"ScNoUseUVPlainChara", ScNoUseUVPlainChara},
    {"ScMovePlainCharaAdd_ABS", ScMovePlainCharaAdd<0>},
    {"ScMovePlainCharaAdd_REL", ScMovePlainCharaAdd<1>},
    {"ScMovePlainCharaSet", ScMovePlainCharaSet},
    {"ScMovePlainCharaReset", ScMovePlainCharaReset},
    {"ScMoveSplinePlainCharaAdd_ABS", ScMoveSplinePlainCharaAdd<0>},
    {"ScMoveSplinePlainCharaAdd_REL", ScMoveSplinePlainCharaAdd<1>},
    {"ScMoveSplinePlainCharaSet", ScMoveSplinePlainCharaSet},
    {"ScMoveSplinePlainCharaReset", ScMoveSplinePlainCharaReset},
    {"ScInitSceneSolidChara", ScInitSceneSolidChara},
    {"ScSetSolidChara", ScSetSolidChara},
    {"ScChangeSolidChara", ScChangeSolidChara},
    {"ScDelSolidChara", ScDelSolidChara},
    {"ScPutSolidChara", ScPutSolidChara},
    {"ScReScaleSolidChara", ScReScaleSolidChara},
    {"ScReSizeSolidChara", ScReSizeSolidChara},
    {"ScShakeSolidChara", ScShakeSolidChara},
    {"ScSetAutoShakeParam", ScSetAutoShakeParam},
    {"ScResetAutoShakeParam", ScResetAutoShakeParam},
    {"ScMoveSolidCharaAdd_ABS", ScMoveSolidCharaAdd<0>},
    {"ScMoveSolidCharaAdd_REL", ScMoveSolidCharaAdd<1>},
    {"ScMoveSolidCharaSet", ScMoveSolidCharaSet},
    {"ScMoveSolidCharaReset", ScMoveSolidCharaReset},
    {"ScMoveSplineSolidCharaAdd_ABS", ScMoveSplineSolidCharaAdd<0>},
    {"ScMoveSplineSolidCharaAdd_REL", ScMoveSplineSolidCharaAdd<1>},
    {"ScMoveSplineSolidCharaSet", ScMoveSplineSolidCharaSet},
    {"ScMoveSplineSolidCharaReset", ScMoveSplineSolidCharaReset},
    {"ScSetSoildClickableFlag", ScSetSoildClickableFlag},
    {"ScSetMouseOperate", ScSetMouseOperate},
    {"ScSetSolidEvent", ScSetSolidEvent},
    {"ScDelSolidEvent", ScDelSolidEvent},
    {"ScShakeSolidEvent", ScShakeSolidEvent},
    {"ScSetAutoShakeParamEvent", ScSetAutoShakeParamEvent},
    {"ScResetAutoShakeParamEvent", ScResetAutoShakeParamEvent},
    {"ScReScaleSolidEvent", ScDoNothing},
    {"ScReSizeSolidEvent", ScDoNothing},
    {"ScChangeSolidEvent", ScDoNothing},
    {nullptr, nullptr},
};
