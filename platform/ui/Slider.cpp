/*
 * Turns pointer positions and key steps into a value within the range, then draws the track, fill,
 * mark and handle from it. A press or drag becomes a fraction of the rectangle's width, then a
 * value, and goes through SetValue like a key step does. Both setters pass the value through Clamp
 * before storing it, and SetValue alone raises onValueChanged.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Slider, "Slider")

float Slider::Clamp(float v) const {
    // The ends may be given in reverse, while std::clamp needs the lower one first. A NaN or
    // infinite value becomes the lower end.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        v = std::round(v);
    } else if (decimals >= 0) {
        // Rounded in double so the value is the float nearest the decimal shown (1.89, not 1.8875).
        double unit = std::pow(10.0, double(std::min(decimals, 6)));
        // Rounding can leave the range, so the result is clamped again: with maxValue 1.25 and one
        // decimal, 1.25 rounds to 1.3 and comes back to 1.25.
        v = std::clamp(float(std::round(double(v) * unit) / unit), lo, hi);
    }
    return v;
}

void Slider::SetValue(float v) {
    float nv = Clamp(v);
    // Compared after clamping, so dragging on past an end, or within one rounded step, raises no
    // further event. The value is stored before the call, so a listener that reads value() gets
    // the new one.
    if (nv == value_) return;
    value_ = nv;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero. A reversed range still works: from 10 to 0, a value of 7.5 gives
    // -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Step(int direction) {
    if (!interactable || direction == 0) return;
    // Without a keyStep, a range of 0 to 5 moves by 0.25 a press.
    float step = keyStep > 0 ? keyStep : (wholeNumbers ? 1.0f : std::abs(maxValue - minValue) / 20.0f);
    SetValue(value_ + float(direction > 0 ? 1 : -1) * step);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::FromPointer(const PointerEventData& e) {
    RectTransform* rt = GetComponent<RectTransform>();
    // The rectangle comes from the layout; with no width there is nothing to divide by. At x 100
    // and width 200, a pointer at 150 gives 0.25.
    if (!rt || rt->screenRect.z <= 0) return;
    SetNormalizedValue((e.position.x - rt->screenRect.x) / rt->screenRect.z);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    if (interactable) FromPointer(e);
}
void Slider::OnDrag(const PointerEventData& e) {
    if (interactable) FromPointer(e);
}

void Slider::Populate(UIDrawList& list, const UIPaint& paint) {
    const Vec4& r = paint.rect;
    Vec4 tint = color * stateTint * paint.tint;
    // A disabled slider is dimmed only if it has a handle, so a progress bar keeps its full
    // colours.
    if (!interactable && handleSize > 0) tint *= Vec4(0.7f, 0.7f, 0.7f, 1);
    float h = r.w * (handleSize > 0 ? 0.45f : 1.0f);
    Vec2 p0(r.x, r.y + (r.w - h) * 0.5f), p1(r.x + r.z, p0.y + h);
    float radius = h * 0.5f;
    list.AddRoundedRect(p0, p1, backgroundColor * tint, radius);
    float t = normalizedValue();
    float fx = p0.x + (p1.x - p0.x) * t;
    // At least one pixel wide, so a tiny value above zero still shows.
    if (t > 0) list.AddRoundedPart(p0, p1, p0, Vec2(std::max(fx, p0.x + 1), p1.y), fillColor * tint, radius);
    if (showMark && maxValue != minValue) {
        float mt = std::clamp((markValue - minValue) / (maxValue - minValue), 0.0f, 1.0f);
        float mx = p0.x + (p1.x - p0.x) * mt;
        float w = std::max(3.0f, r.w * 0.08f);
        list.AddRoundedRect(Vec2(mx - w * 0.5f, r.y - r.w * 0.1f), Vec2(mx + w * 0.5f, r.y + r.w * 1.1f),
                            markColor * tint, w * 0.5f);
    }
    if (handleSize > 0) {
        float hs = r.w * std::min(handleSize, 2.0f) * 0.5f;
        // The handle's centre stays half a handle inside the track's ends, so at 0 and 1 it does
        // not stick out. The fill still ends at the exact fraction.
        Vec2 c(std::clamp(fx, p0.x + hs * 0.5f, p1.x - hs * 0.5f), r.y + r.w * 0.5f);
        list.AddRoundedRect(c - hs * 0.5f - 1.5f, c + hs * 0.5f + 1.5f, Vec4(0, 0, 0, 0.25f) * tint, hs);
        list.AddRoundedRect(c - hs * 0.5f, c + hs * 0.5f, handleColor * tint, hs);
    }
}

void Slider::Fields(FieldVisitor& v) {
    GraphicFields(v);
    v("minValue", minValue);
    v("maxValue", maxValue);
    v("wholeNumbers", wholeNumbers);
    v("decimals", decimals);
    v("value", value_);
    v("interactable", interactable);
    v("backgroundColor", backgroundColor);
    v("fillColor", fillColor);
    v("handleColor", handleColor);
    v("handleSize", handleSize);
    v("keyStep", keyStep);
    v("showMark", showMark);
    v("markValue", markValue);
    v("markColor", markColor);
    v("onValueChanged", onValueChanged.calls);
}

}  // namespace platform
