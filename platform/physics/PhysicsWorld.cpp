#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/QueryTree.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TransformStamp.h"

namespace platform {

namespace {

// Collision groups by how a body moves. Contacts follow the usual engine rules:
// something must be dynamic for a push, and a trigger needs a body on one side.
enum : int {
    kDynamic = 1 << 6,
    kKinematic = 1 << 7,
    kStatic = 1 << 8,
    kTriggerBody = 1 << 9,
    kTriggerStatic = 1 << 10,
};

int MaskFor(int group) {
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

btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 Gl(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion Bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat Gl(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
btTransform Bt(const Quat& q, const Vec3& p) {
    return btTransform(Bt(q), Bt(p));
}

constexpr float kMaxRay = 100000.0f;
// A body is still below this speed (m/s, and rad/s for its turning).
constexpr float kSleepSpeed = 0.15f;
// The lever (m) of the rolling resistance of spheres and capsules.
constexpr float kRollingResistance = 0.01f;
// Contacts closer than this count as touching (Bullet keeps points a little apart).
constexpr float kTouchDistance = 0.01f;

Aabb AabbOf(const btCollisionObject* obj) {
    const btBroadphaseProxy* h = obj->getBroadphaseHandle();
    Aabb b;
    for (int i = 0; i < 3; ++i) {
        b.mn[i] = h->m_aabbMin[i];
        b.mx[i] = h->m_aabbMax[i];
    }
    return b;
}

bool SameScale(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f)));
}

}  // namespace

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
    btTransform BodyPlacement(const Vec3& p, const Quat& q) const;
    void PlaceFromBody(const btTransform& wt) const;
    btRigidBody* rigid() const { return body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

btTransform PhysicsWorld::Record::BodyPlacement(const Vec3& p, const Quat& q) const {
    return Bt(q, p + q * com);
}

void PhysicsWorld::Record::PlaceFromBody(const btTransform& wt) const {
    Quat q = Gl(wt.getRotation());
    transform().SetPositionAndRotation(Gl(wt.getOrigin()) - q * com, q);
}

struct PhysicsWorld::JointRecord {
    CharacterJoint* joint = nullptr;
    btRigidBody* a = nullptr;  // the joint's own body
    btRigidBody* b = nullptr;  // the ancestor's
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    bool inWorld = false;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(Bt(gravity_));
    // Static colliders are refreshed when code moves them, not every step.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Joints first: they point at the bodies.
    for (auto& j : joints_) {
        if (j->inWorld) world_->removeConstraint(j->constraint.get());
        j->joint->world_ = nullptr;
    }
    joints_.clear();
    for (auto& r : records_) {
        if (!r) continue;
        if (r->inWorld) {
            if (r->body)
                world_->removeRigidBody(r->rigid());
            else
                world_->removeCollisionObject(r->object.get());
        }
        if (r->body) r->body->world_ = nullptr, r->body->recordIndex_ = -1;
        if (r->collider) r->collider->world_ = nullptr, r->collider->recordIndex_ = -1;
        for (Collider* c : r->parts) c->world_ = nullptr, c->body_ = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) {
    return engine.FindModule<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(Bt(g));
    for (auto& r : records_)
        if (r && r->body && r->object && r->body->useGravity) {
            r->rigid()->setGravity(Bt(g));
            r->rigid()->activate(true);
        }
}

size_t PhysicsWorld::AwakeBodyCount() const {
    size_t n = 0;
    for (auto& r : records_)
        if (r && r->body && r->inWorld && !r->kinematicInWorld && r->rigid()->isActive()) ++n;
    return n;
}

// --- records -------------------------------------------------------------

PhysicsWorld::Record* PhysicsWorld::NewRecord() {
    int idx;
    if (!freeRecords_.empty()) {
        idx = freeRecords_.back();
        freeRecords_.pop_back();
    } else {
        idx = int(records_.size());
        records_.emplace_back();
    }
    records_[idx] = std::make_unique<Record>();
    records_[idx]->index = idx;
    records_[idx]->serial = nextSerial_++;
    return records_[idx].get();
}

void PhysicsWorld::FreeRecord(Record* r) {
    // The Bullet body goes with the record: no joint may keep pointing at it.
    if (r->body && r->object) DropJointsOf(r->rigid());
    RemoveFromWorld(*r);
    int idx = r->index;
    records_[idx].reset();
    freeRecords_.push_back(idx);
}

void PhysicsWorld::RemoveFromWorld(Record& r) {
    if (!r.inWorld) return;
    if (r.body) {
        btRigidBody* b = r.rigid();
        if (!r.kinematicInWorld) {
            // Keep the motion for when the body comes back.
            r.body->velocity_ = Gl(b->getLinearVelocity());
            r.body->angularVelocity_ = Gl(b->getAngularVelocity());
        }
        world_->removeRigidBody(b);
    } else {
        world_->removeCollisionObject(r.object.get());
    }
    r.inWorld = false;
    queryTreeDirty_ = true;
    ++worldEpoch_;
    // A body that leaves stops touching: re-entering is a new contact.
    const uint64_t gone = r.serial & 0xffffffffu;
    std::erase_if(touching_, [gone](uint64_t k) { return (k >> 32) == gone || (k & 0xffffffffu) == gone; });
}

void PhysicsWorld::AddToWorld(Record& r) {
    if (r.inWorld) return;
    int mask = MaskFor(r.group);
    if (r.body)
        world_->addRigidBody(r.rigid(), r.group, mask);
    else {
        world_->addCollisionObject(r.object.get(), r.group, mask);
        // A static collider never moves under the solver: marked asleep, as Bullet marks its
        // own static bodies. Awake, it made every body asleep on it (200 boxes on a floor) a
        // pair the narrow phase worked through at every step; a moving body still is one.
        r.object->setActivationState(ISLAND_SLEEPING);
    }
    r.inWorld = true;
    ++addedSinceOptimize_;
    queryTreeDirty_ = true;
    ++worldEpoch_;
    r.noted = AabbOf(r.object.get());
    r.notedValid = true;
}

Rigidbody* PhysicsWorld::FindBodyFor(const Collider* c) const {
    for (Transform* t = &c->transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            rb && rb->recordIndex_ >= 0 && rb->world_ == this)
            return rb;
    return nullptr;
}

// --- registration ----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    ++colliderCount_;
    c->shapeDirty_ = true;
    if (Rigidbody* rb = FindBodyFor(c))
        AttachToBody(c, records_[rb->recordIndex_].get());
    else
        MakeStatic(c);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    if (c->body_)
        DetachFromBody(c);
    else
        RemoveStatic(c);
    c->world_ = nullptr;
    --colliderCount_;
}

void PhysicsWorld::MakeStatic(Collider* c) {
    Record* r = NewRecord();
    r->collider = c;
    r->xf = &c->transform();
    c->recordIndex_ = r->index;
    r->dirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::RemoveStatic(Collider* c) {
    if (c->recordIndex_ < 0) return;
    FreeRecord(records_[c->recordIndex_].get());
    c->recordIndex_ = -1;
}

void PhysicsWorld::AttachToBody(Collider* c, Record* body) {
    c->body_ = body->body;
    body->parts.push_back(c);
    body->partVersions.push_back(0);
    body->dirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::DetachFromBody(Collider* c) {
    Rigidbody* rb = c->body_;
    c->body_ = nullptr;
    if (!rb || rb->recordIndex_ < 0) return;
    Record& r = *records_[rb->recordIndex_];
    for (size_t i = 0; i < r.parts.size(); ++i)
        if (r.parts[i] == c) {
            r.parts.erase(r.parts.begin() + long(i));
            r.partVersions.erase(r.partVersions.begin() + long(i));
            break;
        }
    // The compound still points at this collider's shape: take it out now.
    RemoveFromWorld(r);
    r.dirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->world_ == this) return;
    rb->world_ = this;
    ++bodyCount_;
    Record* r = NewRecord();
    r->body = rb;
    r->xf = &rb->transform();
    rb->recordIndex_ = r->index;
    structureDirty_ = true;
    // Adopt the colliders below it that have no nearer body of their own.
    std::vector<Collider*> colliders;
    rb->gameObject().GetComponentsInChildren<Collider>(colliders);
    for (Collider* c : colliders) {
        if (c->world_ != this || c->body_ == rb) continue;
        if (FindBodyFor(c) != rb) continue;
        if (c->body_)
            DetachFromBody(c);
        else
            RemoveStatic(c);
        AttachToBody(c, r);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    Record* r = records_[rb->recordIndex_].get();
    std::vector<Collider*> parts = r->parts;
    RemoveFromWorld(*r);
    for (Collider* c : parts) c->body_ = nullptr;
    r->parts.clear();
    FreeRecord(r);
    rb->recordIndex_ = -1;
    rb->world_ = nullptr;
    --bodyCount_;
    // Colliders left behind belong to a body further up, or become static.
    for (Collider* c : parts) {
        if (Rigidbody* other = FindBodyFor(c))
            AttachToBody(c, records_[other->recordIndex_].get());
        else
            MakeStatic(c);
    }
}

void PhysicsWorld::ForgetBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    Record* r = records_[rb->recordIndex_].get();
    for (Collider* c : r->parts) c->body_ = nullptr;
    r->parts.clear();
    FreeRecord(r);
    rb->recordIndex_ = -1;
    rb->world_ = nullptr;
    --bodyCount_;
}

void PhysicsWorld::ColliderChanged(Collider* c) {
    c->shapeDirty_ = true;
    if (c->body_) {
        Record& r = *records_[c->body_->recordIndex_];
        RemoveFromWorld(r);
        r.dirty = true;
    } else if (c->recordIndex_ >= 0) {
        Record& r = *records_[c->recordIndex_];
        RemoveFromWorld(r);
        r.dirty = true;
    }
    structureDirty_ = true;
}

void PhysicsWorld::BodyChanged(Rigidbody* rb) {
    if (rb->recordIndex_ < 0) return;
    Record& r = *records_[rb->recordIndex_];
    RemoveFromWorld(r);
    r.dirty = true;
    structureDirty_ = true;
}

btRigidBody* PhysicsWorld::BulletBody(const Rigidbody* rb) const {
    if (rb->world_ != this || rb->recordIndex_ < 0) return nullptr;
    Record& r = *records_[rb->recordIndex_];
    return (r.inWorld && !r.dirty) ? r.rigid() : nullptr;
}

// --- building ---------------------------------------------------------------

void PhysicsWorld::RebuildStatic(Record& r) {
    Collider& c = *r.collider;
    RemoveFromWorld(r);
    Transform& t = c.transform();
    Vec3 scale = glm::abs(t.lossyScale());
    if (c.shapeDirty_ || !c.shape_ || !SameScale(scale, c.shapeScale_)) {
        if (r.object) r.object->setCollisionShape(nullptr);
        c.shape_ = c.BuildShape(scale, false);
        c.shapeScale_ = scale;
        c.shapeDirty_ = false;
    }
    if (!r.object) {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setUserPointer(&r);
    }
    r.object->setUserPointer(&r);
    r.object->setCollisionShape(c.shape_.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    r.object->setFriction(c.friction);
    r.object->setRestitution(c.bounciness);
    r.object->setWorldTransform(Bt(t.rotation(), t.TransformPoint(c.center)));
    r.group = c.isTrigger ? kTriggerStatic : kStatic;
    r.version = t.Version();
    r.dirty = false;
    AddToWorld(r);
}

namespace {
btTransform PartTransform(const Transform& bodyT, const Collider& c) {
    Quat inv = glm::inverse(bodyT.rotation());
    Transform& ct = c.transform();
    Vec3 p = inv * (ct.TransformPoint(c.center) - bodyT.position());
    return Bt(inv * ct.rotation(), p);
}

// The parts' own bounds in the body's frame, without the pad of their bounding boxes.
void PartBounds(const btCompoundShape& c, int i, btVector3& mn, btVector3& mx) {
    c.getChildShape(i)->getAabb(c.getChildTransform(i), mn, mx);
    const btVector3 pad(Collider::kPartPad, Collider::kPartPad, Collider::kPartPad);
    mn += pad;
    mx -= pad;
}

void PartsBounds(const btCompoundShape& c, btVector3& mn, btVector3& mx) {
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

// The inertia Bullet gives a compound (that of its bounding box), from the unpadded bounds.
btVector3 BoxInertia(const btCompoundShape& c, float mass) {
    btVector3 mn, mx;
    PartsBounds(c, mn, mx);
    btVector3 l = mx - mn;
    return btVector3(mass / 12.0f * (l.y() * l.y() + l.z() * l.z()), mass / 12.0f * (l.x() * l.x() + l.z() * l.z()),
                     mass / 12.0f * (l.x() * l.x() + l.y() * l.y()));
}

// Bullet keeps "damping" as the share of speed lost per second; drag here is
// the usual per-step 1 / (1 + drag * dt).
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

void PhysicsWorld::RebuildBody(Record& r) {
    Rigidbody& rb = *r.body;
    RemoveFromWorld(r);
    Transform& bt = rb.transform();
    auto compound = std::make_unique<btCompoundShape>(true, int(r.parts.size()));
    bool allTriggers = !r.parts.empty();
    bool rolls = false;
    float friction = 0, restitution = 0;
    r.childParts = false;
    for (size_t i = 0; i < r.parts.size(); ++i) {
        Collider& c = *r.parts[i];
        Vec3 scale = glm::abs(c.transform().lossyScale());
        if (c.shapeDirty_ || !c.shape_ || !SameScale(scale, c.shapeScale_)) {
            c.shape_ = c.BuildShape(scale, true);
            c.shapeScale_ = scale;
            c.shapeDirty_ = false;
        }
        compound->addChildShape(PartTransform(bt, c), c.shape_.get());
        if (&c.transform() != &bt) r.childParts = true;
        r.partVersions[i] = c.transform().Version();
        allTriggers = allTriggers && c.isTrigger;
        rolls = rolls || c.rolls();
        friction += c.friction;
        restitution += c.bounciness;
    }
    if (!r.parts.empty()) {
        friction /= float(r.parts.size());
        restitution /= float(r.parts.size());
    }
    // The centre of mass: the middle of the solid parts, weighed by their size (a box whose
    // collider sits above its origin would otherwise rock about its bottom face forever).
    r.com = Vec3(0);
    {
        btVector3 sum(0, 0, 0);
        btScalar weight = 0;
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            if (r.parts[size_t(i)]->isTrigger && !allTriggers) continue;
            btVector3 mn, mx;
            PartBounds(*compound, i, mn, mx);
            btVector3 e = (mx - mn).absolute();
            btScalar w = std::max(e.x() * e.y() * e.z(), btScalar(1e-9));
            sum += (mn + mx) * (0.5f * w);
            weight += w;
        }
        if (weight > 0) r.com = Gl(sum / weight);
        if (glm::length(r.com) > 1e-6f) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                btTransform ct = compound->getChildTransform(i);
                ct.setOrigin(ct.getOrigin() - Bt(r.com));
                compound->updateChildTransform(i, ct, false);
            }
            compound->recalculateLocalAabb();
        } else {
            r.com = Vec3(0);
        }
    }
    bool kinematic = rb.isKinematic;
    if (r.kinematicInWorld && !kinematic) {
        // A body let go starts from rest, as it held no speed of its own.
        rb.velocity_ = Vec3(0);
        rb.angularVelocity_ = Vec3(0);
    }
    float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !r.parts.empty()) inertia = BoxInertia(*compound, mass);
    if (!r.object) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
        r.object = std::make_unique<btRigidBody>(info);
    } else {
        r.rigid()->setCollisionShape(compound.get());
        r.rigid()->setMassProps(mass, inertia);
    }
    r.compound = std::move(compound);
    btRigidBody* b = r.rigid();
    b->setUserPointer(&r);
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->setCollisionFlags(flags);
    b->setFriction(friction);
    // Round things roll with a little resistance, as real ones do. Without it a capsule
    // lying on a box spins itself up from the contact solver's error and rolls away.
    b->setRollingFriction(rolls ? kRollingResistance : 0.0f);
    b->setRestitution(restitution);
    float dt = engine_.time().fixedDeltaTime > 0 ? engine_.time().fixedDeltaTime : 0.02f;
    b->setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
    if (IsJointed(rb))
        SleepLikeALimb(*b);
    else
        b->setSleepingThresholds(kSleepSpeed, kSleepSpeed);
    b->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    int bflags = b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!rb.useGravity) bflags |= BT_DISABLE_WORLD_GRAVITY;
    b->setFlags(bflags);
    b->setGravity(rb.useGravity ? Bt(gravity_) : btVector3(0, 0, 0));
    btTransform wt = r.BodyPlacement(bt.position(), bt.rotation());
    b->setWorldTransform(wt);
    b->setCenterOfMassTransform(wt);
    b->setInterpolationWorldTransform(wt);
    if (rb.continuous && !r.parts.empty() && !kinematic) {
        btVector3 mn, mx;
        PartsBounds(*r.compound, mn, mx);
        btVector3 ext = (mx - mn) * 0.5f;
        float m = std::min({ext.x(), ext.y(), ext.z()});
        b->setCcdMotionThreshold(m * 0.5f);
        b->setCcdSweptSphereRadius(m * 0.4f);
    } else {
        b->setCcdMotionThreshold(0);
    }
    if (kinematic) {
        b->setActivationState(DISABLE_DEACTIVATION);
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        b->forceActivationState(ACTIVE_TAG);
        b->setDeactivationTime(0);
        b->setLinearVelocity(Bt(rb.velocity_));
        b->setAngularVelocity(Bt(rb.angularVelocity_));
    }
    r.kinematicInWorld = kinematic;
    r.appliedMass = rb.mass;
    r.appliedDrag = rb.drag;
    r.appliedAngularDrag = rb.angularDrag;
    r.appliedGravity = rb.useGravity;
    r.appliedFreeze = rb.freezeRotation;
    r.appliedContinuous = rb.continuous;
    r.group = allTriggers ? kTriggerBody : (kinematic ? kKinematic : kDynamic);
    r.version = bt.Version();
    r.stepPos = Gl(wt.getOrigin());
    r.stepRot = bt.rotation();
    r.stepValid = true;
    r.dirty = false;
    if (!r.parts.empty()) AddToWorld(r);
}

