// Small helpers shared by every subsystem: debug output, Shift-JIS text helpers,
// the random source and 2D geometry.
#pragma once

// printf-style diagnostics through a 2560-byte buffer (longer texts are cut).
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
