#pragma once
// The rectangle of a UI object, anchored in its parent's rectangle (Unity style):
// anchors are fractions of the parent (0,0 bottom left .. 1,1 top right); where the
// anchors meet, sizeDelta is the size; where they spread, sizeDelta is added to the
// spread. anchoredPosition moves the pivot from its anchor point. All in canvas units
// (reference pixels). The object's Transform localPosition (x, y) is added and its
// localScale scales about the pivot, so tweens move and pop UI objects too.
// Objects in a canvas without a RectTransform fill their parent.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class RectTransform final : public Behaviour<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Filled by the UI layout each frame.
    Vec4 rect{0};        // x, y, width, height in canvas units
    Vec4 screenRect{0};  // the same in screen pixels
    float scaleFactor = 1;

    Vec2 size() const { return {rect.z, rect.w}; }
    bool Contains(const Vec2& screenPoint) const;
    // Anchors all corners to the parent's (stretch to fill) with no margin.
    void Stretch();
    // Places the rect in the parent's rect (canvas units), the layout's step.
    void Compute(const Vec4& parentRect, float scale);

    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
