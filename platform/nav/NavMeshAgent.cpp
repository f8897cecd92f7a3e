/*
 * Lets game code send a character over the navigation mesh by writing requests into steering_,
 * which NavigationWorld reaches as a friend. Enabling the agent joins the world's crowd, and
 * disabling or destroying it leaves. SetDestination and Warp mark the destination dirty and search
 * for no path themselves.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"

MINIMART_COMPONENT_NAMED(platform::NavMeshAgent, "NavMeshAgent")

namespace platform {

// steering_ is left at its defaults, so the copy belongs to no crowd until its own OnEnable.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Behaviour<NavMeshAgent>(o),
      speed(o.speed),
      acceleration(o.acceleration),
      angularSpeed(o.angularSpeed),
      radius(o.radius),
      height(o.height),
      updateRotation(o.updateRotation),
      avoidance(o.avoidance),
      isStopped(o.isStopped) {}

void NavMeshAgent::Fields(FieldVisitor& v) {
    v("speed", speed);
    v("acceleration", acceleration);
    v("angularSpeed", angularSpeed);
    v("radius", radius);
    v("height", height);
    v("updateRotation", updateRotation);
    v("avoidance", avoidance);
}

void NavMeshAgent::OnEnable() {
    NavigationWorld* w = nullptr;
    if (Owner() && Owner()->scene() && Owner()->scene()->engine())
        w = NavigationWorld::Of(*Owner()->scene()->engine());
    // Falls back to the current engine's world when the owner leads to none; with neither, the
    // agent joins no crowd.
    if (!w) w = NavigationWorld::Current();
    if (w) w->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
    if (steering_.world) steering_.world->RemoveAgent(this);
}

void NavMeshAgent::OnDestroy() {
    if (steering_.world) steering_.world->RemoveAgent(this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    // The comparison is exact. A repeat leaves arrived and destinationDirty as they are, so a
    // finished walk does not start again.
    if (steering_.hasDestination && target == steering_.destination) return true;
    steering_.destination = target;
    steering_.hasDestination = true;
    steering_.destinationDirty = true;
    steering_.arrived = false;
    return true;
}

void NavMeshAgent::ResetPath() {
    steering_.hasDestination = false;
    steering_.destinationDirty = false;
    steering_.arrived = false;
    steering_.finalApproach = false;
    steering_.velocity = Vec3(0);
    if (NavigationWorld* w = steering_.world) {
        // Back in the crowd with no target, where it stands.
        w->RemoveAgent(this);
        w->AddAgent(this);
    }
}

bool NavMeshAgent::Warp(const Vec3& position) {
    transform().SetPosition(position);
    steering_.arrived = false;
    steering_.finalApproach = false;
    // The destination outlives a warp; marking it dirty asks for the way again from the new place.
    if (steering_.hasDestination) steering_.destinationDirty = true;
    // The next update sees the move and places it on the mesh there.
    return true;
}

float NavMeshAgent::remainingDistance() const {
    return steering_.remaining;
}

}  // namespace platform
