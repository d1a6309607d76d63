// The engine's diagnostics: printf-style lines to the debug output, which tests can read.
#pragma once

// printf-style diagnostics through a 2560-byte buffer (longer texts are cut).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
