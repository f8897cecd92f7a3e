#pragma once
// Input: one pointer model for the mouse and every finger, the keyboard and gamepad
// mapped onto the game's actions, and the look and move axes.
//
// Screen positions are pixels with the origin at the bottom left (y up), like the UI.
// The window feeds its events, translated into InputEvents (platform/input/InputEvent.h),
// with HandleEvent as they arrive; OnInput (first in each frame) turns them into this
// frame's state, so a press and release within one frame are both seen.
//
// Actions (keyboard / gamepad), the same ones the on-screen buttons raise:
//   Interact   E, Space          / A      (tap, press and release)
//   Throw      Q, G              / B
//   LeaveDesk  Tab, Backspace    / Y
//   Pause      Escape            / Start
//   Purchase   P, B              / Back
//   TakeBack   R                 / X      (a product from the section back into the held box)
// Move: W A S D or the arrow keys / left stick. Look: drag on the right half of the
// screen, the mouse while the right button is held (relative mode), or the right stick.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/input/InputEvent.h"

namespace platform {

enum class Action { Interact, Throw, LeaveDesk, Pause, Purchase, TakeBack, Count };

// Moving the focus through a panel's buttons (platform/ui/FocusScope.h):
//   Up Down Left Right   the arrow keys, W S A D      / the d-pad
//   Submit               Enter, Space, E              / A
//   Cancel               Escape, Backspace            / B, Start
enum class Nav { Up, Down, Left, Right, Submit, Cancel, Count };
const char* ActionName(Action a);
bool ActionFromName(const std::string& name, Action& out);

struct PointerEvent {
    enum Type { Down, Move, Up, Cancel } type = Down;
    int pointerId = 0;  // 0 the mouse, 1.. fingers
    glm::vec2 position{0};
    glm::vec2 delta{0};
};

struct Pointer {
    int id = 0;
    glm::vec2 position{0};
    glm::vec2 startPosition{0};
    glm::vec2 delta{0};   // moved this frame
    double downTime = 0;  // unscaled seconds
    bool pressed = false;
    bool isTouch = false;
    // Who took it: the UI (a widget under it on press), or the look area.
    bool takenByUI = false;
    bool isLook = false;
    float travelled = 0;  // pixels since the press
};

class InputSystem final : public EngineModule {
public:
    explicit InputSystem(Engine& engine);
    static InputSystem* Of(Engine& engine);
    static InputSystem* Current();

    // Events from the window (or made by tests and the scenario runner).
    void HandleEvent(const InputEvent& e);
    void OnInput() override;

    // This frame.
    bool GetAction(Action a) const { return held_[Index(a)]; }
    bool GetActionDown(Action a) const { return down_[Index(a)]; }
    bool GetActionUp(Action a) const { return up_[Index(a)]; }
    bool GetNavDown(Nav n) const { return navDown_[size_t(n)]; }
    bool GetNav(Nav n) const { return navSources_[size_t(n)] > 0; }
    bool GetKey(Key k) const { return keys_.count(k) > 0; }
    bool GetKeyDown(Key k) const { return keysDown_.count(k) > 0; }
    bool GetKeyUp(Key k) const { return keysUp_.count(k) > 0; }
    // Keyboard and left stick, each axis in [-1, 1] (x right, y forward).
    glm::vec2 MoveAxis() const;
    // Look turn this frame in pixels of drag (x right, y up); the stick is scaled to pixels.
    glm::vec2 LookDelta() const { return look_; }
    // Pointer events of this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return events_; }
    const std::map<int, Pointer>& pointers() const { return pointers_; }
    Pointer* FindPointer(int id);
    glm::vec2 mousePosition() const { return mouse_; }
    bool wantsRelativeMouse() const { return relativeMouse_; }

    // Set by the UI while a panel holds the keyboard focus.
    bool navigationCaptured = false;

    // Screen size in pixels (the window keeps it current; touches arrive normalised).
    glm::ivec2 screen{1920, 1080};
    float stickLookSpeed = 900;  // pixels of drag per second at full right-stick tilt
    float stickDeadZone = 0.2f;

    // Marks a pointer as the look area's: its movement turns the view.
    void SetLookPointer(int id, bool on);

private:
    static size_t Index(Action a) { return static_cast<size_t>(a); }
    void ActionEdge(Action a, bool pressed);
    void NavEdge(Nav n, bool pressed);
    void PointerDown(int id, glm::vec2 p, bool touch);
    void PointerMove(int id, glm::vec2 p, glm::vec2 d);
    void PointerUp(int id, glm::vec2 p, bool cancel = false);
    glm::vec2 FromTop(float x, float y) const { return {x, float(screen.y) - y}; }

    Engine& engine_;
    std::array<bool, size_t(Action::Count)> held_{}, down_{}, up_{};
    std::array<int, size_t(Action::Count)> sources_{};  // keys and buttons holding each action
    std::array<bool, size_t(Action::Count)> pendingDown_{}, pendingUp_{};
    std::array<int, size_t(Nav::Count)> navSources_{};
    std::array<bool, size_t(Nav::Count)> navDown_{}, pendingNavDown_{};
    std::set<Key> keys_, keysDown_, keysUp_, pendingKeysDown_, pendingKeysUp_;
    std::set<PadButton> padButtons_;
    std::map<PadAxis, float> padAxes_;
    std::vector<PointerEvent> events_, pendingEvents_;
    std::map<int, Pointer> pointers_;
    std::map<int64_t, int> fingerIds_;
    int nextFingerId_ = 1;
    glm::vec2 mouse_{0};
    glm::vec2 look_{0}, pendingLook_{0};
    bool relativeMouse_ = false;
};

// Static reads of the running engine's input, as game code expects them.
class Input {
public:
    static bool GetAction(Action a);
    static bool GetActionDown(Action a);
    static bool GetActionUp(Action a);
    // Key names as SDL writes them: "E", "Space", "Left Shift", "Escape".
    static bool GetKey(const std::string& name);
    static bool GetKeyDown(const std::string& name);
    static glm::vec2 MoveAxis();
    static glm::vec2 LookDelta();
    static glm::vec2 mousePosition();
    static int touchCount();
};

}  // namespace platform