// --- syncing ----------------------------------------------------------------

bool PhysicsWorld::FieldsChanged(const Record& r) const {
    const Rigidbody& rb = *r.body;
    return rb.isKinematic != r.kinematicInWorld || rb.mass != r.appliedMass || rb.drag != r.appliedDrag ||
           rb.angularDrag != r.appliedAngularDrag || rb.useGravity != r.appliedGravity ||
           rb.freezeRotation != r.appliedFreeze || rb.continuous != r.appliedContinuous;
}

void PhysicsWorld::RefreshBody(Rigidbody* rb) {
    if (rb->world_ != this || rb->recordIndex_ < 0) return;
    Record& r = *records_[rb->recordIndex_];
    if (!r.dirty && FieldsChanged(r)) BodyChanged(rb);
    if (r.dirty) {
        // Build now so forces and speeds given right after land on the new body.
        RebuildBody(r);
    }
}

void PhysicsWorld::SyncRecord(Record& r, bool fixedStep, float dt) {
    if (r.body && !r.dirty && FieldsChanged(r)) BodyChanged(r.body);
    if (r.dirty) {
        if (r.body)
            RebuildBody(r);
        else
            RebuildStatic(r);
        if (!(fixedStep && r.body && r.body->isKinematic)) return;
    }
    Transform& t = r.transform();
    uint64_t v = t.Version();
    if (!r.body) {
        if (v == r.version) return;
        Collider& c = *r.collider;
        if (fixedStep && FindBodyFor(&c)) {
            // Code moved this collider under a body: it travels with it from now on.
            RemoveStatic(&c);
            AttachToBody(&c, records_[FindBodyFor(&c)->recordIndex_].get());
            return;
        }
        if (!SameScale(glm::abs(t.lossyScale()), c.shapeScale_)) {
            RebuildStatic(r);
            return;
        }
        r.object->setWorldTransform(Bt(t.rotation(), t.TransformPoint(c.center)));
        if (r.inWorld) {
            world_->updateSingleAabb(r.object.get());
            Refit(r);
        }
        r.version = v;
        return;
    }
    if (!r.inWorld) return;
    btRigidBody* b = r.rigid();
    bool moved = v != r.version;
    // Parts on child objects may move on their own (a lid, a re-parented product).
    bool partsMoved = false;
    for (size_t i = 0; i < r.parts.size(); ++i) {
        Transform& pt = r.parts[i]->transform();
        if (&pt == &t) continue;
        if (pt.Version() != r.partVersions[i]) {
            partsMoved = true;
            if (fixedStep && !pt.IsChildOf(&t)) {
                // Taken out from under the body: it is a collider of its own now.
                Collider* c = r.parts[i];
                DetachFromBody(c);
                if (Rigidbody* other = FindBodyFor(c))
                    AttachToBody(c, records_[other->recordIndex_].get());
                else
                    MakeStatic(c);
                return;
            }
        }
    }
    if (moved || partsMoved) {
        for (size_t i = 0; i < r.parts.size(); ++i) {
            Collider& c = *r.parts[i];
            if (!SameScale(glm::abs(c.transform().lossyScale()), c.shapeScale_)) {
                RebuildBody(r);
                return;
            }
        }
    }
    if (partsMoved) {
        for (size_t i = 0; i < r.parts.size(); ++i) {
            btTransform ct = PartTransform(t, *r.parts[i]);
            ct.setOrigin(ct.getOrigin() - Bt(r.com));
            r.compound->updateChildTransform(int(i), ct, false);
            r.partVersions[i] = r.parts[i]->transform().Version();
        }
        r.compound->recalculateLocalAabb();
    }
    if (moved || partsMoved) {
        btTransform wt = r.BodyPlacement(t.position(), t.rotation());
        b->setWorldTransform(wt);
        b->setCenterOfMassTransform(wt);
        b->setInterpolationWorldTransform(wt);
        if (!r.kinematicInWorld) b->activate(true);
        world_->updateSingleAabb(b);
        Refit(r);
        r.version = v;
    }
    if (fixedStep && r.kinematicInWorld) {
        // A kinematic body pushes with the speed at which its transform moved.
        Quat q = t.rotation();
        Vec3 p = t.position() + q * r.com;
        if (r.stepValid && dt > 0) {
            b->setLinearVelocity(Bt((p - r.stepPos) / dt));
            Quat dq = q * glm::inverse(r.stepRot);
            if (dq.w < 0) dq = -dq;
            float angle = 2.0f * std::acos(std::clamp(dq.w, -1.0f, 1.0f));
            Vec3 axis(dq.x, dq.y, dq.z);
            float len = glm::length(axis);
            b->setAngularVelocity(len > 1e-6f ? Bt(axis / len * (angle / dt)) : btVector3(0, 0, 0));
        }
        r.stepPos = p;
        r.stepRot = q;
        r.stepValid = true;
    }
}

