// The system bindings scripts call besides the flow and the windows: the full-screen fade,
// the digit of a number, the save name, and the scene's fast variables through which the
// scene's messages take their arguments and give their answers.
#pragma once
#include <lua.hpp>

// (n ÷ d) mod 10, or -1 when n < d or d ≤ 0: scripts draw a number digit by digit and
// stop at the first -1.
int CulcNumberDigit(long long n, long long d);

// ScFadeIn (colour, ms), ScFadeOut (colour, ms) (ignored while the fade is shown),
// ScGetIsFadeExist (), ScCulcNumberDigit (n, d) (read from the first), ScSetSaveName (name);
// ScSetFastIntVar, ScGetFastIntVar, ScSetFastDblVar, ScGetFastDblVar, ScSetFastStrVar,
// ScGetFastStrVar, ScSetFastSubStrVar, ScGetFastSubStrVar (index[, value]) on the scene
// the engine runs its event on: an index outside 0..119, or no scene, reads 0 or empty and
// takes no write.
extern const luaL_Reg kSystemScriptFunctions[];
