// What the title and adventure scenes share of their frame: the movie that freezes the
// scene while it plays, the steps around the common input step, and the two draws (the
// movie full-window, or the 2D layers with the fade and the dialog).
#pragma once
#include <cstdint>

#include "scene/base_scene.h"
#include "core/pad_input.h"
#include "platform/gpu/device.h"
#include "platform/gpu/vertex_formats.h"

// Where the movie lands on the back buffer, in pixels.
struct MovieRect {
  float left, top, width, height;
};

// The adventure's movie letter box: the largest rectangle of the 1280 x 720 shape that
// fits the back buffer, centred, so a movie never shows stretched out of shape.
MovieRect MovieLetterBox(int screenWidth, int screenHeight);
// The two triangles of the movie quad over r, in the corner order (left, top) (right,
// top) (left, bottom) (left, bottom) (right, top) (right, bottom): white, depth 0, rhw 1.
// The movie texture holds its frames bottom row first, so the quad maps it upside down:
// the top edge takes v = 1 and the bottom edge v = 0.
void BuildMovieQuad(const MovieRect& r, gpu::ScreenVertex (&v)[6]);

// Update, step 1: while the movie player plays, the scene's movie flag is set and a movie
// that has reached its stop time is rewound and stopped. True: the frame ends here, with
// no input handled (a Space tap is dropped) and no script line run.
bool MovieFrameStep(uint8_t& movieFlag);
// Steps 2 to 5: the movie flag and g_MouseOnControl cleared, a deferred checkpoint taken,
// the dialog's visibility noted, the Ctrl skip taken while the game has the focus.
void BeginSceneFrame(C_BaseScene& scene, uint8_t& movieFlag);
// Steps 7 and 8: the player's own click, right click or Enter takes back skip and auto,
// and skipping only read text stops at text not read before.
// The modes a mouse press took back are kept in the scene (takenBackSkip, takenBackAuto)
// for GiveBackSkipAndAutoToControls.
void TakeBackSkipAndAuto(C_BaseScene& scene);
// After the input step: a press that a control took (g_MouseOnControl) was the control's,
// not the player's click on the story, so the modes it took back come back. Else the press
// on a skip or auto button would switch its mode off and the release's toggle straight on
// again, and the button could never switch its mode off. A toggle within the frame of the
// press has already used what the press took (see C_BaseScene::ToggleAutoMode).
void GiveBackSkipAndAutoToControls(C_BaseScene& scene);
// Steps 11 and 12: the requested scene comes out once; the input is kept for the next
// frame's edge tests.
int EndSceneFrame(C_BaseScene& scene, const PadInput& input);

// Render, the movie: nothing is presented until the movie has a frame ready (0 then);
// otherwise the movie texture over r on black, presented. `fogOff`: the fog is switched
// off first (the adventure may have it on for its 3D settings). Returns 0.
gpu::Result DrawMovieFrame(const MovieRect& r, bool fogOff);
// Render, the 2D frame: the layers (left out once when `honourSkipOneDraw` and the
// scene's skip-one-draw flag is set, which clears it), the fade over them and the dialog
// over everything; then a requested save thumbnail of the given height; then the present,
// whose result it returns.
gpu::Result Draw2DFrame(C_BaseScene& scene, int thumbnailHeight, bool honourSkipOneDraw);
