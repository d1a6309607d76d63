// The window registry: scripts, commands and scenes never hold window objects; they name
// a window by a type name ("MES", "BTN", "MULTI_PLN", ...) and a page, and these functions
// resolve the pair against the current scene's collections, creating windows on set-up.
//
// Set-up order of a window: picture, SetWindow (kind, size, place, drag), then the text
// area, font and pitch, then Show. SetupWindow does the first two; the text settings and
// Show come from their own commands and script functions.
#pragma once
#include <functional>
#include <string>

class EventSceneHooks;
struct SceneWindowSet;
class C_EventMain;
class C_WindowLayer;
class HistoryHooks;

// The window of (type, page) in the scene, or null; never creates anything.
// - A name holding "MULTI" is only one of the five MULTI names, one holding "STATUS" only
//   one of the five STATUS names; any other such name finds nothing.
// - The scene lists: null when page >= the list's size; page 0 or below is the first.
// - Panel children: the entry at page when 0 <= page < size (an entry may be empty).
// - "HIST" (null until set up), "DIALOG", "MULTI", "STATUS" ignore the page; "D_BTN" is
//   button 0 or 1 of the dialog.
C_WindowLayer* FindWindow(SceneWindowSet& scene, const std::string& type, int page);

// What the "HIST" window reads and calls of the event engine: the running engine's
// history, its history view and the voice player.
HistoryHooks* EngineHistoryHooks();

// The kind SetWindow is given for a type name, or -1 for a name that is no type.
int WindowKindOf(const std::string& type);

// Creates the window when its page does not exist yet, by the growth rule of its type,
// then sets its picture, configures it and stores `clickable`. Returns 0.
int SetupWindow(SceneWindowSet& scene, const std::string& type, int page, const std::string& picture, int width,
                int height, float x, float y, bool draggable, bool clickable);

// Re-applies picture and geometry to an existing window (a loaded game); creates nothing.
int ResetWindow(SceneWindowSet& scene, const std::string& type, int page, const std::string& picture, int width,
                int height, float x, float y);

// Writes a text into the window of (type, page): variables embedded, for "MES" the voice
// tag cut out and played by the scene and the text recorded in the engine's history. Nothing when
// the window does not exist. Returns 0.
int SetWindowText(C_EventMain& engine, EventSceneHooks& scene, const std::string& type, int page,
                  const std::string& text);

// Plays the voice a voice tag names: the voice channels stop, then the tag's slot plays
// its file once, unless the tag names no slot or the slot's user volume is 0. The scenes
// play their messages' voices with it.
void PlayVoice(const std::string& tag);
