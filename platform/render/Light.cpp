/*
 * Keeps each light on the render system's list while it is enabled and takes it off when disabled.
 * main() walks that list and returns the first entry still active and enabled, so the order of the
 * list decides.
 */
#include "platform/render/Light.h"

#include "platform/render/Components.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Light, "Light")

Light* Light::main() {
    RenderSystem* r = RenderSystem::Current();
    if (!r) return nullptr;
    for (Light* l : r->lights)
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

void Light::OnEnable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Enlist(r->lights, this);
}
void Light::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->lights, this);
}

void Light::Fields(FieldVisitor& v) {
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("shadowDistance", shadowDistance);
}

}  // namespace platform