void PhysicsWorld::Sync(bool fixedStep, float dt) {
    uint64_t stamp = TransformStamp();
    if (!fixedStep && !structureDirty_ && stamp == syncedStamp_) return;
    if (!fixedStep && !structureDirty_) {
        // Only what moved since the last sync: one look at each transform's version.
        for (size_t i = 0; i < records_.size(); ++i) {
            Record* r = records_[i].get();
            if (r && (r->xf->Version() != r->version || r->childParts)) SyncRecord(*r, false, dt);
        }
        syncedStamp_ = TransformStamp();
        if (!structureDirty_) return;
    }
    const bool everyRecord = structureDirty_;
    structureDirty_ = false;
    // Records may be added while syncing (colliders changing hands); index loop. A step
    // looks at every body (fields written directly, kinematic speeds) but only at the
    // static colliders that moved: a store has thousands that never do.
    for (size_t i = 0; i < records_.size(); ++i) {
        Record* r = records_[i].get();
        if (!r) continue;
        if (!everyRecord && !r->body && !r->dirty && r->xf->Version() == r->version) continue;
        SyncRecord(*r, fixedStep, dt);
    }
    // Changes made while syncing get one more pass.
    if (structureDirty_) {
        structureDirty_ = false;
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i] && records_[i]->dirty) SyncRecord(*records_[i], false, dt);
    }
    syncedStamp_ = TransformStamp();
}

