// Lua states of the engine. Event scripts and data files come with the game, but a
// game folder can be swapped or patched by anyone, so neither kind of state gets the
// parts of the standard libraries that reach the process or the file system.
#pragma once
// Debian's C++ build of Lua 5.1 keeps C linkage for its API, so the C++ wrapper header
// is the right one; errors still unwind C++ destructors because the library throws.
#include <lua.hpp>

#include <cstddef>

// The script state: base (without dofile, loadfile and binary chunks), string, table,
// math, coroutine and os limited to time, clock, date and difftime. No io, no package
// library (require, module and the native loaders), no debug library.
lua_State* NewScriptLuaState();

// Short-lived states that read Lua data files (tables of settings, calendars, parties):
// base (as above, which in Lua 5.1 brings coroutine along), string, table and math.
lua_State* NewDataLuaState();

// (Re)open the libraries of each kind into an existing state. Callers that used to reopen
// the standard libraries before running a file call these instead, so the limits stay.
void OpenScriptLibraries(lua_State* L);
void OpenDataLibraries(lua_State* L);

// Compiles text as a chunk, refusing precompiled (binary) chunks: Lua 5.1 does not verify
// bytecode, and a crafted chunk can read and write the interpreter's memory.
// Returns 0 or a lua_load error code, with the function or the message pushed.
int LoadLuaText(lua_State* L, const char* text, size_t size, const char* chunkName);
