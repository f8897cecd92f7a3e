#pragma once
// A panel the keyboard and the gamepad can work: while the top-most shown FocusScope is
// open, the arrow keys (W A S D) and the d-pad move a visible focus between its shown
// buttons and sliders, Enter / Space / A presses the focused button, left and right move a
// focused slider, and Escape / B / Start run onCancel (resume, close). Action keys then
// reach only the buttons inside the panel.
// Without any open scope and without an enabled first-person controller (a menu scene),
// the focus moves over every shown button the same way.
// Scene fields: onCancel (calls), firstSelected (the object focused when the panel opens).

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/MethodBinding.h"

namespace platform {

class FocusScope final : public Behaviour<FocusScope> {
public:
    UIEvent<> onCancel;
    Ref<SceneObject> firstSelected;

    void Fields(FieldVisitor& v) override {
        v("onCancel", onCancel.calls);
        v("firstSelected", firstSelected);
    }
};

}  // namespace platform