void PhysicsWorld::SyncTransforms() {
    Sync(false, 0);
}

void PhysicsWorld::WriteBack() {
    auto place = [this](Record& r) {
        r.PlaceFromBody(r.rigid()->getWorldTransform());
        Transform& t = r.transform();
        r.version = t.Version();
        // The step's boxes were taken before the solver moved it: queries need where it is now.
        world_->updateSingleAabb(r.rigid());
        Refit(r);
        for (size_t i = 0; i < r.parts.size(); ++i) r.partVersions[i] = r.parts[i]->transform().Version();
    };
    auto live = [](const std::unique_ptr<Record>& rp) {
        return rp && rp->body && rp->inWorld && !rp->kinematicInWorld && rp->rigid()->isActive();
    };
    for (auto& rp : records_)
        if (live(rp)) place(*rp);
    // A body under another body (a ragdoll's limbs) is dragged along when its
    // parent is placed after it: place it again, parents settle first.
    for (int pass = 0; pass < 8; ++pass) {
        bool again = false;
        for (auto& rp : records_)
            if (live(rp) && rp->transform().Version() != rp->version) {
                place(*rp);
                again = true;
            }
        if (!again) break;
    }
}

// --- joints -----------------------------------------------------------------

void PhysicsWorld::AddJoint(CharacterJoint* j) {
    if (j->world_ == this) return;
    j->world_ = this;
    auto r = std::make_unique<JointRecord>();
    r->joint = j;
    joints_.push_back(std::move(r));
}

