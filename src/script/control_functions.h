// What scripts and commands do to the controls of the scene: activating windows and
// selections, the events of buttons, the keyboard operation of buttons, the choices of
// selection windows and grids, check buttons and sliders. The script functions and the
// control commands both call these operations, so a function and its command have the
// same effect. A window is found by type and page through the window registry; a window
// that is missing, or not of the control class the operation needs, makes it do nothing.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/sel_window_layer.h"

class C_EventMain;
class C_SlideLayer;
class C_WindowLayer;
class EventSceneHooks;

// Activation. The selection forms enable the window, make it the scene's active
// selection (the page, plus the grid base for "SELBTN"), stop skip and auto mode, mark
// the current line as the resume line and record a checkpoint; deactivating clears the
// active selection only when it was this one. The window forms send "SEL" and "SELBTN" to
// the selection forms and enable or disable any other window.
void SetSelectActive(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page);
void SetSelectNotActive(EventSceneHooks* scene, const std::string& type, int page);
void SetWindowActive(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page);
void SetWindowNotActive(EventSceneHooks* scene, const std::string& type, int page);

// The click target file?label of a button, check button or dialog button ("BTN",
// "CHECK", "D_BTN", "MULTI_BTN", "MULTI_CHECK"), jumped to or (call) called through the
// window's owning scene; the hover target fileOnMouse?labelOnMouse when either is given.
void AttachButtonEvents(EventSceneHooks* scene, const std::string& file, const std::string& label,
                        const std::string& type, int page, const std::string& fileOnMouse,
                        const std::string& labelOnMouse, bool call);
// Only "BTN" and "MULTI_BTN" windows join the keyboard-operation list.
void AddKeyOperationButton(EventSceneHooks* scene, const std::string& type, int page);

// The engine's choice list. A choice is its text and its target together: the list is
// taken whole by the window it is shown in and emptied, so a later selection can never
// show old texts beside new targets.
void AddSelect(C_EventMain& engine, const std::string& text, const std::string& file, const std::string& label);
// "SEL" window page shows the collected choices (nothing without any, or without the
// window); the list is emptied.
void ShowSelectChoices(C_EventMain& engine, EventSceneHooks* scene, int page);
// The list emptied, and "SEL" window page left without choices.
void ClearSelect(C_EventMain& engine, EventSceneHooks* scene, int page);
// The list as it stands, and its emptying (a "SEL" set-up or reset empties it too).
const std::vector<SelectChoice>& SelectChoices(const C_EventMain& engine);
void ClearSelectChoices(C_EventMain& engine);

// Check buttons: checked only for "true", "True" or "TRUE"; the state stored as 1 or 0
// in the flag the name's prefix chooses ("E_" event, "S_" system, else temporary).
void SetCheckStateFromString(EventSceneHooks* scene, const std::string& type, int page, const std::string& value);
int StoreCheckStateInFlag(C_EventMain& engine, EventSceneHooks* scene, const std::string& type, int page,
                          const std::string& flag);

// Sliders, by position in the scene's "SLIDE" list. The value, read and colour forms
// append one slider when the list is too short for the page (and use that one); the
// set-up appends sliders until the page exists.
void SetSlideLayerValue(EventSceneHooks* scene, int page, int value);
void StoreSlideValueInFlag(C_EventMain& engine, EventSceneHooks* scene, int page, const std::string& flag);
// A non-empty picture replaces the knob's picture.
void SetSlideLayerColors(EventSceneHooks* scene, int page, uint32_t track, uint32_t trackActive, uint32_t knob,
                         uint32_t knobActive, const std::string& picture);
void SetupSlideLayer(EventSceneHooks* scene, int page, float width, float height, float x, float y, bool vertical,
                     float knobWidth, float knobHeight, int minimum, int maximum, int initial);

// The script functions of the controls and of the text settings of a window:
// ScShowWindow, ScOpenWindow, ScCloseWindow, ScWindowActive, ScWindowNotActive,
// ScSelectActive, ScSelectNotActive, ScSetUVWindow, ScSetPopupText, ScBindWindow,
// ScResetBindWindow, ScAddClickCommand, ScSetPickupData, ScSetButtonEvent,
// ScAddTabStopButton, ScClearTabStopButton, ScSetTabStopButtonKey, ScAddSelect,
// ScCommitSelect, ScClearSelect, ScAddSelectButtonsItem, ScSetSelectButtonLayout,
// ScSetSelectButtonParts, ScSetPopupTextSelButton, ScGetSelectButtonLastNo,
// ScSetCheckButtonChecked, ScGetCheckButtonChecked, ScSetSlideValue, ScGetSlideValue,
// ScSetSlideColor, ScSetSlideData, ScSetTextAreaWindow, ScSetFontWindow, ScSetFontMargin,
// ScSetFontSpeedWindow.
extern const luaL_Reg kControlScriptFunctions[];
