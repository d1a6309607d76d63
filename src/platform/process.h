// Process-wide services of the start-up: the single-instance lock, fatal-signal
// reporting, the save folder and the memory-mapping granularity.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace sys {

enum class InstanceLock { Acquired, AlreadyRunning, Failed };

// Takes an exclusive lock on the lock file at path (created when missing) and keeps it
// for the life of the process. The lock lives in the game folder, so copies of the game
// in different folders may run side by side. AlreadyRunning when another process has it.
// The lock is the process's own: children it starts do not hold it, and it ends with
// the process however that ends. On Failed, error (when given) gets the errno.
InstanceLock AcquireInstanceLock(const char* path, int* error = nullptr);
// Gives the lock up (the end of the process does the same).
void ReleaseInstanceLock();

// Reports SIGABRT, SIGINT, SIGILL, SIGFPE, SIGSEGV and SIGTERM on standard error and then
// lets the signal end the process as it would have without us.
void InstallSignalHandlers();

// Writes "シグナル補足:<n>" (no terminator) into buf using only async-signal-safe work;
// returns its length (0 when it does not fit).
size_t FormatSignalMessage(int signal, char* buf, size_t size);

// Creates the folder when it is not a directory yet; true when it is one afterwards.
bool EnsureDirectory(const char* path);

// The process's resident memory now and at its highest so far (VmRSS and VmHWM), in
// KiB; 0 where the system does not say.
struct ResidentMemory {
  uint64_t nowKiB = 0, peakKiB = 0;
};
ResidentMemory ReadResidentMemory();

// A child forked while another thread of ours held a lock inside the allocator or the
// graphics driver would wait on that lock for ever. So a thread that spends its time in
// such calls (the loading screen's drawing) holds this guard while it is in them, and a
// fork is made only while holding it too.
std::mutex& ForkGuard();

}  // namespace sys
