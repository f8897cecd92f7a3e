/*
 * Turns SDL events into InputEvents one at a time, keeping no state of its own. FeedSDLEvent deals
 * with newly added controllers itself and sends everything else through TranslateSDLEvent, whose
 * false result drops the event before it reaches the input system.
 */
#include "platform/window/SDLInput.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace platform {

bool TranslateSDLEvent(const SDL_Event& e, InputEvent& out) {
    // Clears what an earlier event left in a reused `out`. After a false result `out` may be half
    // filled: an extra mouse button sets the type, then is refused.
    out = InputEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
            // Scancodes are USB HID usages, as Key is.
            out.key = static_cast<Key>(e.key.keysym.scancode);
            out.repeat = e.key.repeat != 0;
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Keeps numbers outside SDL's button range from reaching the cast, which carries the
            // number over unchanged, so PadButton has to follow SDL's order.
            if (e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return false;
            out.type =
                e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadButtonDown : InputEvent::PadButtonUp;
            out.padButton = static_cast<PadButton>(e.cbutton.button);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return false;
            out.type = InputEvent::PadAxisMotion;
            out.padAxis = static_cast<PadAxis>(e.caxis.axis);
            // SDL's axis values run from -32768 to 32767, so the lowest would give about -1.00003
            // without the clamp.
            out.axisValue = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // fingers arrive as touches
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown : InputEvent::MouseUp;
            if (e.button.button == SDL_BUTTON_LEFT)
                out.mouseButton = InputEvent::Left;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                out.mouseButton = InputEvent::Right;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                out.mouseButton = InputEvent::Middle;
            else
                return false;
            out.position = {float(e.button.x), float(e.button.y)};
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.type = InputEvent::MouseMove;
            out.position = {float(e.motion.x), float(e.motion.y)};
            out.delta = {float(e.motion.xrel), float(e.motion.yrel)};
            out.leftHeld = (e.motion.state & SDL_BUTTON_LMASK) != 0;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            out.type = e.type == SDL_FINGERDOWN ? InputEvent::FingerDown
                       : e.type == SDL_FINGERUP ? InputEvent::FingerUp
                                                : InputEvent::FingerMove;
            out.finger = int64_t(e.tfinger.fingerId);
            // SDL gives finger positions as fractions of the window, 0.5 being the middle, while
            // the mouse cases pass on coordinates as the event holds them.
            out.position = {e.tfinger.x, e.tfinger.y};
            out.delta = {e.tfinger.dx, e.tfinger.dy};
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            out.type = InputEvent::FocusLost;
            return true;
        default:
            return false;
    }
}

void FeedSDLEvent(InputSystem& input, const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // For this event `which` is a device index, as both calls expect; in the other controller
        // events it is an instance id.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(e.cdevice.which))
            SDL_GameControllerOpen(e.cdevice.which);
        return;
    }
    InputEvent event;
    if (TranslateSDLEvent(e, event)) input.HandleEvent(event);
}

}  // namespace platform
