// The scene numbers: what the scenes return from their update to ask for a switch, and
// what scripts name as "SCENE_NONE", "SCENE_SANDBOX", "SCENE_TITLE" and "SCENE_GAME".
#pragma once

enum SceneKind : int { kSceneNone = -1, kSceneSandBox = 0, kSceneTitle = 1, kSceneGame = 2, kSceneViewer = 3 };
