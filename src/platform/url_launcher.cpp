/*
 * Checks a web address, converts it to UTF-8 and passes it to a replaceable opener, which by
 * default starts a child process. OpenWebAddress runs these steps in order and stops at the first
 * that fails. SpawnDetached starts the child on the calling thread and leaves the waiting to a
 * detached one.
 */
#include "platform/url_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "platform/debug_out.h"
#include "platform/text.h"

extern char** environ;

namespace sys {

namespace {

bool OpenWithXdgOpen(const std::string& url) { return SpawnDetached("xdg-open", url); }

// The function-local static is built on first use, so the opener is ready even for calls made
// during static initialisation.
UrlOpener& Opener() {
  static UrlOpener opener = OpenWithXdgOpen;
  return opener;
}

// The rest of the address after its scheme, or nothing when it has neither.
std::optional<std::string_view> AfterWebScheme(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (url.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == scheme[i];
    }
    if (same) return url.substr(scheme.size());
  }
  return std::nullopt;
}

// The host of "user@host:port" as far as the first "/", "?" or "#".
std::string_view HostOf(std::string_view rest) {
  // Cutting the path off first keeps an "@" or ":" in it from being taken for part of the host.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The user part goes before the port is cut, since it may hold a colon itself: "a:b@host:80"
  // becomes "host:80", then "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    // An IPv6 literal: the host is what stands inside the brackets.
    size_t close = authority.find(']');
    // "[::1]:80" gives "::1"; without a closing bracket the host is empty and the address is
    // refused.
    return close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

// The reasons are string literals, so the returned view stays valid after url is gone.
std::string_view WebAddressRefusal(std::string_view url) {
  if (url.empty()) return "the address is empty";
  std::optional<std::string_view> rest = AfterWebScheme(url);
  if (!rest) return "only http:// and https:// addresses are opened";
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return "the address holds a control character";
  if (HostOf(*rest).empty()) return "the address names no host";
  if (!Cp932ToUtf8(url)) return "the address is not code-page-932 text";
  return {};
}

bool IsOpenableWebAddress(std::string_view url) {
  std::string_view why = WebAddressRefusal(url);
  if (why.empty()) return true;
  WriteDebug("web address not opened: " + std::string(why) + "\n");
  return false;
}

void SetUrlOpener(UrlOpener opener) { Opener() = opener ? std::move(opener) : UrlOpener(OpenWithXdgOpen); }

bool OpenWebAddress(const std::string& url) {
  if (!IsOpenableWebAddress(url)) return false;
  std::optional<std::string> utf8 = Cp932ToUtf8(url);
  if (!utf8 || !Opener()(*utf8)) {
    WriteDebug("web address not opened: the browser could not be started\n");
    return false;
  }
  return true;
}

// True means only that the child started; how it ended is told to onExit alone.
bool SpawnDetached(const char* program, const std::string& arg, std::function<void(int status)> onExit) {
  std::string programCopy = program ? program : "";
  std::string argCopy = arg;
  char* argv[] = {programCopy.data(), argCopy.data(), nullptr};
  pid_t pid = -1;
  int err = posix_spawnp(&pid, programCopy.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    WriteDebug("cannot start " + programCopy + ": " + std::strerror(err) + "\n");
    return false;
  }
  // The opener may stay until the browser it started ends; the wait must not hold the
  // caller, so it waits on a thread of its own.
  std::thread([pid, onExit = std::move(onExit)] {
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait before the child has ended, so it is repeated.
    do r = waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    // This runs on the detached thread, possibly long after the caller returned, so whatever
    // onExit captures must still be alive then. The status is the raw waitpid value, to be read
    // with WIFEXITED and WEXITSTATUS.
    if (onExit) onExit(r == pid ? status : -1);
  }).detach();
  return true;
}

}  // namespace sys
