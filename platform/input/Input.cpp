/*
 * Turns SDL events into input that stays fixed for a frame. HandleEvent updates the held keys and
 * buttons at once but gathers edges, pointer events and mouse look in pending members. OnInput
 * publishes these once per frame, so it has to run after the frame's events are delivered and
 * before anything reads the input. Actions and menu navigation count their pressed sources, which
 * lets several keys or buttons share one action. The static Input functions forward to the current
 * engine's system and return false or zero when there is none.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
struct KeyBinding {
    SDL_Scancode key;
    Action action;
};
// Several keys may drive one action, and a key may also appear in kNavKeys: E raises both Interact
// and Submit, and the reader picks the one that applies.
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_E, Action::Interact},    {SDL_SCANCODE_SPACE, Action::Interact},
    {SDL_SCANCODE_Q, Action::Throw},       {SDL_SCANCODE_G, Action::Throw},
    {SDL_SCANCODE_TAB, Action::LeaveDesk}, {SDL_SCANCODE_BACKSPACE, Action::LeaveDesk},
    {SDL_SCANCODE_ESCAPE, Action::Pause},  {SDL_SCANCODE_P, Action::Purchase},
    {SDL_SCANCODE_B, Action::Purchase},    {SDL_SCANCODE_R, Action::TakeBack},
};
struct PadBinding {
    int button;
    Action action;
};
constexpr PadBinding kPad[] = {
    {SDL_CONTROLLER_BUTTON_A, Action::Interact},    {SDL_CONTROLLER_BUTTON_B, Action::Throw},
    {SDL_CONTROLLER_BUTTON_Y, Action::LeaveDesk},   {SDL_CONTROLLER_BUTTON_START, Action::Pause},
    {SDL_CONTROLLER_BUTTON_BACK, Action::Purchase}, {SDL_CONTROLLER_BUTTON_X, Action::TakeBack},
};
struct NavKey {
    SDL_Scancode key;
    Nav nav;
};
constexpr NavKey kNavKeys[] = {
    {SDL_SCANCODE_UP, Nav::Up},          {SDL_SCANCODE_W, Nav::Up},         {SDL_SCANCODE_DOWN, Nav::Down},
    {SDL_SCANCODE_S, Nav::Down},         {SDL_SCANCODE_LEFT, Nav::Left},    {SDL_SCANCODE_A, Nav::Left},
    {SDL_SCANCODE_RIGHT, Nav::Right},    {SDL_SCANCODE_D, Nav::Right},      {SDL_SCANCODE_RETURN, Nav::Submit},
    {SDL_SCANCODE_KP_ENTER, Nav::Submit}, {SDL_SCANCODE_SPACE, Nav::Submit}, {SDL_SCANCODE_E, Nav::Submit},
    {SDL_SCANCODE_ESCAPE, Nav::Cancel},  {SDL_SCANCODE_BACKSPACE, Nav::Cancel},
};
struct NavPad {
    int button;
    Nav nav;
};
// These overlap with kPad in the same way: B is both Throw and Cancel, and Start is both Pause and
// Cancel.
constexpr NavPad kNavPad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Nav::Up},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Nav::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Nav::Left},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Nav::Right},
    {SDL_CONTROLLER_BUTTON_A, Nav::Submit},         {SDL_CONTROLLER_BUTTON_B, Nav::Cancel},
    {SDL_CONTROLLER_BUTTON_START, Nav::Cancel},
};
// Indexed by the numeric value of Action in both directions, so the order must follow the
// enumerators.
constexpr const char* kActionNames[] = {"Interact", "Throw", "LeaveDesk", "Pause", "Purchase", "TakeBack"};

float Stick(const std::map<int, float>& axes, int axis, float deadZone) {
    auto it = axes.find(axis);
    if (it == axes.end()) return 0;
    float v = it->second;
    // With a dead zone of 0.2, an axis at 0.6 reads (0.6 - 0.2) / 0.8 = 0.5 and one at 0.1 reads
    // 0. Full deflection still reads 1, and the sign is kept.
    if (std::abs(v) < deadZone) return 0;
    // Rescale so the stick starts from zero at the edge of the dead zone.
    return std::copysign((std::abs(v) - deadZone) / (1 - deadZone), v);
}
}  // namespace

// A value beyond the table gives an empty name rather than a null pointer.
const char* ActionName(Action a) {
    size_t i = static_cast<size_t>(a);
    return i < std::size(kActionNames) ? kActionNames[i] : "";
}

// The match is exact, including case; on failure out keeps its previous value.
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

// Counts the sources holding an action. Pressing E, then Space, then releasing both takes the
// count through 1, 2, 1, 0: one down edge at the first press and one up edge at the last release.
void InputSystem::ActionEdge(Action a, bool pressed) {
    int& n = sources_[Index(a)];
    if (pressed) {
        if (n++ == 0) pendingDown_[Index(a)] = true;
    } else if (n > 0) {
        // A release with no counted press never gets here, so the count cannot go negative and
        // swallow a later press.
        if (--n == 0) pendingUp_[Index(a)] = true;
    }
}

// Counts like ActionEdge but records presses only; navigation has no release edge.
void InputSystem::NavEdge(Nav n, bool pressed) {
    int& c = navSources_[size_t(n)];
    if (pressed) {
        if (c++ == 0) pendingNavDown_[size_t(n)] = true;
    } else if (c > 0) {
        --c;
    }
}

// Pointer id 0 is the mouse. OnInput derives isTouch from the id, so the flag passed here is not
// needed.
void InputSystem::PointerDown(int id, glm::vec2 p, bool touch) {
    PointerEvent e;
    e.type = PointerEvent::Down;
    e.pointerId = id;
    e.position = p;
    (void)touch;
    pendingEvents_.push_back(e);
}

// Moves are queued one by one, not merged, so OnInput can replay them in order with the presses
// and releases.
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
    e.type = cancel ? PointerEvent::Cancel : PointerEvent::Up;
    e.pointerId = id;
    e.position = p;
    pendingEvents_.push_back(e);
}

void InputSystem::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat from a held key is not a new press.
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Scancode k = e.key.keysym.scancode;
            if (down) {
                // A key already in the set is not counted again, so one key adds at most one
                // source to an action.
                if (!keys_.insert(k).second) break;
                pendingKeysDown_.insert(k);
            } else {
                // Ignores the release of a key that is not held, such as one already released when
                // the window lost focus.
                if (!keys_.erase(k)) break;
                pendingKeysUp_.insert(k);
            }
            for (const KeyBinding& b : kKeys)
                if (b.key == k) ActionEdge(b.action, down);
            for (const NavKey& b : kNavKeys)
                if (b.key == k) NavEdge(b.nav, down);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            int button = e.cbutton.button;
            // The set lets only real changes through, which keeps the source counts balanced as
            // for keys.
            if (down ? !padButtons_.insert(button).second : !padButtons_.erase(button)) break;
            for (const PadBinding& b : kPad)
                if (b.button == button) ActionEdge(b.action, down);
            for (const NavPad& b : kNavPad)
                if (b.button == button) NavEdge(b.nav, down);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's range is -32768 to 32767, so the lowest value would come out slightly below -1
            // without the clamp.
            padAxes_[e.caxis.axis] = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // SDL sends button and axis events only for controllers that have been opened. For
            // this event, which is a device index, as the open call expects.
            if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(e.cdevice.which))
                SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
            glm::vec2 p = FromTop(float(e.button.x), float(e.button.y));
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouse_ = p;
                if (down)
                    PointerDown(0, p, false);
                else
                    PointerUp(0, p);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                // Holding the right button switches mouse motion from pointing to looking.
                relativeMouse_ = down;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (relativeMouse_) {
                // Only the relative motion is used here and mouse_ stays where it was. SDL's y
                // grows downward, so it is negated to make up positive.
                pendingLook_ += glm::vec2(float(e.motion.xrel), float(-e.motion.yrel));
                break;
            }
            glm::vec2 p = FromTop(float(e.motion.x), float(e.motion.y));
            mouse_ = p;
            // Hovering only updates mouse_; a pointer move is queued just while the left button is
            // down.
            if (e.motion.state & SDL_BUTTON_LMASK)
                PointerMove(0, p, glm::vec2(e.motion.xrel, -e.motion.yrel));
            break;
        }
        case SDL_FINGERDOWN: {
            int id = nextFingerId_++;
            // Wraps to 1 and not 0, because 0 belongs to the mouse.
            if (nextFingerId_ > 1000000) nextFingerId_ = 1;
            fingerIds_[e.tfinger.fingerId] = id;
            // SDL gives touch positions as fractions of the window, so 0.5 on a width of 1920 is
            // 960 pixels.
            PointerDown(id, FromTop(e.tfinger.x * screen.x, e.tfinger.y * screen.y), true);
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = fingerIds_.find(e.tfinger.fingerId);
            // A finger whose press was not recorded has no id here and is ignored.
            if (it == fingerIds_.end()) break;
            PointerMove(it->second, FromTop(e.tfinger.x * screen.x, e.tfinger.y * screen.y),
                        glm::vec2(e.tfinger.dx * screen.x, -e.tfinger.dy * screen.y));
            break;
        }
        case SDL_FINGERUP: {
            auto it = fingerIds_.find(e.tfinger.fingerId);
            if (it == fingerIds_.end()) break;
            PointerUp(it->second, FromTop(e.tfinger.x * screen.x, e.tfinger.y * screen.y));
            // Erased only after the release is queued, since the iterator supplies the id.
            fingerIds_.erase(it);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys held while the window loses focus never send their release.
                for (SDL_Scancode k : std::set<SDL_Scancode>(keys_)) {
                    // A made-up release goes through the normal path, so source counts drop and up
                    // edges fire as for a real one. The loop walks a copy because that path erases
                    // from keys_.
                    SDL_Event up{};
                    up.type = SDL_KEYUP;
                    up.key.keysym.scancode = k;
                    HandleEvent(up);
                }
                // The right button's release may go to another window, which would leave look mode
                // stuck on.
                relativeMouse_ = false;
            }
            break;
        default:
            break;
    }
}

// Publishes what gathered since the last call, then clears it, so an edge is visible for exactly
// one frame.
void InputSystem::OnInput() {
    down_ = pendingDown_;
    up_ = pendingUp_;
    // Held comes from the live counts. A key tapped and released between two calls therefore shows
    // both a down and an up edge, but is not held.
    for (size_t i = 0; i < held_.size(); ++i) held_[i] = sources_[i] > 0;
    pendingDown_ = {};
    pendingUp_ = {};
    navDown_ = pendingNavDown_;
    pendingNavDown_ = {};
    // Swapping and then clearing hands over the new keys and discards last frame's without copying
    // the sets.
    keysDown_.swap(pendingKeysDown_);
    keysUp_.swap(pendingKeysUp_);
    pendingKeysDown_.clear();
    pendingKeysUp_.clear();

    // Pointers released last frame are gone now.
    std::erase_if(pointers_, [](const auto& kv) { return !kv.second.pressed; });
    // Has to come before the replay below, which adds this frame's moves to delta.
    for (auto& [id, p] : pointers_) p.delta = glm::vec2(0);
    // The batch stays in events_ until the next call, so others can read the frame's pointer
    // events.
    events_.swap(pendingEvents_);
    pendingEvents_.clear();
    double now = engine_.time().unscaledTime;
    for (PointerEvent& e : events_) {
        switch (e.type) {
            case PointerEvent::Down: {
                // A fresh record replaces one left under the same id, so a new press does not
                // inherit the look claim of the old one.
                Pointer p;
                p.id = e.pointerId;
                p.position = p.startPosition = e.position;
                // Events of one batch share the frame's time, so a press and release within one
                // batch show no time between them.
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
                    // Path length, not displacement: moves of 3 right and 3 left leave delta at 0
                    // but add 6 here.
                    p->travelled += glm::length(e.delta);
                }
                break;
            case PointerEvent::Up:
            case PointerEvent::Cancel:
                if (auto* p = FindPointer(e.pointerId)) {
                    p->position = e.position;
                    // The record stays for the rest of the frame, so readers can still see where
                    // the pointer was released.
                    p->pressed = false;
                }
                break;
        }
    }

    look_ = pendingLook_;
    pendingLook_ = glm::vec2(0);
    glm::vec2 stick(Stick(padAxes_, SDL_CONTROLLER_AXIS_RIGHTX, stickDeadZone),
                    -Stick(padAxes_, SDL_CONTROLLER_AXIS_RIGHTY, stickDeadZone));
    // The stick gives a rate while the mouse gives a distance, hence the frame time: full
    // deflection at a speed of 600 over 0.02 s adds 12 pixels. Unscaled time keeps the turn rate
    // independent of the game's time scale.
    look_ += stick * stickLookSpeed * engine_.time().unscaledDeltaTime;
    // Runs after the replay, when the deltas of pointers claimed for looking are complete.
    for (auto& [id, p] : pointers_)
        if (p.isLook) look_ += p.delta;
}

void InputSystem::SetLookPointer(int id, bool on) {
    Pointer* p = FindPointer(id);
    // Returning on an unchanged state also keeps a repeated claim from adding the same delta
    // twice.
    if (!p || p->isLook == on) return;
    p->isLook = on;
    // The movement of the frame that claimed it counts already.
    if (on) look_ += p->delta;
}

// The result should not be kept across frames, since OnInput erases released pointers.
Pointer* InputSystem::FindPointer(int id) {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Opposite keys cancel out, and W together with Up counts once.
glm::vec2 InputSystem::MoveAxis() const {
    glm::vec2 m(0);
    if (GetKey(SDL_SCANCODE_W) || GetKey(SDL_SCANCODE_UP)) m.y += 1;
    if (GetKey(SDL_SCANCODE_S) || GetKey(SDL_SCANCODE_DOWN)) m.y -= 1;
    if (GetKey(SDL_SCANCODE_D) || GetKey(SDL_SCANCODE_RIGHT)) m.x += 1;
    if (GetKey(SDL_SCANCODE_A) || GetKey(SDL_SCANCODE_LEFT)) m.x -= 1;
    m += glm::vec2(Stick(padAxes_, SDL_CONTROLLER_AXIS_LEFTX, stickDeadZone),
                   -Stick(padAxes_, SDL_CONTROLLER_AXIS_LEFTY, stickDeadZone));
    float len = glm::length(m);
    // Keys and stick are added first, so the sum is cut to length 1; a lighter push keeps its
    // size.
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
// Takes SDL's key names, such as Left Shift; a name SDL does not know reads as not pressed.
bool Input::GetKey(const std::string& name) {
    auto* i = InputSystem::Current();
    SDL_Scancode k = SDL_GetScancodeFromName(name.c_str());
    return i && k != SDL_SCANCODE_UNKNOWN && i->GetKey(k);
}
bool Input::GetKeyDown(const std::string& name) {
    auto* i = InputSystem::Current();
    SDL_Scancode k = SDL_GetScancodeFromName(name.c_str());
    return i && k != SDL_SCANCODE_UNKNOWN && i->GetKeyDown(k);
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
    int n = 0;
    for (auto& [id, p] : i->pointers())
        if (p.isTouch && p.pressed) ++n;
    return n;
}

}  // namespace platform
