#pragma once
// A button: click (released over it), press (down) and release (up) events, hover and
// pressed tints on the graphic of its object, and a greyed look for itself and its
// children while not interactable. With `action` set ("Interact", "Throw", ...) the
// keyboard and gamepad keys of that action press it too, while it is shown. `keys` names
// keys of its own (SDL key names split by "|": "1|Keypad 1"), each a click while it is
// shown; Enter goes to the framed button instead while the keyboard focus frame shows.
// Scene fields: interactable, normalColor, highlightedColor, pressedColor,
// disabledColor, action, keys, onClick, onPress, onRelease (lists of calls, MethodBinding.h).

#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/MethodBinding.h"

namespace platform {

class Button final : public Behaviour<Button>, public PointerHandler {
public:
    bool interactable = true;
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 highlightedColor{0.93f, 0.93f, 0.93f, 1};
    Vec4 pressedColor{0.75f, 0.75f, 0.75f, 1};
    Vec4 disabledColor{0.62f, 0.62f, 0.62f, 0.55f};
    std::string action;
    std::string keys;

    UIEvent<> onClick;
    UIEvent<> onPress;
    UIEvent<> onRelease;

    bool isPressed() const { return pressCount_ > 0; }
    void SetInteractable(bool on) { interactable = on; }
    // What a tap does, from code (tests, scenario steps).
    void Click();
    // The key of its action went down / up.
    void ActionPress();
    void ActionRelease(bool click);
    // Tint for the button's graphic now.
    Vec4 CurrentTint() const;

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&, bool inside) override;
    void OnHover(bool on) override { hovered_ = on; }
    bool Interactable() const override { return interactable; }
    void OnEnable() override { pressCount_ = 0; }
    void OnDisable() override;
    void Fields(FieldVisitor& v) override;

private:
    int pressCount_ = 0;
    bool hovered_ = false;
};

}  // namespace platform
