// A writer killed in the middle of its write: a child process prepares its state, then
// writes again and again; it tells the parent when a write of it begins (the file
// layer's open record) and the parent kills it at once. With a file of some megabytes
// the kill lands while its bytes are still going out.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/open_log.h"

// True when the child was killed by the signal, as meant.
inline bool KillWhileWriting(const std::function<void()>& prepare, const std::function<void()>& write) {
  int begun[2];
  if (pipe(begun) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(begun[0]);
    prepare();
    sys::SetOpenObserver([&](const std::string&, sys::OpenUse use) {
      if (use != sys::OpenUse::Write) return;
      char c = 1;
      (void)!::write(begun[1], &c, 1);
    });
    for (;;) write();
  }
  close(begun[1]);
  char c = 0;
  const bool started = read(begun[0], &c, 1) == 1;
  kill(child, SIGKILL);
  close(begun[0]);
  int status = 0;
  return started && waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}
