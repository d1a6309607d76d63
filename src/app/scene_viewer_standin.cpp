/*
 * Gives the scene its one override, passing 0 to the shared render-state setup.
 */
#include "app/scene_viewer_standin.h"

#include "core/render_device.h"

void C_SceneViewerStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
