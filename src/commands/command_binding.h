// Joins the command map to the event engine: the engine hands every "@[" line of a
// script to the dispatcher, which reads the engine's variables for "&" and "$" values.
#pragma once

class C_EventMain;

// Fills g_CommandMap with every command name. Commands whose handlers are not built yet
// are entered all the same: they write a debug line and do nothing, so a script that uses
// them runs on. Then makes the engine send its tag lines to the dispatcher.
void InstallCommandDispatcher(C_EventMain& engine);
