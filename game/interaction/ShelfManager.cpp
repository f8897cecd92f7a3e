/*
 * Measures a shelf unit from its solid colliders on the first request and answers later calls from
 * the cached box.
 */
#include "game/interaction/ShelfManager.h"

#include <limits>

#include "platform/physics/Collider.h"

MINIMART_COMPONENT(ShelfManager)

using namespace platform;

bool ShelfManager::Footprint(Vec3& center, Vec3& halfExtents) {
    // While orignalObject is unset nothing is cached, so a later call tries again.
    if (!footprintKnown_ && orignalObject) {
        // Worked out once: a unit's model never changes. Its colliders count while it is
        // carried too, when the model is hidden.
        std::vector<Collider*> colliders;
        orignalObject->GetComponentsInChildren<Collider>(colliders, true);
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        const Transform& root = transform();
        for (Collider* c : colliders) {
            if (c->isTrigger) continue;
            Vec3 mn, mx;
            c->LocalBounds(mn, mx);
            // A turned collider can have its extremes at any corner, so all eight are tried; k = 5
            // (bits 0 and 2) takes max x, min y, max z.
            for (int k = 0; k < 8; ++k) {
                Vec3 corner((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z);
                Vec3 p = root.InverseTransformPoint(c->transform().TransformPoint(corner));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        // With no solid collider lo stays above hi, which marks the box as empty.
        hasFootprint_ = lo.x <= hi.x;
        footprintCenter_ = hasFootprint_ ? (lo + hi) * 0.5f : Vec3(0);
        footprintHalf_ = hasFootprint_ ? (hi - lo) * 0.5f : Vec3(0);
        footprintKnown_ = true;
    }
    center = footprintCenter_;
    halfExtents = footprintHalf_;
    return hasFootprint_;
}
