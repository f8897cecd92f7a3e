/*
 * Turns a press and its drags into a direction, and draws the base and knob. Track stores the
 * pointer's offset as a vector no longer than 1; release or disabling returns it to zero. The dead
 * zone applies only when Direction is read, so the drawn knob still follows small moves.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Joystick, "Joystick")

Vec2 Joystick::Direction() const {
    float len = glm::length(value_);
    if (len < deadZone) return Vec2(0);
    return value_;
}

void Joystick::Track(const Vec2& p) {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 c(rt->screenRect.x + rt->screenRect.z * 0.5f, rt->screenRect.y + rt->screenRect.w * 0.5f);
    // The shorter side sets the reach: in a 200x100 rectangle, a pointer 100 pixels right of
    // centre gives (2, 0), cut to (1, 0). The minimum of 1 keeps an empty rectangle from dividing
    // by zero.
    float radius = std::max(std::min(rt->screenRect.z, rt->screenRect.w) * 0.5f, 1.0f);
    Vec2 d = (p - c) / radius;
    float len = glm::length(d);
    value_ = len > 1 ? d / len : d;
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    held_ = true;
    Track(e.position);
}
void Joystick::OnDrag(const PointerEventData& e) {
    if (held_) Track(e.position);
}
void Joystick::OnPointerUp(const PointerEventData&, bool) {
    held_ = false;
    value_ = Vec2(0);
}
// Without this, a stick disabled while held would keep reporting its last direction.
void Joystick::OnDisable() {
    held_ = false;
    value_ = Vec2(0);
}

void Joystick::Populate(UIDrawList& list, const UIPaint& paint) {
    const Vec4& r = paint.rect;
    float d = std::min(r.z, r.w);
    Vec2 c(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    Vec4 tint = color * stateTint * paint.tint;
    list.AddRoundedRect(c - d * 0.5f, c + d * 0.5f, backgroundColor * tint, d * 0.5f);
    list.AddRoundedRect(c - d * 0.5f + 3.0f, c + d * 0.5f - 3.0f, Vec4(0, 0, 0, 0.12f) * tint, d * 0.5f);
    float hd = d * std::clamp(handleSize, 0.1f, 1.0f);
    // At full tilt the knob's edge just meets the base's: a base of 100 and knob of 45 let the
    // centre move 27.5.
    Vec2 k = c + value_ * (d - hd) * 0.5f;
    list.AddRoundedRect(k - hd * 0.5f, k + hd * 0.5f, handleColor * tint, hd * 0.5f);
}

void Joystick::Fields(FieldVisitor& v) {
    GraphicFields(v);
    v("deadZone", deadZone);
    v("backgroundColor", backgroundColor);
    v("handleColor", handleColor);
    v("handleSize", handleSize);
}

}  // namespace platform
