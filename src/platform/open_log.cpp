#include "platform/open_log.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace sys {
namespace {

std::mutex g_observerLock;  // the sound thread reads its data too
OpenObserver g_observer;
std::atomic<bool> g_observing{false};  // the quick test before the lock

std::string Resolve(const std::string& path) {
  if (char* r = realpath(path.c_str(), nullptr)) {
    std::string out(r);
    std::free(r);
    return out;
  }
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec).lexically_normal();
  if (ec) return path;
  // A file about to be made: its folder may well exist, links and all.
  if (char* r = realpath(abs.parent_path().c_str(), nullptr)) {
    std::string out(r);
    std::free(r);
    return (std::filesystem::path(out) / abs.filename()).string();
  }
  return abs.string();
}

}  // namespace

void SetOpenObserver(OpenObserver observer) {
  std::lock_guard<std::mutex> hold(g_observerLock);
  g_observer = std::move(observer);
  g_observing = static_cast<bool>(g_observer);
}

void NoteOpen(const std::string& path, OpenUse use) {
  if (!g_observing) return;
  std::string abs = Resolve(path);
  std::lock_guard<std::mutex> hold(g_observerLock);
  if (g_observer) g_observer(abs, use);
}

}  // namespace sys
