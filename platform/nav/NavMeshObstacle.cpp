/*
 * Makes an object that moves by its own means known to the navigation world as a round body for
 * the agents to avoid. It is added when enabled and removed through world_ when disabled or
 * destroyed.
 */
#include "platform/nav/NavMeshObstacle.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"

MINIMART_COMPONENT_NAMED(platform::NavMeshObstacle, "NavMeshObstacle")

namespace platform {

void NavMeshObstacle::Fields(FieldVisitor& v) {
    v("radius", radius);
    v("height", height);
    v("center", center);
}

void NavMeshObstacle::OnEnable() {
    NavigationWorld* w = nullptr;
    if (Owner() && Owner()->scene() && Owner()->scene()->engine())
        w = NavigationWorld::Of(*Owner()->scene()->engine());
    // Falls back to the current engine's world when the owner leads to none.
    if (!w) w = NavigationWorld::Current();
    if (w) w->AddObstacle(this);
}

void NavMeshObstacle::OnDisable() {
    if (world_) world_->RemoveObstacle(this);
}

void NavMeshObstacle::OnDestroy() {
    if (world_) world_->RemoveObstacle(this);
}

Vec3 NavMeshObstacle::worldCenter() const {
    return transform().TransformPoint(center);
}

}  // namespace platform
