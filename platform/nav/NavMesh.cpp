/*
 * Forwards each static call to the NavigationWorld of the current engine, looked up afresh each
 * time, so nothing here holds state. Without a world the queries answer false.
 */
#include "platform/nav/NavMesh.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavigationWorld.h"

namespace platform {

bool NavMesh::CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path) {
    NavigationWorld* w = NavigationWorld::Current();
    if (!w) {
        path.corners.clear();
        path.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    return w->CalculatePath(source, target, areaMask, path);
}

bool NavMesh::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance, int) {
    NavigationWorld* w = NavigationWorld::Current();
    // Reset before the world is tested, so no earlier hit survives a failed call.
    hit = NavMeshHit{};
    return w && w->SamplePosition(p, hit, maxDistance);
}

void NavMesh::Rebuild() {
    NavigationWorld* w = NavigationWorld::Current();
    Engine* e = Engine::CurrentOrNull();
    // Builds on the calling thread, so the call lasts as long as the build.
    if (w && e) w->Build(e->activeScene(), false);
}

bool NavMesh::HasMesh() {
    NavigationWorld* w = NavigationWorld::Current();
    return w && w->HasMesh();
}

}  // namespace platform
