#pragma once
// Room for what covers the screen from above (a banner): the UI keeps clear of it.
//
// SafeArea marks a UI subtree the player uses (a HUD, a menu). While the UI has a strip
// reserved at the top of the screen (UISystem::reservedTopPixels), everything in the
// subtree keeps below it: an object anchored to its parent's top edge moves down with
// that edge, and any other whose top would reach into the strip moves down just far
// enough. Children follow their parents, so a panel's contents move with it.
// The UI also notes, each layout, the screen rectangles of what the player uses in these
// subtrees (UISystem::keptClear): buttons, sliders, the joystick, texts with something
// to read, and panels and pictures, but not full-screen backdrops.
//
// ShowWhereClear marks an overlay (a rectangle banner) that is drawn only where it
// covers none of those rectangles; otherwise it is left out of the frame (not drawn,
// takes no pointer) until the place is clear again. It should sit on a canvas drawn
// after the ones it must keep clear of (a higher sortingOrder).

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace platform {

class SafeArea final : public Behaviour<SafeArea> {
public:
    void Fields(FieldVisitor&) override {}
    void OnEnable() override;
    void OnDisable() override;
};

class ShowWhereClear final : public Behaviour<ShowWhereClear> {
public:
    // The last layout's verdict: drawn (nothing kept clear under it) or left out.
    bool clear = true;
    void Fields(FieldVisitor&) override {}
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
