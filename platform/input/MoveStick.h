#pragma once
// What the first-person controller walks by on a touch screen: an on-screen stick. The
// UI's Joystick is one; the input layer knows only this, not the widgets above it.

#include "platform/core/Transform.h"

namespace platform {

class MoveStick {
public:
    // The knob's offset in [-1, 1] on each axis (x right, y forward).
    virtual Vec2 Direction() const = 0;

protected:
    ~MoveStick() = default;
};

}  // namespace platform
