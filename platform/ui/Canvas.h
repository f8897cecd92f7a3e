#pragma once
// Root of a UI: scaled from a reference resolution to the screen, matching width
// and height by `matchWidthOrHeight` (0 width, 1 height, 0.5 half and half, on a
// logarithmic scale). Canvases draw in sortingOrder over the 3D scene; the one on
// top takes the pointer first.
//
// A canvas with renderMode "World" is a flat panel in the scene instead: its rectangle
// is `worldSize` metres, centred on its object, in the object's local x/y plane, and
// `pixelsPerMetre` canvas units make a metre (1000: sizes and font sizes in mm). It
// reads the right way round from the side its forward (+z) axis points away from, like
// a screen the camera looks into. The cameras draw it with the scene: hidden behind
// nearer things, fogged, on its object's layer. It takes no pointer and no action keys.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class Canvas final : public Behaviour<Canvas> {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    std::string renderMode = "ScreenSpace";  // or "World"
    Vec2 worldSize{1, 1};
    float pixelsPerMetre = 1000;

    bool IsWorld() const { return renderMode == "World"; }

    // Screen pixels per canvas unit for a screen of that size.
    float ScaleFor(Vec2 screen) const;
    float scaleFactor = 1;  // the last layout's

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace platform
