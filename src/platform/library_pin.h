// Keeps every shared library loaded so far mapped until the process ends. System
// libraries (the GL driver above all) keep small caches they never free; once SDL unloads
// them at shutdown, the leak checker of the test build can no longer name their
// allocations and cannot tell them from the engine's own. Headless runs and tests call
// this before shutting the window system down.
#pragma once

namespace sys {
void KeepLoadedLibraries();
}
