#pragma once
// Root of a UI: scaled from a reference resolution to the screen, matching width
// and height by `matchWidthOrHeight` (0 width, 1 height, 0.5 half and half, on a
// logarithmic scale). Canvases draw in sortingOrder over the 3D scene; the one on
// top takes the pointer first.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Canvas final : public Behaviour<Canvas> {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit for a screen of that size.
    float ScaleFor(Vec2 screen) const;
    float scaleFactor = 1;  // the last layout's

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