void PhysicsWorld::RemoveJoint(CharacterJoint* j) {
    if (j->world_ != this) return;
    j->world_ = nullptr;
    for (size_t i = 0; i < joints_.size(); ++i)
        if (joints_[i]->joint == j) {
            if (joints_[i]->inWorld) world_->removeConstraint(joints_[i]->constraint.get());
            joints_.erase(joints_.begin() + long(i));
            return;
        }
}

bool PhysicsWorld::JointHolds(const CharacterJoint* j) const {
    for (auto& r : joints_)
        if (r->joint == j) return r->inWorld;
    return false;
}

void PhysicsWorld::DropJointsOf(const btRigidBody* b) {
    for (auto& r : joints_) {
        if (r->a != b && r->b != b) continue;
        if (r->inWorld) world_->removeConstraint(r->constraint.get());
        r->inWorld = false;
        r->constraint.reset();
        r->a = r->b = nullptr;
    }
}

bool PhysicsWorld::IsJointed(const Rigidbody& rb) const {
    for (auto& r : joints_) {
        const CharacterJoint& j = *r->joint;
        if (j.connectedBody() == &rb || j.gameObject().GetComponent<Rigidbody>() == &rb) return true;
    }
    return false;
}

void PhysicsWorld::SleepLikeALimb(btRigidBody& b) {
    // Still when no point of it moves faster than a still box does. A limb is small,
    // and the joints' own error keeps it turning by tenths of a radian a second, which
    // the box's turning threshold counts as moving: the body would never sleep.
    btVector3 mn, mx;
    PartsBounds(*static_cast<const btCompoundShape*>(b.getCollisionShape()), mn, mx);
    float radius = std::max(0.5f * float((mx - mn).length()), 0.05f);
    b.setSleepingThresholds(kSleepSpeed, std::max(kSleepSpeed, kSleepSpeed / radius));
}

void PhysicsWorld::SyncJoints() {
    for (auto& rp : joints_) {
        JointRecord& r = *rp;
        CharacterJoint& j = *r.joint;
        Rigidbody* own = j.gameObject().GetComponent<Rigidbody>();
        Rigidbody* other = j.connectedBody();
        btRigidBody* a = own ? BulletBody(own) : nullptr;
        btRigidBody* b = other ? BulletBody(other) : nullptr;
        bool ok = a && b && a != b;
        if (r.constraint && (!ok || a != r.a || b != r.b)) {
            // A body left the world or changed: take the joint out until both are back.
            if (r.inWorld) world_->removeConstraint(r.constraint.get());
            r.inWorld = false;
            if (a != r.a || b != r.b) r.constraint.reset();
        }
        if (!ok) continue;
        if (!r.constraint) {
            // The joint's frame is this object's own, at its origin: swing about its x and
            // z, twist about its y (the limb). A six-way joint with the three turns limited
            // and the place locked: a cone-twist joint with limits as narrow and unequal as
            // a knee's (80 degrees one way, 5 the other) never stops jittering in Bullet,
            // and the body on the pavement twitched for good.
            Transform& t = j.transform();
            btTransform pivot = Bt(t.rotation(), t.position());
            btTransform inA = a->getWorldTransform().inverse() * pivot;
            btTransform inB = b->getWorldTransform().inverse() * pivot;
            // Turned about x first, then y, then z: y, the middle one, must stay within
            // +-90 degrees, and the twist is the narrowest limit.
            r.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, inA, inB, RO_XYZ);
            r.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
            r.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
            auto limit = [](float degrees, float most) {
                return glm::radians(std::clamp(std::abs(degrees), 0.0f, most));
            };
            btVector3 turn(limit(j.swingLimitX, 175), limit(j.twistLimit, 85), limit(j.swingLimitZ, 175));
            r.constraint->setAngularLowerLimit(-turn);
            r.constraint->setAngularUpperLimit(turn);
            r.a = a;
            r.b = b;
            SleepLikeALimb(*a);
            SleepLikeALimb(*b);
        }
        if (!r.inWorld) {
            world_->addConstraint(r.constraint.get(), true);
            r.inWorld = true;
        }
    }
}

// --- the step -------------------------------------------------------------

void PhysicsWorld::AfterFixedStep(float dt) {
    if (dt <= 0) return;
    Sync(true, dt);
    for (auto& rp : records_) {
        if (!rp || !rp->body) continue;
        Rigidbody& rb = *rp->body;
        if (rp->inWorld && !rp->kinematicInWorld) {
            btRigidBody* b = rp->rigid();
            if (rb.pendingForce_ != Vec3(0) || rb.pendingTorque_ != Vec3(0)) {
                b->activate(true);
                b->applyCentralForce(Bt(rb.pendingForce_));
                b->applyTorque(Bt(rb.pendingTorque_));
            }
        }
        rb.pendingForce_ = Vec3(0);
        rb.pendingTorque_ = Vec3(0);
    }
    SyncJoints();
    world_->stepSimulation(dt, 0, dt);
    if (addedSinceOptimize_ >= 64) {
        // Many colliders came in (a scene loaded): rebuild the broadphase trees
        // whole, which keeps ray casts short (incremental inserts leave them lopsided).
        static_cast<btDbvtBroadphase*>(broadphase_.get())->optimize();
        addedSinceOptimize_ = 0;
    }
    WriteBack();
    syncedStamp_ = TransformStamp();
    GatherContacts();
}

