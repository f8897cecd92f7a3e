/*
 * Keeps the outline in the render system's list while the component is enabled, if there is such a
 * system, and exposes its colour and width.
 */
#include "platform/render/Outline.h"

#include "platform/render/Components.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Outline, "Outline")

void Outline::OnEnable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Enlist(r->outlines, this);
}
void Outline::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->outlines, this);
}

void Outline::Fields(FieldVisitor& v) {
    v("color", color);
    v("width", width);
}

}  // namespace platform
