#pragma once
// The input layer's own events and key names: the window layer translates what its
// library (SDL) reports into these, and tests and the scenario runner can make them
// directly, so nothing below the window knows the library.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace platform {

// Keys by their place on the keyboard, numbered as USB HID usages (so are SDL's
// scancodes). Named here: the ones the game binds or a scene may name; in rows, so the
// numbers read.
// clang-format off
enum class Key : uint16_t {
    Unknown = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Return = 40, Escape, Backspace, Tab, Space,
    Minus, Equals, LeftBracket, RightBracket, Backslash,
    Semicolon = 51, Apostrophe, Grave, Comma, Period, Slash,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Insert = 73, Home, PageUp, Delete, End, PageDown, Right, Left, Down, Up,
    KeypadDivide = 84, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, Keypad0,
    KeypadPeriod, KeypadComma = 133,
    LeftCtrl = 224, LeftShift, LeftAlt, LeftGui, RightCtrl, RightShift, RightAlt, RightGui,
};
// clang-format on
// Key names as SDL writes them ("E", "Space", "Return", "Left Shift"); Unknown for others.
Key KeyFromName(const std::string& name);

// Gamepad buttons and axes, numbered as SDL's game controller ones.
enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

// One event from the window. Positions are pixels from the window's top left (y down) for
// the mouse, and fractions of the window [0, 1] for fingers, as the window reports them.
struct InputEvent {
    enum Type : uint8_t {
        KeyDown,
        KeyUp,
        PadButtonDown,
        PadButtonUp,
        PadAxisMotion,
        MouseDown,
        MouseUp,
        MouseMove,
        FingerDown,
        FingerMove,
        FingerUp,
        FocusLost,  // the window lost the keyboard: held keys never send their release
    };
    enum MouseButton : uint8_t { Left = 1, Middle = 2, Right = 3 };

    Type type = KeyDown;
    Key key = Key::Unknown;
    bool repeat = false;  // a key held down, repeating
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float axisValue = 0;  // [-1, 1]
    MouseButton mouseButton = Left;
    bool leftHeld = false;  // MouseMove: the left button is down
    int64_t finger = 0;
    glm::vec2 position{0};
    glm::vec2 delta{0};  // MouseMove, FingerMove: in the same units as position

    static InputEvent KeyEvent(Key k, bool down) {
        InputEvent e;
        e.type = down ? KeyDown : KeyUp;
        e.key = k;
        return e;
    }
    static InputEvent PadEvent(PadButton b, bool down) {
        InputEvent e;
        e.type = down ? PadButtonDown : PadButtonUp;
        e.padButton = b;
        return e;
    }
};

}  // namespace platform
