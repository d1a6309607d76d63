// What scripts and commands do to the pictures of the scene: the background, the plain
// pictures, the stand characters and the event picture made of the first of them. The
// script functions and the picture commands both call these operations, so a function and
// its command have the same effect. Each takes the scene's picture set, which may be null
// (a scene without pictures); a picture that does not exist makes it do nothing.
//
// Positions and sizes are design pixels; positions are stored times g_LayoutScale, and a
// size becomes the scale that shows the picture at that size.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/scene_picture_set.h"

class EventSceneHooks;

// The scale that shows a picture of `pixels` at `size` design pixels. A page without a
// picture has no size to divide by: its scale stays `current`.
float ScaleForSize(float size, int pixels, float current);

// ---- the background ----

// The first call makes the background; later ones cross-fade: the shown picture moves to
// the back page and stays opaque while the new one fades in over it in timeMs. A width
// (height) below 0 keeps the picture's own size on that side.
void SetBG(ScenePictureSet* set, const std::string& file, int width, int height, float x, float y, float rotation,
           int timeMs);
// The background shown at width x height design pixels; a size below 0 leaves that side.
void ReSizeBG(ScenePictureSet* set, float width, float height);

// ---- plain pictures ----

// A list shorter than n + 1 gets one new picture (only one, whatever n), which is used;
// otherwise plain picture n. The picture cross-fades to file and is placed at x, y.
C_BaseCharaLayer* SetPlainChara(ScenePictureSet* set, int n, const std::string& file, float x, float y, int timeMs);
// The key (absolute or relative) goes to the window of (type, n) when type is a window
// type name, else to plain picture n.
void MovePlainCharaAdd(EventSceneHooks* scene, bool relative, int n, const std::string& type, float x, float y,
                       float scaleX, float scaleY, int timeMs);
// The page shown at width x height design pixels (a page without a picture keeps its scale).
void ReSizePage(LayerPage* page, float width, float height);

// ---- stand characters ----

// The click event every stand character a script shows calls: "eventMacro.evt" at
// "*lbl_clickclick", which returns to the script.
inline constexpr char kStandCharaClickTarget[] = "eventMacro.evt?*lbl_clickclick";

// The slots made anew (see ScenePictureSet::InitStandCharas); 0, or -1 for a refused count.
int InitSceneSolidChara(ScenePictureSet* set, int count);
// Slot n shows file at x, y, z with a cross-fade over fadeMs, with the expression overlay
// at (overlayX, overlayY) when overlay is not empty; the event picture steps aside. With
// clickEvent the character calls kStandCharaClickTarget when touched.
void SetSolidChara(ScenePictureSet* set, int n, const std::string& file, float x, float y, float z, int fadeMs,
                   const std::string& overlay, int overlayX, int overlayY, bool clickEvent);

// ---- the event picture ----

// The event picture of file at x, y, z over timeMs, on a black background ("bg_black.jpg",
// cross-faded to over the same time unless it is shown already). With part numbers the
// picture is composed of those parts (C_SolidEventLayer::LoadComposite), as a loaded game
// rebuilds it, so the picture a script shows and the one a load shows agree.
void SetSolidEvent(ScenePictureSet* set, const std::string& file, float x, float y, float z, int timeMs,
                   const std::vector<int32_t>& partNumbers = {});

// The 45 picture script functions: ScSetBG, ScReSizeBG; ScSetPlainChara, ScDelPlainChara,
// ScPutPlainChara, ScReScalePlainChara, ScReSizePlainChara, ScUseUVPlainChara,
// ScNoUseUVPlainChara, ScMovePlainCharaAdd_ABS, ScMovePlainCharaAdd_REL,
// ScMovePlainCharaSet, ScMovePlainCharaReset, ScMoveSplinePlainCharaAdd_ABS,
// ScMoveSplinePlainCharaAdd_REL, ScMoveSplinePlainCharaSet, ScMoveSplinePlainCharaReset;
// ScInitSceneSolidChara, ScSetSolidChara, ScChangeSolidChara, ScDelSolidChara,
// ScPutSolidChara, ScReScaleSolidChara, ScReSizeSolidChara, ScShakeSolidChara,
// ScSetAutoShakeParam, ScResetAutoShakeParam, ScMoveSolidCharaAdd_ABS,
// ScMoveSolidCharaAdd_REL, ScMoveSolidCharaSet, ScMoveSolidCharaReset,
// ScMoveSplineSolidCharaAdd_ABS, ScMoveSplineSolidCharaAdd_REL, ScMoveSplineSolidCharaSet,
// ScMoveSplineSolidCharaReset, ScSetSoildClickableFlag, ScSetMouseOperate; ScSetSolidEvent,
// ScDelSolidEvent, ScShakeSolidEvent, ScSetAutoShakeParamEvent, ScResetAutoShakeParamEvent,
// ScReScaleSolidEvent, ScReSizeSolidEvent, ScChangeSolidEvent. Every one reads its
// arguments counting back from the last and returns 0.
extern const luaL_Reg kPictureScriptFunctions[];