Collider* PhysicsWorld::ColliderOfHit(const btCollisionObject* obj, int childIndex) const {
    auto* r = static_cast<const Record*>(obj->getUserPointer());
    if (!r) return nullptr;
    if (!r->body) return r->collider;
    if (r->parts.empty()) return nullptr;
    if (childIndex < 0 || size_t(childIndex) >= r->parts.size()) childIndex = 0;
    return r->parts[size_t(childIndex)];
}

namespace {
struct ContactEvent {
    uint64_t key;
    Collider* collider[2];
    Rigidbody* body[2];
    Vec3 point[2];
    Vec3 normalOnB;
    float separation;
    Vec3 velocity[2];
    bool trigger;
};

void Deliver(SceneObject* target, const Collision& c) {
    if (!target || target->IsDestroying() || !target->activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (auto& up : target->components()) comps.push_back(up.get());
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& ref : refs) {
        Component* comp = ref.Get();
        if (!comp || comp->IsDestroying() || comp->Owner() != target) continue;
        if (!target->activeInHierarchy()) return;
        comp->OnCollisionEnter(c);
    }
}
}  // namespace

void PhysicsWorld::GatherContacts() {
    // Sorted lists, kept between steps: a store has hundreds of resting contacts, and a
    // hash set made anew every step cost an allocation for each of them.
    std::vector<uint64_t>& now = touchingNow_;
    now.clear();
    std::vector<ContactEvent> events;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int pts = m->getNumContacts();
        const btManifoldPoint* touching = nullptr;
        for (int p = 0; p < pts; ++p)
            if (m->getContactPoint(p).getDistance() <= kTouchDistance) {
                touching = &m->getContactPoint(p);
                break;
            }
        if (!touching) continue;
        auto* ra = static_cast<Record*>(m->getBody0()->getUserPointer());
        auto* rb = static_cast<Record*>(m->getBody1()->getUserPointer());
        if (!ra || !rb) continue;
        uint64_t sa = ra->serial & 0xffffffffu, sb = rb->serial & 0xffffffffu;
        uint64_t key = sa < sb ? (sa << 32 | sb) : (sb << 32 | sa);
        now.push_back(key);
        if (std::binary_search(touching_.begin(), touching_.end(), key)) continue;
        // The same pair once a step, however many manifolds it has.
        if (std::any_of(events.begin(), events.end(), [key](const ContactEvent& e) { return e.key == key; }))
            continue;
        ContactEvent e{};
        e.key = key;
        e.collider[0] = ColliderOfHit(m->getBody0(), touching->m_index0);
        e.collider[1] = ColliderOfHit(m->getBody1(), touching->m_index1);
        if (!e.collider[0] || !e.collider[1]) continue;
        e.body[0] = ra->body;
        e.body[1] = rb->body;
        e.point[0] = Gl(touching->getPositionWorldOnA());
        e.point[1] = Gl(touching->getPositionWorldOnB());
        e.normalOnB = Gl(touching->m_normalWorldOnB);
        e.separation = touching->getDistance();
        for (int s = 0; s < 2; ++s) {
            const btRigidBody* b = btRigidBody::upcast(s == 0 ? m->getBody0() : m->getBody1());
            e.velocity[s] = b ? Gl(b->getLinearVelocity()) : Vec3(0);
        }
        e.trigger = e.collider[0]->isTrigger || e.collider[1]->isTrigger;
        events.push_back(e);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_.swap(now);
    for (const ContactEvent& e : events) {
        for (int s = 0; s < 2; ++s) {
            int o = 1 - s;
            Collider* self = e.collider[s];
            Collider* other = e.collider[o];
            Collision c;
            c.collider = other;
            c.gameObject = other->Owner();
            c.rigidbody = e.body[o];
            c.transform = e.body[o] ? &e.body[o]->transform() : &other->transform();
            c.relativeVelocity = e.velocity[o] - e.velocity[s];
            c.isTrigger = e.trigger;
            ContactPoint cp;
            cp.point = e.point[s];
            cp.normal = s == 0 ? e.normalOnB : -e.normalOnB;
            cp.separation = e.separation;
            c.contacts.push_back(cp);
            SceneObject* owner = e.body[s] ? e.body[s]->Owner() : self->Owner();
            Deliver(owner, c);
            if (self->Owner() != owner) Deliver(self->Owner(), c);
        }
    }
}

// --- queries ----------------------------------------------------------------

