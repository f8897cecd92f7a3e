/*
 * Turns key, pad, mouse and finger events into actions, navigation, pointers and a look delta.
 * HandleEvent updates the live key and button state and queues edges, pointer events and mouse
 * look as pending; OnInput publishes these once a frame and empties the queues. Binding tables
 * lead keys and buttons to counters, so several can hold the same action. SetLookPointer belongs
 * after OnInput in the frame, as it adds to the look that OnInput has just rebuilt. The static
 * Input functions forward to the current engine's system and give false or zero without one.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
struct KeyBinding {
    Key key;
    Action action;
};
// A key may stand here and in kNavKeys as well, and then raises both: Space is Interact and Submit
// at once. Readers choose which of the two they ask for.
constexpr KeyBinding kKeys[] = {
    {Key::E, Action::Interact},    {Key::Space, Action::Interact},
    {Key::Q, Action::Throw},       {Key::G, Action::Throw},
    {Key::Tab, Action::LeaveDesk}, {Key::Backspace, Action::LeaveDesk},
    {Key::Escape, Action::Pause},  {Key::P, Action::Purchase},
    {Key::B, Action::Purchase},    {Key::R, Action::TakeBack},
};
struct PadBinding {
    PadButton button;
    Action action;
};
constexpr PadBinding kPad[] = {
    {PadButton::A, Action::Interact},    {PadButton::B, Action::Throw},
    {PadButton::Y, Action::LeaveDesk},   {PadButton::Start, Action::Pause},
    {PadButton::Back, Action::Purchase}, {PadButton::X, Action::TakeBack},
};
struct NavKey {
    Key key;
    Nav nav;
};
constexpr NavKey kNavKeys[] = {
    {Key::Up, Nav::Up},          {Key::W, Nav::Up},         {Key::Down, Nav::Down},
    {Key::S, Nav::Down},         {Key::Left, Nav::Left},    {Key::A, Nav::Left},
    {Key::Right, Nav::Right},    {Key::D, Nav::Right},      {Key::Return, Nav::Submit},
    {Key::KeypadEnter, Nav::Submit}, {Key::Space, Nav::Submit}, {Key::E, Nav::Submit},
    {Key::Escape, Nav::Cancel},  {Key::Backspace, Nav::Cancel},
};
struct NavPad {
    PadButton button;
    Nav nav;
};
constexpr NavPad kNavPad[] = {
    {PadButton::DpadUp, Nav::Up},       {PadButton::DpadDown, Nav::Down},
    {PadButton::DpadLeft, Nav::Left},   {PadButton::DpadRight, Nav::Right},
    {PadButton::A, Nav::Submit},         {PadButton::B, Nav::Cancel},
    {PadButton::Start, Nav::Cancel},
};
// Indexed by the value of Action, so the order must match the enum and a new action needs its name
// at the same place.
constexpr const char* kActionNames[] = {"Interact", "Throw", "LeaveDesk", "Pause", "Purchase", "TakeBack"};

// An axis that has sent no event reads 0. With a dead zone of 0.2, -0.6 gives -(0.6 - 0.2) / 0.8 =
// -0.5 and full tilt still gives 1. The dead zone must stay below 1 or the division breaks.
float Stick(const std::map<PadAxis, float>& axes, PadAxis axis, float deadZone) {
    auto it = axes.find(axis);
    if (it == axes.end()) return 0;
    float v = it->second;
    if (std::abs(v) < deadZone) return 0;
    // Rescale so the stick starts from zero at the edge of the dead zone.
    return std::copysign((std::abs(v) - deadZone) / (1 - deadZone), v);
}
}  // namespace

const char* ActionName(Action a) {
    size_t i = static_cast<size_t>(a);
    return i < std::size(kActionNames) ? kActionNames[i] : "";
}

// The match is exact, case included, and out is left untouched when nothing matches.
bool ActionFromName(const std::string& name, Action& out) {
    for (size_t i = 0; i < std::size(kActionNames); ++i)
        if (name == kActionNames[i]) {
            out = static_cast<Action>(i);
            return true;
        }
    return false;
}

InputSystem::InputSystem(Engine& engine) : engine_(engine) {}

InputSystem* InputSystem::Of(Engine& engine) {
    return engine.FindModule<InputSystem>();
}

InputSystem* InputSystem::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

// Edges come only from the first press and the last release. E down, Space down, E up, Space up
// counts 1, 2, 1, 0, giving one down edge and one up edge. A release at zero is ignored, so the
// count can't go negative and swallow a later press.
void InputSystem::ActionEdge(Action a, bool pressed) {
    int& n = sources_[Index(a)];
    if (pressed) {
        if (n++ == 0) pendingDown_[Index(a)] = true;
    } else if (n > 0) {
        if (--n == 0) pendingUp_[Index(a)] = true;
    }
}

// Navigation records no release edge. GetNav reads this count directly, while GetNavDown waits for
// OnInput to publish the press.
void InputSystem::NavEdge(Nav n, bool pressed) {
    int& c = navSources_[size_t(n)];
    if (pressed) {
        if (c++ == 0) pendingNavDown_[size_t(n)] = true;
    } else if (c > 0) {
        --c;
    }
}

void InputSystem::PointerDown(int id, glm::vec2 p, bool touch) {
    PointerEvent e;
    e.type = PointerEvent::Down;
    e.pointerId = id;
    e.position = p;
    (void)touch;
    pendingEvents_.push_back(e);
}

void InputSystem::PointerMove(int id, glm::vec2 p, glm::vec2 d) {
    PointerEvent e;
    e.type = PointerEvent::Move;
    e.pointerId = id;
    e.position = p;
    e.delta = d;
    pendingEvents_.push_back(e);
}

void InputSystem::PointerUp(int id, glm::vec2 p, bool cancel) {
    PointerEvent e;
    // OnInput ends the pointer the same way for both; the type matters to those who read
    // pointerEvents().
    e.type = cancel ? PointerEvent::Cancel : PointerEvent::Up;
    e.pointerId = id;
    e.position = p;
    pendingEvents_.push_back(e);
}

void InputSystem::HandleEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEvent::KeyDown:
        case InputEvent::KeyUp: {
            if (e.repeat) break;
            bool down = e.type == InputEvent::KeyDown;
            Key k = e.key;
            if (down) {
                // A key already down stops here, so it adds one to its counters at most. A second
                // count would keep the action held after the key is let go.
                if (!keys_.insert(k).second) break;
                pendingKeysDown_.insert(k);
            } else {
                // Drops the release of a key not held, such as one that FocusLost has already
                // released.
                if (!keys_.erase(k)) break;
                pendingKeysUp_.insert(k);
            }
            for (const KeyBinding& b : kKeys)
                if (b.key == k) ActionEdge(b.action, down);
            for (const NavKey& b : kNavKeys)
                if (b.key == k) NavEdge(b.nav, down);
            break;
        }
        case InputEvent::PadButtonDown:
        case InputEvent::PadButtonUp: {
            bool down = e.type == InputEvent::PadButtonDown;
            PadButton button = e.padButton;
            // The same guard as for keys: a repeated press or a stray release must not reach the
            // counters.
            if (down ? !padButtons_.insert(button).second : !padButtons_.erase(button)) break;
            for (const PadBinding& b : kPad)
                if (b.button == button) ActionEdge(b.action, down);
            for (const NavPad& b : kNavPad)
                if (b.button == button) NavEdge(b.nav, down);
            break;
        }
        case InputEvent::PadAxisMotion:
            // Only the latest value is kept; OnInput and MoveAxis read it when they need it.
            padAxes_[e.padAxis] = std::clamp(e.axisValue, -1.0f, 1.0f);
            break;
        case InputEvent::MouseDown:
        case InputEvent::MouseUp: {
            // Window y counts from the top, ours from the bottom: on a screen 1080 high, 100
            // becomes 980.
            glm::vec2 p = FromTop(e.position.x, e.position.y);
            bool down = e.type == InputEvent::MouseDown;
            if (e.mouseButton == InputEvent::Left) {
                mouse_ = p;
                if (down)
                    PointerDown(0, p, false);
                else
                    PointerUp(0, p);
            } else if (e.mouseButton == InputEvent::Right) {
                // The right button only switches relative look and makes no pointer event.
                relativeMouse_ = down;
            }
            break;
        }
        case InputEvent::MouseMove: {
            // While looking, the movement goes to the look delta alone; mouse_ stays where it was
            // and no pointer moves. The y is negated because the window's grows downwards.
            if (relativeMouse_) {
                pendingLook_ += glm::vec2(e.delta.x, -e.delta.y);
                break;
            }
            glm::vec2 p = FromTop(e.position.x, e.position.y);
            mouse_ = p;
            if (e.leftHeld) PointerMove(0, p, glm::vec2(e.delta.x, -e.delta.y));
            break;
        }
        case InputEvent::FingerDown: {
            // Finger ids run from 1 to 1000000 and then start again at 1. They must skip 0, which
            // is the mouse: OnInput tells touches apart by that.
            int id = nextFingerId_++;
            if (nextFingerId_ > 1000000) nextFingerId_ = 1;
            fingerIds_[e.finger] = id;
            // Touch positions are fractions of the screen: (0.5, 0.25) on 1920 by 1080 becomes
            // (960, 810) after the flip.
            PointerDown(id, FromTop(e.position.x * screen.x, e.position.y * screen.y), true);
            break;
        }
        case InputEvent::FingerMove: {
            auto it = fingerIds_.find(e.finger);
            if (it == fingerIds_.end()) break;
            PointerMove(it->second, FromTop(e.position.x * screen.x, e.position.y * screen.y),
                        glm::vec2(e.delta.x * screen.x, -e.delta.y * screen.y));
            break;
        }
        case InputEvent::FingerUp: {
            auto it = fingerIds_.find(e.finger);
            if (it == fingerIds_.end()) break;
            PointerUp(it->second, FromTop(e.position.x * screen.x, e.position.y * screen.y));
            fingerIds_.erase(it);
            break;
        }
        // The releases go through HandleEvent so that counters and up edges settle as for real
        // ones. The loop walks a copy because each release erases from keys_.
        case InputEvent::FocusLost:
            // Keys held while the window loses focus never send their release.
            for (Key k : std::set<Key>(keys_)) HandleEvent(InputEvent::KeyEvent(k, false));
            relativeMouse_ = false;
            break;
    }
}

void InputSystem::OnInput() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // Held comes from the counters, not the edges: a tap that begins and ends between two frames
    // shows down and up together with held false.
    for (size_t i = 0; i < held_.size(); ++i) held_[i] = sources_[i] > 0;
    pendingDown_ = {};
    pendingUp_ = {};
    navDown_ = pendingNavDown_;
    pendingNavDown_ = {};
    keysDown_.swap(pendingKeysDown_);
    keysUp_.swap(pendingKeysUp_);
    // After the swap the pending sets hold last frame's keys, which would be reported again if not
    // cleared.
    pendingKeysDown_.clear();
    pendingKeysUp_.clear();

    // Pointers released last frame are gone now.
    std::erase_if(pointers_, [](const auto& kv) { return !kv.second.pressed; });
    // Deltas are summed from this frame's moves, so they start at zero; otherwise a resting finger
    // would go on turning the view.
    for (auto& [id, p] : pointers_) p.delta = glm::vec2(0);
    events_.swap(pendingEvents_);
    pendingEvents_.clear();
    double now = engine_.time().unscaledTime;
    for (PointerEvent& e : events_) {
        switch (e.type) {
            case PointerEvent::Down: {
                // A fresh Pointer replaces an old one with the same id, so takenByUI, isLook and
                // travelled don't carry over from the mouse's previous press.
                Pointer p;
                p.id = e.pointerId;
                p.position = p.startPosition = e.position;
                p.downTime = now;
                p.pressed = true;
                p.isTouch = e.pointerId != 0;
                pointers_[e.pointerId] = p;
                break;
            }
            case PointerEvent::Move:
                if (auto* p = FindPointer(e.pointerId)) {
                    p->delta += e.delta;
                    p->position = e.position;
                    // This is the length of the path, not the distance from the start: 10 pixels
                    // right and 10 back add 20, while the delta ends at 0.
                    p->travelled += glm::length(e.delta);
                }
                break;
            case PointerEvent::Up:
            case PointerEvent::Cancel:
                if (auto* p = FindPointer(e.pointerId)) {
                    p->position = e.position;
                    // The entry stays in the map, marked as released, until the next OnInput, so
                    // this frame's readers can still find it.
                    p->pressed = false;
                }
                break;
        }
    }

    look_ = pendingLook_;
    pendingLook_ = glm::vec2(0);
    glm::vec2 stick(Stick(padAxes_, PadAxis::RightX, stickDeadZone),
                    -Stick(padAxes_, PadAxis::RightY, stickDeadZone));
    // The stick sets a speed, so it is multiplied by the frame time: full tilt for 0.02 s at 900
    // gives 18 pixels. Unscaled time keeps the turn rate independent of the game's time scale.
    look_ += stick * stickLookSpeed * engine_.time().unscaledDeltaTime;
    for (auto& [id, p] : pointers_)
        if (p.isLook) look_ += p.delta;
}

void InputSystem::SetLookPointer(int id, bool on) {
    Pointer* p = FindPointer(id);
    // Leaving when nothing changes keeps a second call in the same frame from adding the delta
    // twice.
    if (!p || p->isLook == on) return;
    p->isLook = on;
    // The movement of the frame that claimed it counts already.
    if (on) look_ += p->delta;
}

// The result may be kept only within the frame, since OnInput erases released pointers.
Pointer* InputSystem::FindPointer(int id) {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

glm::vec2 InputSystem::MoveAxis() const {
    // Opposite keys cancel out. W with D gives (1, 1), cut to about (0.71, 0.71) below, so
    // diagonals are no faster. Keys are read live, not as of the last OnInput.
    glm::vec2 m(0);
    if (GetKey(Key::W) || GetKey(Key::Up)) m.y += 1;
    if (GetKey(Key::S) || GetKey(Key::Down)) m.y -= 1;
    if (GetKey(Key::D) || GetKey(Key::Right)) m.x += 1;
    if (GetKey(Key::A) || GetKey(Key::Left)) m.x -= 1;
    m += glm::vec2(Stick(padAxes_, PadAxis::LeftX, stickDeadZone),
                   -Stick(padAxes_, PadAxis::LeftY, stickDeadZone));
    float len = glm::length(m);
    return len > 1 ? m / len : m;
}

bool Input::GetAction(Action a) {
    auto* i = InputSystem::Current();
    return i && i->GetAction(a);
}
bool Input::GetActionDown(Action a) {
    auto* i = InputSystem::Current();
    return i && i->GetActionDown(a);
}
bool Input::GetActionUp(Action a) {
    auto* i = InputSystem::Current();
    return i && i->GetActionUp(a);
}
bool Input::GetKey(const std::string& name) {
    auto* i = InputSystem::Current();
    Key k = KeyFromName(name);
    // A name that maps to Key::Unknown reads as not held, with no error to point at a misspelling.
    return i && k != Key::Unknown && i->GetKey(k);
}
bool Input::GetKeyDown(const std::string& name) {
    auto* i = InputSystem::Current();
    Key k = KeyFromName(name);
    return i && k != Key::Unknown && i->GetKeyDown(k);
}
glm::vec2 Input::MoveAxis() {
    auto* i = InputSystem::Current();
    return i ? i->MoveAxis() : glm::vec2(0);
}
glm::vec2 Input::LookDelta() {
    auto* i = InputSystem::Current();
    return i ? i->LookDelta() : glm::vec2(0);
}
glm::vec2 Input::mousePosition() {
    auto* i = InputSystem::Current();
    return i ? i->mousePosition() : glm::vec2(0);
}
int Input::touchCount() {
    auto* i = InputSystem::Current();
    if (!i) return 0;
    // Counts fingers still down: the mouse is left out, and so is a finger lifted this frame,
    // though its entry is still in the map.
    int n = 0;
    for (auto& [id, p] : i->pointers())
        if (p.isTouch && p.pressed) ++n;
    return n;
}

}  // namespace platform
