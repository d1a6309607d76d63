// The dump's "viewer" key.
#pragma once
#include <nlohmann/json.hpp>

// The viewer scene's model (file, whether it shows, its animation set and how many there
// are, where it stands), its camera (distance, height, yaw, eye), whether the shadow
// target exists, and the debug text, all texts in UTF-8; null outside the viewer.
nlohmann::ordered_json ViewerState();
// The viewer's orbit camera, for the dump's "camera" key; null outside the viewer.
class C_Camera;
const C_Camera* ViewerCamera();
