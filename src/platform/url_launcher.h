// Opening a web page in the user's browser, for the scripts' "visit our site" links.
//
// Only http and https addresses are opened: anything else handed to the desktop's opener
// could run a program or show a local file, and the address comes from game data. The
// browser is started through xdg-open with the address as its one argument, never
// through a shell, so no character of the address is ever read as a command. The opener
// runs on its own and its end is collected on a thread of its own: a slow opener never
// holds up the frame and an ended one never stays behind as a zombie.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// Why the address may not be opened; empty when it may. Refused: an empty address, a
// scheme other than "http://" or "https://" (letter case aside) at its very start,
// control characters, an empty host ("http:///etc/passwd"), and bytes that are not
// code-page-932 text (addresses come from the scripts in that code page).
std::string_view WebAddressRefusal(std::string_view url);

// As WebAddressRefusal, with a debug line saying why when the address is refused.
bool IsOpenableWebAddress(std::string_view url);

// What starts the browser for an address that passed the checks (UTF-8). True when it
// was started.
using UrlOpener = std::function<bool(const std::string& url)>;
// Replaces the opener (tests never start a real browser); an empty function restores the
// one that runs xdg-open.
void SetUrlOpener(UrlOpener opener);

// Checks the address (code page 932, as the scripts write it) and hands it, in UTF-8, to
// the opener. False, with a debug line, when it is refused or the opener fails.
bool OpenWebAddress(const std::string& url);

// Starts program (looked up in PATH) with the arguments {program, arg} and the process's
// environment, without a shell. The child is waited for on a thread of its own; onExit,
// when given, receives its wait status there (-1 when the wait failed). False, with a
// debug line, when the program cannot be started.
bool SpawnDetached(const char* program, const std::string& arg, std::function<void(int status)> onExit = {});

}  // namespace sys
