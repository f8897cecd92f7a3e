#pragma once
// Shared helper of the render components: the render system of a component's engine.

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"

namespace platform {

inline RenderSystem* RenderSystemOf(const Component& c) {
    SceneObject* o = c.Owner();
    Scene* s = o ? o->scene() : nullptr;
    Engine* e = s ? s->engine() : nullptr;
    return e ? RenderSystem::Of(*e) : nullptr;
}

}  // namespace platform