namespace {
struct RayFilter {
    uint32_t mask;
    bool hitTriggers;
    bool Accept(const Collider* c) const {
        if (!c) return false;
        if (!(mask & (1u << (unsigned(c->Owner()->layer) & 31u)))) return false;
        if (c->isTrigger && !hitTriggers) return false;
        return true;
    }
};

// Ray against a shape in its own space (origin o, unit direction d); the first
// entry at 0 <= t <= maxT. A ray that starts inside a shape does not hit it.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float maxT, float& t, btVector3& n) {
    float tmin = 0, tmax = maxT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1;
        if (t1 > t2) std::swap(t1, t2), s = 1;
        if (t1 > tmin) tmin = t1, axis = i, sign = s;
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // inside
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxT, float& t,
               btVector3& n) {
    btVector3 m = o - c;
    float b = m.dot(d);
    float cc = m.dot(m) - r * r;
    if (cc <= 0) return false;  // inside
    if (b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    float tt = -b - std::sqrt(disc);
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    n = (o + d * tt - c) / r;
    return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float halfHeight, float r, float maxT,
                float& t, btVector3& n) {
    // Inside the capsule: no hit.
    btVector3 a(0, 0, 0), b(0, 0, 0);
    a[axis] = -halfHeight;
    b[axis] = halfHeight;
    float along = std::clamp(o[axis], -halfHeight, halfHeight);
    btVector3 nearest(0, 0, 0);
    nearest[axis] = along;
    if ((o - nearest).length2() <= r * r) return false;
    bool hit = false;
    float best = maxT;
    btVector3 bestN;
    // The side: an infinite cylinder clipped to the segment.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float A = d[u] * d[u] + d[v] * d[v];
    if (A > 1e-12f) {
        float B = o[u] * d[u] + o[v] * d[v];
        float C = o[u] * o[u] + o[v] * o[v] - r * r;
        float disc = B * B - A * C;
        if (disc >= 0) {
            float tt = (-B - std::sqrt(disc)) / A;
            float y = o[axis] + d[axis] * tt;
            if (tt >= 0 && tt <= best && y >= -halfHeight && y <= halfHeight) {
                best = tt;
                bestN = btVector3(0, 0, 0);
                bestN[u] = (o[u] + d[u] * tt) / r;
                bestN[v] = (o[v] + d[v] * tt) / r;
                hit = true;
            }
        }
    }
    for (const btVector3& c : {a, b}) {
        float tt;
        btVector3 nn;
        if (RaySphere(o, d, c, r, best, tt, nn) && tt <= best) {
            best = tt;
            bestN = nn;
            hit = true;
        }
    }
    if (!hit) return false;
    t = best;
    n = bestN;
    return true;
}

// The collider of a Bullet object (the part `child` of a body's compound).
Collider* PartOf(const btCollisionObject* obj, int child) {
    auto* r = static_cast<const PhysicsWorld::Record*>(obj->getUserPointer());
    if (!r) return nullptr;
    if (!r->body) return r->collider;
    if (child < 0 || size_t(child) >= r->parts.size()) return r->parts.empty() ? nullptr : r->parts[0];
    return r->parts[size_t(child)];
}

// Walks the broadphase along the ray and tests each candidate's shapes,
// shortening the ray at every hit so farther candidates are skipped.
struct RayWalker final : btBroadphaseRayCallback {
    btVector3 from, dir;
    float length = 0;
    RayFilter filter{};
    bool all = false;
    struct Hit {
        float t;
        Collider* collider;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    Hit best{0, nullptr, btVector3(0, 0, 0)};

    RayWalker(const btVector3& f, const btVector3& d, float len) : from(f), dir(d), length(len) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = len;
    }

    void Found(float t, Collider* c, const btVector3& n) {
        if (all) {
            hits.push_back({t, c, n});
            return;
        }
        if (!best.collider || t < best.t) {
            best = {t, c, n};
            m_lambda_max = t;
        }
    }

    void TestShape(const btCollisionObject* obj, const btCollisionShape* shape, const btTransform& wt,
                   Collider* c, int child) {
        float limit = all ? length : float(m_lambda_max);
        btVector3 o = wt.invXform(from);
        btVector3 d = wt.getBasis().transpose() * dir;
        float t;
        btVector3 n;
        bool hit = false;
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
                hit = RayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), limit,
                             t, n);
                break;
            case SPHERE_SHAPE_PROXYTYPE:
                hit = RaySphere(o, d, btVector3(0, 0, 0),
                                static_cast<const btSphereShape*>(shape)->getRadius(), limit, t, n);
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* cap = static_cast<const btCapsuleShape*>(shape);
                hit = RayCapsule(o, d, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), limit, t, n);
                break;
            }
            case EMPTY_SHAPE_PROXYTYPE:
                return;
            default: {
                // Meshes and hulls: Bullet's own test.
                btCollisionWorld::ClosestRayResultCallback cb(from, from + dir * limit);
                btTransform a(btQuaternion::getIdentity(), from),
                    b(btQuaternion::getIdentity(), from + dir * limit);
                btCollisionObject proxy;
                proxy.setCollisionShape(const_cast<btCollisionShape*>(shape));
                proxy.setWorldTransform(wt);
                btCollisionWorld::rayTestSingle(a, b, &proxy, shape, wt, cb);
                if (!cb.hasHit()) return;
                t = cb.m_closestHitFraction * limit;
                Found(t, c, cb.m_hitNormalWorld.normalized());
                (void)obj;
                (void)child;
                return;
            }
        }
        if (hit) Found(t, c, wt.getBasis() * n);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    void Visit(const btCollisionObject* obj) {
        const auto* shape = obj->getCollisionShape();
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* comp = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < comp->getNumChildShapes(); ++i) {
                Collider* c = PartOf(obj, i);
                if (!filter.Accept(c)) continue;
                TestShape(obj, comp->getChildShape(i), obj->getWorldTransform() * comp->getChildTransform(i),
                          c, i);
            }
        } else {
            Collider* c = PartOf(obj, 0);
            if (filter.Accept(c)) TestShape(obj, shape, obj->getWorldTransform(), c, 0);
        }
    }
};
}  // namespace

void PhysicsWorld::PrepareQueries() {
    // Moving bodies stretch the tree a little at every refit; rebuild it now and then.
    if (queryTree_.refits > 4 * int(queryTree_.Size()) + 256) queryTreeDirty_ = true;
    if (queryTreeDirty_) {
        std::vector<QueryTree::Item> items;
        items.reserve(records_.size());
        for (auto& r : records_)
            if (r && r->inWorld) items.push_back({AabbOf(r->object.get()), r->index});
        queryTree_.Build(std::move(items));
        queryTreeDirty_ = false;
    }
}

void PhysicsWorld::NoteMoved(const Record& r) {
    if (!r.inWorld) return;
    Aabb now = AabbOf(r.object.get());
    Aabb swept = now;
    if (r.notedValid)
        for (int i = 0; i < 3; ++i) {
            swept.mn[i] = std::min(swept.mn[i], r.noted.mn[i]);
            swept.mx[i] = std::max(swept.mx[i], r.noted.mx[i]);
        }
    r.noted = now;
    r.notedValid = true;
    if (moved_.size() >= 4096) {
        moved_.clear();
        ++worldEpoch_;
    }
    moved_.push_back(swept);
}

void PhysicsWorld::Refit(const Record& r) {
    NoteMoved(r);
    if (!queryTreeDirty_ && r.inWorld) queryTree_.Refit(queryTree_.SlotOf(r.index), AabbOf(r.object.get()));
}

