/*
 * Turns pointer and action-key holds into press, release and click events, and picks the matching
 * tint. Both inputs share one hold counter, so the pressed state lasts until the last hold ends.
 * Greying the button blocks new presses and clicks but still lets a hold already begun release.
 */
#include "platform/ui/Button.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Button, "Button")

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::ActionPress() {
    if (!interactable) return;
    ++pressCount_;
    onPress.Invoke();
}

void Button::ActionRelease(bool click) {
    // A release without a counted press, such as one arriving after OnDisable cleared the holds,
    // fires nothing.
    if (pressCount_ <= 0) return;
    --pressCount_;
    onRelease.Invoke();
    if (click && interactable && isActiveAndEnabled()) onClick.Invoke();
}

Vec4 Button::CurrentTint() const {
    if (!interactable) return disabledColor;
    if (pressCount_ > 0) return pressedColor;
    if (hovered_) return highlightedColor;
    return normalColor;
}

void Button::OnPointerDown(const PointerEventData&) {
    ActionPress();
}

void Button::OnPointerUp(const PointerEventData&, bool inside) {
    ActionRelease(inside);
}

void Button::OnDisable() {
    // A hidden button never sees its release: end the hold now, without a click,
    // so whatever a press started (stocking a shelf) stops with it.
    hovered_ = false;
    if (pressCount_ > 0) {
        // Several holds end together here, with a single onRelease.
        pressCount_ = 0;
        onRelease.Invoke();
    }
}

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
    v("action", action);
    v("keys", keys);
    v("onClick", onClick.calls);
    v("onPress", onPress.calls);
    v("onRelease", onRelease.calls);
}

}  // namespace platform
