#pragma once
// A slider: a value in [minValue, maxValue] (whole numbers if asked), dragged along
// its rectangle from left to right. onValueChanged runs whenever the value changes,
// also when code sets it; SetValueWithoutNotify does not call it. Drawn as a rounded
// track, a fill and a round handle (handleSize 0 hides the handle: a progress bar).
// Scene fields: minValue, maxValue, wholeNumbers, decimals, value, interactable,
// backgroundColor, fillColor, handleColor, handleSize (fraction of the height), keyStep,
// showMark, markValue, markColor,
// onValueChanged (calls; a call with no argument receives the value).

#include "platform/ui/Graphic.h"
#include "platform/ui/MethodBinding.h"

namespace platform {

class Slider final : public GraphicBehaviour<Slider>, public PointerHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // The value is kept to this many decimals (2: whole cents), dragged or stepped; -1 leaves it free.
    int decimals = -1;
    bool interactable = true;
    Vec4 backgroundColor{0.15f, 0.17f, 0.2f, 0.85f};
    Vec4 fillColor{0.3f, 0.75f, 0.35f, 1};
    Vec4 handleColor{1, 1, 1, 1};
    float handleSize = 1.3f;
    // One press of a left/right key or the d-pad moves the value this far; 0 means a
    // twentieth of the range (1 with whole numbers).
    float keyStep = 0;
    // A tick drawn across the track at markValue (e.g. the market price), while showMark.
    bool showMark = false;
    float markValue = 0;
    Vec4 markColor{1, 0.85f, 0.25f, 1};
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    // One key step up (+1) or down (-1).
    void Step(int direction);
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool Interactable() const override { return interactable; }
    void Populate(UIDrawList& list, const UIPaint& paint) override;
    void Fields(FieldVisitor& v) override;

private:
    float Clamp(float v) const;
    void FromPointer(const PointerEventData& e);
    float value_ = 0;
};

}  // namespace platform
