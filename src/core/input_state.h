// The frame's input state: the window code queues what happened (platform/window.h), and
// the input globals of core/globals.h are folded from that queue here, once a frame,
// right after the events are pumped. The one-frame values are cleared here too, after
// the update that read them.
#pragma once
#include <vector>

#include "platform/window.h"

// The engine's switches the window's translation needs: the double-click settings.
win::InputOptions FrameInputOptions();

// Folds events into the input globals, oldest first: button messages, click positions
// centred on the screen, held buttons and double clicks, the wheel, key triggers and
// their arming, the first dropped file.
void FoldInputEvents(const std::vector<win::QueuedInput>& events);

// Pumps the injected and window events with the engine's options and folds what they
// queued. The effects are the pump's.
win::InputEffects PumpFrameInput();

// Clears the values that last one update: the mouse event bits, the click position, the
// wheel steps, the double clicks and the key triggers. Held buttons, key arming and the
// dropped file stay.
void ClearOneFrameInput();
