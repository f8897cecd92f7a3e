#pragma once
// The on-screen movement stick: press inside it and drag; Direction() is the knob's
// offset in [-1, 1] on each axis (x right, y forward). Drawn as a round base and knob.
// Any number of other fingers may touch elsewhere at the same time (looking around).
// Scene fields: deadZone, backgroundColor, handleColor, handleSize (fraction of the base).

#include "platform/input/MoveStick.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Joystick final : public GraphicBehaviour<Joystick>, public PointerHandler, public MoveStick {
public:
    float deadZone = 0.1f;
    Vec4 backgroundColor{1, 1, 1, 0.25f};
    Vec4 handleColor{1, 1, 1, 0.8f};
    float handleSize = 0.45f;

    Vec2 Direction() const override;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    bool isHeld() const { return held_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e, bool inside) override;
    void OnDisable() override;
    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    void Track(const Vec2& p);
    Vec2 value_{0};
    bool held_ = false;
};

}  // namespace platform
