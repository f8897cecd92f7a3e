#pragma once
// What the parts of PhysicsWorld (bodies, joints, contacts, queries, the capsule
// mover) share: the world's records, the Bullet conversions and the collision
// groups. Only PhysicsWorld*.cpp include it.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/QueryTree.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace physics {

// Collision groups by how a body moves. Contacts follow the usual engine rules:
// something must be dynamic for a push, and a trigger needs a body on one side.
enum : int {
    kDynamic = 1 << 6,
    kKinematic = 1 << 7,
    kStatic = 1 << 8,
    kTriggerBody = 1 << 9,
    kTriggerStatic = 1 << 10,
};

inline int MaskFor(int group) {
    switch (group) {
        case kDynamic:
            return kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic;
        case kKinematic:
            return kDynamic | kTriggerBody | kTriggerStatic;
        case kStatic:
            return kDynamic | kTriggerBody;
        case kTriggerBody:
            return kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic;
        case kTriggerStatic:
            return kDynamic | kKinematic | kTriggerBody;
        default:
            return 0;
    }
}

inline btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 Gl(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion Bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat Gl(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Bt(const Quat& q, const Vec3& p) {
    return btTransform(Bt(q), Bt(p));
}

// A body is still below this speed (m/s, and rad/s for its turning).
constexpr float kSleepSpeed = 0.15f;

// The box the broadphase keeps of an object.
Aabb AabbOf(const btCollisionObject* obj);

// A collider's place in its body's frame (the body's transform, unscaled).
inline btTransform PartTransform(const Transform& bodyT, const Collider& c) {
    Quat inv = glm::inverse(bodyT.rotation());
    Transform& ct = c.transform();
    Vec3 p = inv * (ct.TransformPoint(c.center) - bodyT.position());
    return Bt(inv * ct.rotation(), p);
}

// The parts' own bounds in the body's frame, without the pad of their bounding boxes.
inline void PartBounds(const btCompoundShape& c, int i, btVector3& mn, btVector3& mx) {
    c.getChildShape(i)->getAabb(c.getChildTransform(i), mn, mx);
    const btVector3 pad(Collider::kPartPad, Collider::kPartPad, Collider::kPartPad);
    mn += pad;
    mx -= pad;
}

inline void PartsBounds(const btCompoundShape& c, btVector3& mn, btVector3& mx) {
    mn = mx = btVector3(0, 0, 0);
    for (int i = 0; i < c.getNumChildShapes(); ++i) {
        btVector3 a, b;
        PartBounds(c, i, a, b);
        if (i == 0) {
            mn = a;
            mx = b;
        } else {
            mn.setMin(a);
            mx.setMax(b);
        }
    }
}

}  // namespace physics

struct PhysicsWorld::Record {
    int index = -1;
    uint64_t serial = 0;
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;  // static record
    std::vector<Collider*> parts;  // body: compound children in order
    std::vector<uint64_t> partVersions;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
    bool inWorld = false;
    bool dirty = true;
    bool kinematicInWorld = false;
    // Body settings as last built, to notice fields written directly.
    float appliedMass = 0, appliedDrag = 0, appliedAngularDrag = 0;
    bool appliedGravity = true, appliedFreeze = false, appliedContinuous = true;
    uint64_t version = 0;
    Transform* xf = nullptr;  // the transform it follows (fixed for the record's life)
    bool childParts = false;  // parts on child objects, which move without the body's transform
    // The centre of mass in the body's frame (rotated, unscaled, from its transform's
    // origin): Bullet turns a body about its origin, so the origin is put there.
    Vec3 com{0};
    mutable Aabb noted{};  // its box when it last moved, for the capsule mover's answer
    mutable bool notedValid = false;
    Vec3 stepPos{0};
    Quat stepRot{1, 0, 0, 0};
    bool stepValid = false;
    int group = 0;

    Transform& transform() const { return body ? body->transform() : collider->transform(); }
    // Where Bullet keeps the body for a transform at (p, q), and back.
    btTransform BodyPlacement(const Vec3& p, const Quat& q) const { return physics::Bt(q, p + q * com); }
    void PlaceFromBody(const btTransform& wt) const {
        Quat q = physics::Gl(wt.getRotation());
        transform().SetPositionAndRotation(physics::Gl(wt.getOrigin()) - q * com, q);
    }
    btRigidBody* rigid() const { return body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

struct PhysicsWorld::JointRecord {
    CharacterJoint* joint = nullptr;
    btRigidBody* a = nullptr;  // the joint's own body
    btRigidBody* b = nullptr;  // the ancestor's
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    bool inWorld = false;
};

namespace physics {

// The collider a Bullet object stands for: a static record's own, or the part `child` of a
// body's compound (the first part when Bullet names none). Contacts, ray casts, overlaps and
// the capsule mover all ask this one question.
inline Collider* PartHit(const btCollisionObject* obj, int child) {
    auto* r = static_cast<const PhysicsWorld::Record*>(obj->getUserPointer());
    if (!r) return nullptr;
    if (!r->body) return r->collider;
    if (r->parts.empty()) return nullptr;
    if (child < 0 || size_t(child) >= r->parts.size()) child = 0;
    return r->parts[size_t(child)];
}

}  // namespace physics

}  // namespace platform