template <class Walker>
void PhysicsWorld::CastThrough(Walker& w) {
    PrepareQueries();
    float o[3] = {w.from.x(), w.from.y(), w.from.z()};
    float d[3] = {w.dir.x(), w.dir.y(), w.dir.z()};
    TreeRay ray(o, d);
    float maxT = float(w.m_lambda_max);
    queryTree_.Ray(ray, maxT, [&](int id) {
        w.Visit(records_[size_t(id)]->object.get());
        maxT = float(w.m_lambda_max);
    });
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || std::isnan(maxDistance)) return false;
    Sync(false, 0);
    Vec3 dir = ray.direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    RayWalker walker(Bt(ray.origin), Bt(dir), dist);
    walker.filter = {layerMask, queriesHitTriggers};
    CastThrough(walker);
    if (!walker.best.collider) return false;
    hit.distance = walker.best.t;
    hit.point = ray.origin + dir * hit.distance;
    Vec3 nrm = Gl(walker.best.normal);
    float nl = glm::length(nrm);
    hit.normal = nl > 0 ? nrm / nl : Vec3(0);
    hit.collider = walker.best.collider;
    hit.object = walker.best.collider->Owner();
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                                uint32_t layerMask) {
    std::vector<Collider*> out;
    Vec3 h = glm::abs(halfExtents);
    if (!(h.x > 0 && h.y > 0 && h.z > 0)) return out;
    Sync(false, 0);
    btBoxShape shape(Bt(h));
    shape.setMargin(std::min(0.01f, std::min({h.x, h.y, h.z}) * 0.5f));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(Bt(rotation, center));
    struct Gather final : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world = nullptr;
        const btCollisionObject* probe = nullptr;
        RayFilter filter{};
        std::vector<Collider*>* out = nullptr;
        // Every object in the world is asked about; the filter decides by layer and kind.
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override {
            if (cp.getDistance() >= 0) return 0;  // touching is not reaching in
            bool aIsProbe = a->getCollisionObject() == probe;
            const btCollisionObject* other = aIsProbe ? b->getCollisionObject() : a->getCollisionObject();
            Collider* c = world->ColliderOfHit(other, aIsProbe ? indexB : indexA);
            if (filter.Accept(c) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } gather;
    gather.world = this;
    gather.probe = &probe;
    gather.filter = {layerMask, queriesHitTriggers};
    gather.out = &out;
    world_->contactTest(&probe, gather);
    return out;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    std::vector<RaycastHit> out;
    float len = glm::length(ray.direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return out;
    Sync(false, 0);
    Vec3 dir = ray.direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    RayWalker walker(Bt(ray.origin), Bt(dir), dist);
    walker.all = true;
    walker.filter = {layerMask, queriesHitTriggers};
    CastThrough(walker);
    std::stable_sort(walker.hits.begin(), walker.hits.end(), [](auto& a, auto& b) { return a.t < b.t; });
    for (auto& h : walker.hits) {
        RaycastHit r;
        r.distance = h.t;
        r.point = ray.origin + dir * r.distance;
        Vec3 n = Gl(h.normal);
        float nl = glm::length(n);
        r.normal = nl > 0 ? n / nl : Vec3(0);
        r.collider = h.collider;
        r.object = h.collider->Owner();
        out.push_back(r);
    }
    return out;
}

bool PhysicsWorld::SendTap(const Ray& ray, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    if (!Raycast(ray, maxDistance, layerMask, hit)) return false;
    SceneObject* target = hit.object;
    std::vector<Ref<Component>> refs;
    for (auto& c : target->components()) refs.emplace_back(c.get());
    for (auto& ref : refs) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        c->OnTap();
    }
    return true;
}

// --- the capsule mover ------------------------------------------------------

namespace {
bool BelongsTo(const Transform& t, const Transform& mover) {
    return &t == &mover || t.IsChildOf(&mover);
}

struct MoverSweep final : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweep(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    const Transform* mover = nullptr;
    btVector3 motion{0, 0, 0};
    std::function<Collider*(const btCollisionObject*, int)> resolve;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = resolve(r.m_hitCollisionObject, child);
        if (!c || c->isTrigger || BelongsTo(c->transform(), *mover)) return m_closestHitFraction;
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
    std::function<Collider*(const btCollisionObject*, int)> resolve;
    btVector3 push{0, 0, 0};
    float deepest = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        return obj != self && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool selfIsA = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = resolve(other, selfIsA ? index1 : index0);
        if (!c || c->isTrigger || BelongsTo(c->transform(), *mover)) return 0;
        float d = cp.getDistance();
        if (d >= 0) return 0;
        btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        if (-d > deepest) {
            deepest = -d;
            push = n * -d;
        }
        return 0;
    }
};
}  // namespace

Vec3 PhysicsWorld::MoveCapsule(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius,
                               float height) {
    Sync(false, 0);
    radius = std::max(radius, 0.01f);
    height = std::max(height, 2 * radius);
    {
        const CapsuleAnswer& a = lastCapsule_;
        bool same = a.valid && a.mover == uint64_t(mover.InstanceId()) && a.feet == feet && a.delta == delta && a.radius == radius &&
                    a.height == height && a.epoch == worldEpoch_ && a.movedMark <= moved_.size();
        for (size_t i = a.movedMark; same && i < moved_.size(); ++i) {
            const Aabb& m = moved_[i];
            bool apart = false;
            for (int k = 0; k < 3; ++k) apart = apart || m.mx[k] < a.region.mn[k] || m.mn[k] > a.region.mx[k];
            same = apart;
        }
        if (same) {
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
        if (k == 1) hi += height;
        a.region.mn[k] = lo - grow;
        a.region.mx[k] = hi + grow;
    }
    return result;
}

Vec3 PhysicsWorld::MoveCapsuleNow(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius,
                                  float height) {
    btCapsuleShape capsule(radius, height - 2 * radius);
    const float skin = 0.005f;
    auto resolve = [this](const btCollisionObject* o, int i) { return ColliderOfHit(o, i); };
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
        cb.resolve = resolve;
        world_->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), Bt(center)),
                                btTransform(btQuaternion::getIdentity(), Bt(to)), cb, 0.0f);
        if (!cb.hasHit()) {
            center = to;
            break;
        }
        Vec3 dir = remaining / len;
        float move = std::max(0.0f, cb.m_closestHitFraction * len - skin);
        center += dir * move;
        Vec3 n = glm::normalize(Gl(cb.m_hitNormalWorld));
        Vec3 rest = target - center;
        float into = glm::dot(rest, n);
        if (into < 0) rest -= n * into;
        // Never slide back against the wanted motion.
        if (glm::dot(rest, delta) <= 0) break;
        remaining = rest;
        target = center + rest;
    }
    // Things that moved into the capsule push it out.
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    for (int iter = 0; iter < 3; ++iter) {
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
        MoverOverlap ov;
        ov.self = &probe;
        ov.mover = &mover.transform();
        ov.resolve = resolve;
        world_->contactTest(&probe, ov);
        if (ov.deepest <= 1e-4f) break;
        center += Gl(ov.push);
    }
    return center - Vec3(0, height * 0.5f, 0);
}

}  // namespace platform
