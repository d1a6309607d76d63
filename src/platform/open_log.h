// A record of every file the engine opens, for proving where a run reads and writes.
// The file layer (archives, loose files, folder listings, the lock and save folders,
// fonts, the program cache and the files the engine writes) tells the observer before
// each open. Without an observer this costs one test of a pointer.
#pragma once
#include <functional>
#include <string>

namespace sys {

// What an open is for. Fonts and the program cache are not game data: fonts are the
// files fontconfig picks among the installed ones, the cache lies in the user's cache
// folder; an observer that checks game data tells them apart by this.
enum class OpenUse { Read, Write, Font, ProgramCache };

// absPath is the path made absolute, with every link resolved where it exists (for a
// file not made yet: its folder resolved, then the name).
using OpenObserver = std::function<void(const std::string& absPath, OpenUse use)>;

// Replaces the observer; an empty one ends the record.
void SetOpenObserver(OpenObserver observer);

// Called by the file layer just before it opens path (relative to the current folder
// or absolute).
void NoteOpen(const std::string& path, OpenUse use);

}  // namespace sys
