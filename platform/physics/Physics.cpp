/*
 * Static entry points that look up the current engine's PhysicsWorld and forward to it, holding no
 * state of their own. With no engine or no world, the queries report nothing hit, the setters do
 * nothing and gravity() answers a fixed default. The Raycast overloads that take an origin and a
 * direction build a Ray and end in the Ray overload, so the null test for them sits in one place.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->Raycast(ray, maxDistance, layerMask, hit);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      uint32_t layerMask) {
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask) {
    // Filled in and dropped: this form only tells whether something is in the way.
    RaycastHit hit;
    return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->RaycastAll(ray, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                           uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapBox(center, halfExtents, rotation, layerMask) : std::vector<Collider*>{};
}

bool Physics::SendTap(const Ray& ray, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->SendTap(ray, maxDistance, layerMask);
}

Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& g) {
    // With no world the value is dropped, not kept for a world made later.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms();
}

}  // namespace platform
