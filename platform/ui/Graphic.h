#pragma once
// Base of the widgets that draw: a colour, whether it catches the pointer, and the
// quads it adds to the frame's draw list. The pointer handler interface is here too.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"
#include "platform/render/UIDrawList.h"

namespace platform {

struct UIPaint {
    Vec4 rect{0};     // screen pixels: x, y, width, height
    float scale = 1;  // screen pixels per canvas unit
    Vec4 tint{1};     // from a parent (a greyed button's label)
};

class Graphic : public Component {
public:
    Vec4 color{1, 1, 1, 1};
    bool raycastTarget = true;
    // State colour set by a selectable on the same object (button hover, press, greyed).
    Vec4 stateTint{1};

    virtual void Populate(UIDrawList& list, const UIPaint& paint) = 0;
    Vec4 DrawColor(const UIPaint& p) const { return color * stateTint * p.tint; }

protected:
    void GraphicFields(FieldVisitor& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }
};

// Gives a graphic its type name and clone, like Behaviour does for plain components.
template <class Derived>
class GraphicBehaviour : public Graphic {
public:
    const char* TypeName() const override { return ComponentTypeName<Derived>(); }
    uint8_t FrameSteps() const override { return detail::FrameStepsOf<Derived>(*this); }
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0};
    Vec2 pressPosition{0};
    Vec2 delta{0};
};

// Widgets that take the pointer: the UI sends a press to the handler nearest above
// the graphic under the pointer, then drags and the release to the same handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    // `inside`: released over the widget (a click).
    virtual void OnPointerUp(const PointerEventData&, bool inside) { (void)inside; }
    virtual void OnHover(bool) {}
    // Whether it takes presses now (a greyed button still blocks the world but does nothing).
    virtual bool Interactable() const { return true; }
};

// Horizontal and vertical alignment from names like "MiddleCenter" or "UpperLeft".
Vec2 AlignmentFromName(const std::string& name);

}  // namespace platform
