/*
 * Works out how large a canvas unit is on screen and where each UI rectangle lands. ScaleFor gives
 * the pixels per unit; Compute takes such a scale with the parent's finished rectangle, so parents
 * must be placed before their children. Contains tests against the pixel rectangle Compute stored,
 * so it answers for the last layout. Canvases enlist with the UI system only while enabled.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Canvas, "Canvas")
MINIMART_COMPONENT_NAMED(platform::RectTransform, "RectTransform")

float Canvas::ScaleFor(Vec2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending logarithms makes doubling and halving cancel out: twice the reference width at the
    // reference height gives w = 1, h = 0, and a match of 0.5 yields 2^0.5, about 1.41.
    float w = std::log2(screen.x / referenceResolution.x), h = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

void Canvas::OnEnable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Enlist(this);
}
void Canvas::OnDisable() {
    if (UISystem* ui = UISystem::For(*this)) ui->Delist(this);
}

void Canvas::Fields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("sortingOrder", sortingOrder);
    v("renderMode", renderMode);
    v("worldSize", worldSize);
    v("pixelsPerMetre", pixelsPerMetre);
}

bool RectTransform::Contains(const Vec2& p) const {
    return p.x >= screenRect.x && p.y >= screenRect.y && p.x <= screenRect.x + screenRect.z &&
           p.y <= screenRect.y + screenRect.w;
}

void RectTransform::Stretch() {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    sizeDelta = Vec2(0);
    anchoredPosition = Vec2(0);
}

void RectTransform::Compute(const Vec4& parent, float scale) {
    Vec2 pmin(parent.x, parent.y), psize(parent.z, parent.w);
    Vec2 amin = pmin + psize * anchorMin, amax = pmin + psize * anchorMax;
    Vec2 size = (amax - amin) + sizeDelta;
    Vec3 lp = transform().localPosition(), ls = transform().localScale();
    Vec2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition + Vec2(lp.x, lp.y);
    // Scaled only after pivotPos is fixed, so the pivot stays put while the rectangle grows around
    // it. With default fields in a 1920x1080 parent at the origin, the pivot is (960, 540) and the
    // corner (910, 490).
    size *= Vec2(ls.x, ls.y);
    Vec2 mn = pivotPos - size * pivot;
    rect = Vec4(mn, size);
    screenRect = rect * scale;
    scaleFactor = scale;
}

void RectTransform::Fields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
}

// Unrecognised parts stay centred; y runs upward, so "UpperLeft" gives (0, 1).
Vec2 AlignmentFromName(const std::string& n) {
    Vec2 a(0.5f, 0.5f);
    if (n.rfind("Upper", 0) == 0)
        a.y = 1;
    else if (n.rfind("Lower", 0) == 0)
        a.y = 0;
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, "Left") == 0)
        a.x = 0;
    else if (n.size() >= 5 && n.compare(n.size() - 5, 5, "Right") == 0)
        a.x = 1;
    return a;
}

}  // namespace platform
