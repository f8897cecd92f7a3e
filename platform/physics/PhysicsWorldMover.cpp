// PhysicsWorld: the capsule mover of the first-person controller. It sweeps the
// capsule along the wanted motion, slides along what it meets and is pushed out of
// what moved into it; a mover standing still is given its last answer again.

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorldInternal.h"

namespace platform {

using namespace physics;

namespace {
// Moves an upright capsule through the world without entering solid colliders. MoveCapsule clamps
// the sizes and, if nothing relevant changed, returns the stored answer; otherwise MoveCapsuleNow
// sweeps and slides up to four times, then pushes the capsule out of overlaps up to three times.
// MoverSweep and MoverOverlap are the Bullet callbacks for those two stages, and both skip
// triggers and the mover's own hierarchy. NoteMoved feeds the reuse check: it logs in moved_ the
// space each moved body passed through, and worldEpoch_ marks when that log starts afresh.
bool BelongsTo(const Transform& t, const Transform& mover) {
    return &t == &mover || t.IsChildOf(&mover);
}

struct MoverSweep final : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweep(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    const Transform* mover = nullptr;
    btVector3 motion{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    // Returning m_closestHitFraction unchanged rejects a hit: the sweep keeps its reach and goes
    // on to other objects. Only the base call at the end records one.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = PartHit(r.m_hitCollisionObject, child);
        if (!c || c->isTrigger || BelongsTo(c->transform(), *mover)) return m_closestHitFraction;
        // The dot product needs a world normal. With motion (1,0,0), a wall facing (-1,0,0) gives
        // -1 and stops the capsule, while a floor facing (0,1,0) gives 0 and is ignored.
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we slide along or move away from do not stop us.
        if (n.dot(motion) >= -1e-6f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct MoverOverlap final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    const Transform* mover = nullptr;
    btVector3 push{0, 0, 0};
    float deepest = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return obj != self && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // The probe can arrive on either side of the pair, so the other object, its child index
        // and the normal's sign all follow from this test.
        bool selfIsA = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = PartHit(other, selfIsA ? index1 : index0);
        if (!c || c->isTrigger || BelongsTo(c->transform(), *mover)) return 0;
        float d = cp.getDistance();
        if (d >= 0) return 0;
        // Bullet's normal points from B towards A, so it is negated when the probe is B; push then
        // leads the capsule out. A distance of -0.02 with normal (0,1,0) gives a push of
        // (0,0.02,0).
        btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (-d > deepest) {
            deepest = -d;
            push = n * -d;
        }
        return 0;
    }
};
}  // namespace

void PhysicsWorld::NoteMoved(const Record& r) {
    if (!r.inWorld) return;
    Aabb now = AabbOf(r.object.get());
    // The logged box joins the old and new places: a body going from x 0..1 to 2..3 logs 0..3, so
    // a capsule it left, reached or crossed is noticed.
    Aabb swept = now;
    if (r.notedValid)
        for (int i = 0; i < 3; ++i) {
            swept.mn[i] = std::min(swept.mn[i], r.noted.mn[i]);
            swept.mx[i] = std::max(swept.mx[i], r.noted.mx[i]);
        }
    r.noted = now;
    r.notedValid = true;
    // Clearing makes every stored movedMark meaningless, as it is an index into this list. The new
    // epoch forces the stored answer to be worked out again.
    if (moved_.size() >= 4096) {
        moved_.clear();
        ++worldEpoch_;
    }
    moved_.push_back(swept);
}

Vec3 PhysicsWorld::MoveCapsule(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius,
                               float height) {
    Sync(false, 0);
    // After these clamps height is at least twice the radius, so the capsule's straight part is
    // never negative. The clamped values are also the ones compared and stored below.
    radius = std::max(radius, 0.01f);
    height = std::max(height, 2 * radius);
    {
        const CapsuleAnswer& a = lastCapsule_;
        bool same = a.valid && a.mover == uint64_t(mover.InstanceId()) && a.feet == feet &&
                    a.delta == delta && a.radius == radius && a.height == height && a.epoch == worldEpoch_ &&
                    a.movedMark <= moved_.size();
        // Only boxes logged since the last check are tested. One that overlaps or just touches the
        // region on all three axes ends the reuse.
        for (size_t i = a.movedMark; same && i < moved_.size(); ++i) {
            const Aabb& m = moved_[i];
            bool apart = false;
            for (int k = 0; k < 3; ++k) apart = apart || m.mx[k] < a.region.mn[k] || m.mn[k] > a.region.mx[k];
            same = apart;
        }
        if (same) {
            // The boxes just passed need no second test, so the mark moves to the end of the log.
            lastCapsule_.movedMark = moved_.size();
            return a.result;
        }
    }
    const Vec3 result = MoveCapsuleNow(mover, feet, delta, radius, height);
    // What the answer could depend on: the capsule where it started, where it wanted to go
    // and where it ended, with a margin for the push out of overlaps.
    CapsuleAnswer& a = lastCapsule_;
    a.valid = true;
    a.mover = uint64_t(mover.InstanceId());
    a.feet = feet;
    a.delta = delta;
    a.radius = radius;
    a.height = height;
    a.result = result;
    a.epoch = worldEpoch_;
    a.movedMark = moved_.size();
    const float grow = radius + 0.1f;
    for (int k = 0; k < 3; ++k) {
        float lo = std::min({feet[k], feet[k] + delta[k], result[k]});
        float hi = std::max({feet[k], feet[k] + delta[k], result[k]});
        // feet is the capsule's bottom, so only the upper y bound gains the height. Standing at y
        // 0 with radius 0.3 and height 1.8, the region spans y -0.4 to 2.2.
        if (k == 1) hi += height;
        a.region.mn[k] = lo - grow;
        a.region.mx[k] = hi + grow;
    }
    return result;
}

Vec3 PhysicsWorld::MoveCapsuleNow(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius,
                                  float height) {
    // Bullet takes the distance between the cap centres, not the full height: 1.8 with radius 0.3
    // gives 1.2.
    btCapsuleShape capsule(radius, height - 2 * radius);
    const float skin = 0.005f;
    Vec3 center = feet + Vec3(0, height * 0.5f, 0);
    Vec3 target = center + delta;
    Vec3 remaining = delta;
    for (int iter = 0; iter < 4; ++iter) {
        float len = glm::length(remaining);
        if (len < 1e-6f) break;
        Vec3 to = center + remaining;
        MoverSweep cb(Bt(center), Bt(to));
        cb.mover = &mover.transform();
        cb.motion = Bt(remaining);
        world_->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), Bt(center)),
                                btTransform(btQuaternion::getIdentity(), Bt(to)), cb, 0.0f);
        if (!cb.hasHit()) {
            center = to;
            break;
        }
        Vec3 dir = remaining / len;
        // Stops one skin short of the surface, so the next sweep does not begin in contact; a hit
        // nearer than the skin gives no movement instead of a step back.
        float move = std::max(0.0f, cb.m_closestHitFraction * len - skin);
        center += dir * move;
        Vec3 n = glm::normalize(Gl(cb.m_hitNormalWorld));
        Vec3 rest = target - center;
        float into = glm::dot(rest, n);
        // Removes only the part of the rest that goes into the surface. A rest of (0.5,0,-0.5)
        // against normal (0,0,1) has into -0.5 and becomes (0.5,0,0).
        if (into < 0) rest -= n * into;
        // Never slide back against the wanted motion.
        if (glm::dot(rest, delta) <= 0) break;
        remaining = rest;
        // The goal moves to the end of the slide; otherwise the next pass would bring back the
        // motion just removed.
        target = center + rest;
    }
    // Things that moved into the capsule push it out.
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    // Each pass resolves only the deepest contact, then tests again from the new place, since one
    // push can cause or cure another overlap.
    for (int iter = 0; iter < 3; ++iter) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        MoverOverlap ov;
        ov.self = &probe;
        ov.mover = &mover.transform();
        world_->contactTest(&probe, ov);
        if (ov.deepest <= 1e-4f) break;
        center += Gl(ov.push);
    }
    return center - Vec3(0, height * 0.5f, 0);
}

}  // namespace platform
