/*
 * Holds an agent's settings and wishes, while NavigationWorld does the walking. SetDestination and
 * Warp only set flags and the transform; the world reads them at its next update and writes back
 * position, velocity and remaining distance. The agent joins the world's list when enabled and
 * leaves it when disabled or destroyed.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"

MINIMART_COMPONENT_NAMED(platform::NavMeshAgent, "NavMeshAgent")

namespace platform {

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
    if (!w) w = NavigationWorld::Current();
    if (w) w->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
    if (world_) world_->RemoveAgent(this);
}

void NavMeshAgent::OnDestroy() {
    if (world_) world_->RemoveAgent(this);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    // A NaN would also defeat the equality test below, since it equals nothing, and ask for a new
    // route on each call.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    // Returning here keeps arrived_, so repeating the target does not restart an agent already
    // standing there.
    if (hasDestination_ && target == destination_) return true;
    destination_ = target;
    hasDestination_ = true;
    destinationDirty_ = true;
    arrived_ = false;
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    destinationDirty_ = false;
    arrived_ = false;
    finalApproach_ = false;
    velocity_ = Vec3(0);
    // A local copy, because RemoveAgent sets world_ to null and AddAgent ignores an agent whose
    // world_ is still set.
    if (NavigationWorld* w = world_) {
        // Back in the crowd with no target, where it stands.
        w->RemoveAgent(this);
        w->AddAgent(this);
    }
}

bool NavMeshAgent::Warp(const Vec3& position) {
    transform().SetPosition(position);
    arrived_ = false;
    finalApproach_ = false;
    if (hasDestination_) destinationDirty_ = true;
    // The next update sees the move and places it on the mesh there.
    return true;
}

float NavMeshAgent::remainingDistance() const {
    return remaining_;
}

}  // namespace platform
