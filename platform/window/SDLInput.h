#pragma once
// SDL's events in the input layer's terms: the window layer is the one place that knows
// SDL's event structures; the input layer gets InputEvents.

#include <SDL.h>

#include "platform/input/InputEvent.h"

namespace platform {

class InputSystem;

// False for events the input layer has no use for (and for mouse events SDL makes up
// from touches, which arrive as fingers too).
bool TranslateSDLEvent(const SDL_Event& e, InputEvent& out);
// Translates and hands the event to the input system; a gamepad plugged in is opened
// here, so its buttons start to arrive.
void FeedSDLEvent(InputSystem& input, const SDL_Event& e);

}  // namespace platform
