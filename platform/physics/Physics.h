#pragma once
// The calls game code makes on the physics world of the current engine.

#include <limits>
#include <vector>

#include "platform/core/Services.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance on the layers of layerMask.
    // The default mask hits every layer but 2, "ignore ray cast".
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastMask);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastMask);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastMask);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastMask);
    // The colliders reaching into a box (centre, half extents, turn); touching ones do not
    // count, and triggers only where ray casts hit them.
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& rotation = Quat(1, 0, 0, 0),
                                             uint32_t layerMask = kDefaultRaycastMask);
    // A pointer tap: calls OnTap on the components of the object whose collider the ray hits.
    static bool SendTap(const Ray& ray, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastMask);

    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
    static void SyncTransforms();
};

// Layer masks by layer number.
struct LayerMask {
    static constexpr uint32_t Of(int layer) { return 1u << (unsigned(layer) & 31u); }
    template <class... L>
    static constexpr uint32_t Of(int first, L... rest) {
        return Of(first) | Of(rest...);
    }
};

}  // namespace platform
