#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/open_log.h"

namespace sys {
namespace {
int g_lockFd = -1;

const char kSignalPrefix[] = "[シグナル発生] ";
const char kSignalText[] = "シグナル補足:";

void OnSignal(int sig) {
  // Only async-signal-safe calls: the process may be anywhere, even inside malloc.
  char buf[128];
  size_t n = sizeof kSignalPrefix - 1;
  std::memcpy(buf, kSignalPrefix, n);
  n += FormatSignalMessage(sig, buf + n, sizeof buf - n - 1);
  buf[n++] = '\n';
  ssize_t ignored = write(STDERR_FILENO, buf, n);
  (void)ignored;
  // The handler was reset to the default on entry (SA_RESETHAND); the raised signal is
  // delivered once this handler returns and ends the process as the signal normally does.
  raise(sig);
}
}  // namespace

size_t FormatSignalMessage(int signal, char* buf, size_t size) {
  const size_t textLen = sizeof kSignalText - 1;
  char digits[12];
  size_t nd = 0;
  unsigned v = signal < 0 ? 0u - static_cast<unsigned>(signal) : static_cast<unsigned>(signal);
  do {
    digits[nd++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  size_t total = textLen + (signal < 0 ? 1 : 0) + nd;
  if (total > size) return 0;
  std::memcpy(buf, kSignalText, textLen);
  size_t o = textLen;
  if (signal < 0) buf[o++] = '-';
  while (nd > 0) buf[o++] = digits[--nd];
  return o;
}

InstanceLock AcquireInstanceLock(const char* path, int* error) {
  if (g_lockFd >= 0) return InstanceLock::Acquired;
  NoteOpen(path, OpenUse::Write);
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = errno;
    return InstanceLock::Failed;
  }
  // A POSIX record lock, not flock: a flock belongs to the open file, which a forked
  // child shares (SDL shows its message boxes from one), so a child left behind by a
  // killed game would keep the folder locked. A record lock belongs to this process
  // alone and ends with it.
  struct flock lk;
  std::memset(&lk, 0, sizeof lk);
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lk) != 0) {
    int err = errno;
    close(fd);
    if (error) *error = err;
    return err == EACCES || err == EAGAIN ? InstanceLock::AlreadyRunning : InstanceLock::Failed;
  }
  g_lockFd = fd;
  return InstanceLock::Acquired;
}

void ReleaseInstanceLock() {
  if (g_lockFd < 0) return;
  close(g_lockFd);  // closing the file ends the record lock
  g_lockFd = -1;
}

void InstallSignalHandlers() {
  // There is no SIGBREAK here; Ctrl+Break arrives as SIGINT.
  const int signals[] = {SIGABRT, SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM};
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int s : signals) sigaction(s, &sa, nullptr);
}

bool EnsureDirectory(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  NoteOpen(path, OpenUse::Write);
  if (mkdir(path, 0755) == 0) return true;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

ResidentMemory ReadResidentMemory() {
  ResidentMemory m;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return m;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) m.nowKiB = std::strtoull(line + 6, nullptr, 10);
    if (std::strncmp(line, "VmHWM:", 6) == 0) m.peakKiB = std::strtoull(line + 6, nullptr, 10);
  }
  std::fclose(f);
  return m;
}

std::mutex& ForkGuard() {
  static std::mutex guard;
  return guard;
}

}  // namespace sys
