// Lua states of the engine. Event scripts and data files come with the game, but a
// game folder can be swapped or patched by anyone, so neither kind of state gets the
// parts of the standard libraries that reach the process or the file system.
#pragma once
// Debian's C++ build of Lua 5.1 keeps C linkage for its API, so the C++ wrapper header
// is the right one; errors still unwind C++ destructors because the library throws.
#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Every state made here runs on a budget, so that a runaway script in a game folder
// ends in a report instead of a hung or exhausted game:
// - kLuaInstructionLimit Lua instructions per run: a script line, a resume of an event,
//   one data file. Real lines and files use a few thousand; the limit is far above
//   anything that is not an endless loop (about a second of work).
//   Since some instructions cost far more than others (a call into C, an error raised
//   and caught), a run is also stopped after kLuaTimeLimit of wall-clock time.
// - kLuaMemoryLimit bytes of memory for the whole state; an allocation past it fails
//   like an allocation the system refused ("not enough memory" in the running code).
// A stopped run fails like any failed run, with the reason as its error message. The
// runner of each kind of run calls ResetLuaBudget(thread) before it starts the run.
constexpr uint64_t kLuaInstructionLimit = 200'000'000;
constexpr std::chrono::seconds kLuaTimeLimit{10};
constexpr size_t kLuaMemoryLimit = size_t(256) << 20;  // 256 MiB

// Tests that run a runaway script under the sanitizers stop it sooner: the limits of
// the runs that start after the call (instructions, wall-clock time). The game never
// calls this; ResetLuaLimits puts the limits above back.
void SetLuaRunLimits(uint64_t instructions, std::chrono::milliseconds time);
void ResetLuaLimits();

// The script state: base (without dofile, loadfile and binary chunks), string, table,
// math, coroutine and os limited to time, clock, date and difftime. No io, no package
// library (require, module and the native loaders), no debug library.
lua_State* NewScriptLuaState();

// Short-lived states that read Lua data files (tables of settings, calendars, parties):
// base (as above, which in Lua 5.1 brings coroutine along), string, table and math.
lua_State* NewDataLuaState();

// Starts a new run on the thread (or state) L: the instruction count begins again at 0.
// Does nothing for a state not made here.
void ResetLuaBudget(lua_State* L);

// True when the last run on L's state was stopped by its budget (the instruction limit
// or the memory cap), until the next ResetLuaBudget.
bool LuaBudgetStopped(lua_State* L);

// The error text to show for a failed run: the message on top of L's stack, or the
// budget's reason when the state ran out of memory (Lua's own text says only "not
// enough memory"). status is the code the failed call returned.
std::string LuaRunError(lua_State* L, int status);

// (Re)open the libraries of each kind into an existing state. Callers that used to reopen
// the standard libraries before running a file call these instead, so the limits stay.
void OpenScriptLibraries(lua_State* L);
void OpenDataLibraries(lua_State* L);

// Compiles text as a chunk, refusing precompiled (binary) chunks: Lua 5.1 does not verify
// bytecode, and a crafted chunk can read and write the interpreter's memory.
// Returns 0 or a lua_load error code, with the function or the message pushed.
int LoadLuaText(lua_State* L, const char* text, size_t size, const char* chunkName);
