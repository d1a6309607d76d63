// Where the start-up goes: with the trace on, each step of the start-up writes one line
// to standard error when it ends, with the wall time since the process began and the
// resident memory, now and at its peak. The benchmarks read these lines to say where a
// start-up slower or larger than a bare SDL + OpenGL program spends the difference.
//   start-up step <name> <ms> ms, VmRSS <KiB> KiB, VmHWM <KiB> KiB
#pragma once

void EnableStartupTrace(bool on);
// The step that just ended; nothing is written while the trace is off.
void StartupStep(const char* name);
