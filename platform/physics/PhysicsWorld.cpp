// PhysicsWorld: bodies and colliders as Bullet records, their registration and
// building, the sync with transforms moved by code, and the fixed step. Joints,
// contacts, queries and the capsule mover have files of their own.

#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorldInternal.h"
#include "platform/physics/TransformStamp.h"

namespace platform {

using namespace physics;

// AabbOf is declared in PhysicsWorldInternal.h for the other parts of the world.
namespace physics {

// The lever (m) of the rolling resistance of spheres and capsules.
constexpr float kRollingResistance = 0.01f;

// Reads the box kept in the broadphase. The object must be in the world, since it has a handle
// only then, and updateSingleAabb must have run after its last move, or the box is that of the old
// place.
Aabb AabbOf(const btCollisionObject* obj) {
    const btBroadphaseProxy* h = obj->getBroadphaseHandle();
    Aabb b;
    for (int i = 0; i < 3; ++i) {
        b.mn[i] = h->m_aabbMin[i];
        b.mx[i] = h->m_aabbMax[i];
    }
    return b;
}

// Scales match when each axis differs by less than 1e-5. The rounding of a recomputed world scale
// (1.0 against 1.000001) then does not rebuild a shape, while 1.0 against 1.001 does.
bool SameScale(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f)));
}

}  // namespace physics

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
    // Bullet's setGravity passes over sleeping bodies, so the bodies that use gravity get the new
    // value here one by one. They are woken too: a box asleep on a floor would otherwise stay
    // there even if down had become up.
    for (auto& r : records_)
        if (r && r->body && r->object && r->body->useGravity) {
            r->rigid()->setGravity(Bt(g));
            r->rigid()->activate(true);
        }
}

size_t PhysicsWorld::AwakeBodyCount() const {
    size_t n = 0;
    // Kinematic bodies are left out, as they are set not to deactivate and would count for as long
    // as they exist.
    for (auto& r : records_)
        if (r && r->body && r->inWorld && !r->kinematicInWorld && r->rigid()->isActive()) ++n;
    return n;
}

// --- records -------------------------------------------------------------

PhysicsWorld::Record* PhysicsWorld::NewRecord() {
    int idx;
    // A freed slot is filled before the list grows, so records_ gets no longer than the largest
    // number of records alive at one time.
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

// Joints go first, then the world's pointer, then the memory. The owner's recordIndex_ is not
// touched here: callers set it to -1 themselves, since the slot may be given to another object.
void PhysicsWorld::FreeRecord(Record* r) {
    // The Bullet body goes with the record: no joint may keep pointing at it.
    if (r->body && r->object) DropJointsOf(r->rigid());
    RemoveFromWorld(*r);
    int idx = r->index;
    records_[idx].reset();
    freeRecords_.push_back(idx);
}

// Takes the object out of Bullet but keeps the record and the object, so a rebuild can use them
// again. Calling it twice does no harm, as inWorld guards it.
void PhysicsWorld::RemoveFromWorld(Record& r) {
    if (!r.inWorld) return;
    if (r.body) {
        btRigidBody* b = r.rigid();
        // A kinematic body's Bullet speed is only worked out from its transform, so it is not
        // saved as motion of its own.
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
    // The query tree still lists the object, and the capsule mover's remembered answer may have
    // leant on it. The flag rebuilds the first and the new epoch voids the second.
    queryTreeDirty_ = true;
    ++worldEpoch_;
    // A body that leaves stops touching: re-entering is a new contact.
    const uint64_t gone = r.serial & 0xffffffffu;
    std::erase_if(touching_, [gone](uint64_t k) { return (k >> 32) == gone || (k & 0xffffffffu) == gone; });
}

// Bullet takes the group and mask when it makes the broadphase proxy, so r.group has to be final
// by now. A collider that becomes a trigger has to be taken out and added again.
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
    // The proxy exists only from here on, so this is the first moment its box can be read.
    // NoteMoved later joins this box with the next one.
    r.noted = AabbOf(r.object.get());
    r.notedValid = true;
}

// Walks from the collider's own object up to the root and returns the nearest body registered with
// this world. A body that is not registered is passed over, so its colliders go to one further up,
// or to none.
Rigidbody* PhysicsWorld::FindBodyFor(const Collider* c) const {
    for (Transform* t = &c->transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            rb && rb->recordIndex_ >= 0 && rb->world_ == this)
            return rb;
    return nullptr;
}

// --- registration ----------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    // A collider that is here already is left alone, so a second call neither counts it twice nor
    // makes a second record.
    if (c->world_ == this) return;
    c->world_ = this;
    ++colliderCount_;
    // Its dimensions may have been written while it was in no world, so a shape it still holds is
    // not reused.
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

// Makes only the record. structureDirty_ sends the next Sync to it, and RebuildStatic builds the
// Bullet object then, so settings written in between still count.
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
    // The 0 is replaced in RebuildBody, which dirty forces before versions are compared.
    body->partVersions.push_back(0);
    body->dirty = true;
    structureDirty_ = true;
}

// Leaves the collider with neither a body nor a record. The caller has to attach it elsewhere,
// make it static or drop it from the world.
void PhysicsWorld::DetachFromBody(Collider* c) {
    Rigidbody* rb = c->body_;
    c->body_ = nullptr;
    if (!rb || rb->recordIndex_ < 0) return;
    Record& r = *records_[rb->recordIndex_];
    for (size_t i = 0; i < r.parts.size(); ++i)
        if (r.parts[i] == c) {
            // partVersions is cut at the same index, or the later parts would be compared with a
            // neighbour's version.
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
        // This can find rb because its world_ and recordIndex_ are set above. With one body on a
        // cart and another on its wheel, the wheel's collider finds the wheel first and stays
        // there when the cart is added.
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
    // A copy, as the record and its list are gone by the time the parts are handed on.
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
        // rb has to be unregistered before this search, or it would be found again and given its
        // own colliders back.
        if (Rigidbody* other = FindBodyFor(c))
            AttachToBody(c, records_[other->recordIndex_].get());
        else
            MakeStatic(c);
    }
}

// Unlike RemoveBody it finds the parts no new home: they keep world_ but have neither body nor
// record. RemoveCollider still works on such a collider, because RemoveStatic returns at
// recordIndex_ -1.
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

// Takes the object out at once and leaves the new shape to the next Sync, which steps and queries
// run first. For a body the whole compound is built again; RemoveFromWorld saves its speed and
// RebuildBody gives it back.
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

// Gives nullptr for a body that is out of the world or waits for a rebuild, so callers have to
// expect it. SyncJoints answers by taking the joint out for the time being.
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
    // The sign of a mirrored axis is dropped: a scale of -2 builds the same shape as 2.
    Vec3 scale = glm::abs(t.lossyScale());
    if (c.shapeDirty_ || !c.shape_ || !SameScale(scale, c.shapeScale_)) {
        // The old shape is freed by the assignment below, so the object must not point at it any
        // more.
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
    // Bullet still makes contact points for such an object, which GatherContacts reads, but the
    // solver does not push with them.
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    r.object->setCollisionFlags(flags);
    r.object->setFriction(c.friction);
    r.object->setRestitution(c.bounciness);
    // The object sits at the collider's centre, not at the transform's origin. SyncRecord has to
    // use the same point when it moves the object later.
    r.object->setWorldTransform(Bt(t.rotation(), t.TransformPoint(c.center)));
    r.group = c.isTrigger ? kTriggerStatic : kStatic;
    r.version = t.Version();
    r.dirty = false;
    AddToWorld(r);
}

namespace {

// The inertia Bullet gives a compound (that of its bounding box), from the unpadded bounds.
btVector3 BoxInertia(const btCompoundShape& c, float mass) {
    btVector3 mn, mx;
    PartsBounds(c, mn, mx);
    btVector3 l = mx - mn;
    return btVector3(mass / 12.0f * (l.y() * l.y() + l.z() * l.z()),
                     mass / 12.0f * (l.x() * l.x() + l.z() * l.z()),
                     mass / 12.0f * (l.x() * l.x() + l.y() * l.y()));
}

// Bullet keeps "damping" as the share of speed lost per second; drag here is
// the usual per-step 1 / (1 + drag * dt).
float DampingFor(float drag, float dt) {
    if (drag <= 0) return 0;
    // Bullet multiplies speed by (1 - damping)^dt in a step, so the wanted factor is raised to the
    // number of steps in a second. Drag 1 at dt 0.02 gives 1 / 1.02 a step, about 0.37 after 50
    // steps, so damping is about 0.63.
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}
}  // namespace

// What a body's colliders come to together.
struct PhysicsWorld::BodyParts {
    std::unique_ptr<btCompoundShape> compound;
    bool allTriggers = false;             // no part pushes: the body only hears what enters it
    bool rolls = false;                   // some part is round
    float friction = 0, restitution = 0;  // the parts' mean
};

PhysicsWorld::BodyParts PhysicsWorld::BuildCompound(Record& r) {
    Transform& bt = r.body->transform();
    BodyParts out;
    out.compound = std::make_unique<btCompoundShape>(true, int(r.parts.size()));
    out.allTriggers = !r.parts.empty();
    r.childParts = false;
    for (size_t i = 0; i < r.parts.size(); ++i) {
        Collider& c = *r.parts[i];
        Vec3 scale = glm::abs(c.transform().lossyScale());
        if (c.shapeDirty_ || !c.shape_ || !SameScale(scale, c.shapeScale_)) {
            c.shape_ = c.BuildShape(scale, true);
            c.shapeScale_ = scale;
            c.shapeDirty_ = false;
        }
        out.compound->addChildShape(PartTransform(bt, c), c.shape_.get());
        if (&c.transform() != &bt) r.childParts = true;
        r.partVersions[i] = c.transform().Version();
        out.allTriggers = out.allTriggers && c.isTrigger;
        out.rolls = out.rolls || c.rolls();
        out.friction += c.friction;
        out.restitution += c.bounciness;
    }
    if (!r.parts.empty()) {
        out.friction /= float(r.parts.size());
        out.restitution /= float(r.parts.size());
    }
    return out;
}

namespace {
// The centre of mass: the middle of the solid parts, weighed by their size (a box whose
// collider sits above its origin would otherwise rock about its bottom face forever).
// The parts are moved so that it is the compound's origin.
Vec3 CentreOfMass(btCompoundShape& compound, const std::vector<Collider*>& parts, bool allTriggers) {
    btVector3 sum(0, 0, 0);
    btScalar weight = 0;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (parts[size_t(i)]->isTrigger && !allTriggers) continue;
        btVector3 mn, mx;
        PartBounds(compound, i, mn, mx);
        btVector3 e = (mx - mn).absolute();
        btScalar w = std::max(e.x() * e.y() * e.z(), btScalar(1e-9));
        sum += (mn + mx) * (0.5f * w);
        weight += w;
    }
    Vec3 com(0);
    if (weight > 0) com = Gl(sum / weight);
    if (!(glm::length(com) > 1e-6f)) return Vec3(0);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        btTransform ct = compound.getChildTransform(i);
        ct.setOrigin(ct.getOrigin() - Bt(com));
        compound.updateChildTransform(i, ct, false);
    }
    compound.recalculateLocalAabb();
    return com;
}
}  // namespace

void PhysicsWorld::ApplyBodySettings(Record& r, BodyParts& parts) {
    Rigidbody& rb = *r.body;
    bool kinematic = rb.isKinematic;
    if (r.kinematicInWorld && !kinematic) {
        // A body let go starts from rest, as it held no speed of its own.
        rb.velocity_ = Vec3(0);
        rb.angularVelocity_ = Vec3(0);
    }
    float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !r.parts.empty()) inertia = BoxInertia(*parts.compound, mass);
    if (!r.object) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, parts.compound.get(), inertia);
        r.object = std::make_unique<btRigidBody>(info);
    } else {
        r.rigid()->setCollisionShape(parts.compound.get());
        r.rigid()->setMassProps(mass, inertia);
    }
    r.compound = std::move(parts.compound);
    btRigidBody* b = r.rigid();
    b->setUserPointer(&r);
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                  btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (parts.allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->setCollisionFlags(flags);
    b->setFriction(parts.friction);
    // Round things roll with a little resistance, as real ones do. Without it a capsule
    // lying on a box spins itself up from the contact solver's error and rolls away.
    b->setRollingFriction(parts.rolls ? kRollingResistance : 0.0f);
    b->setRestitution(parts.restitution);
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
    Transform& bt = rb.transform();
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
    r.group = parts.allTriggers ? kTriggerBody : (kinematic ? kKinematic : kDynamic);
    r.version = bt.Version();
    r.stepPos = Gl(wt.getOrigin());
    r.stepRot = bt.rotation();
    r.stepValid = true;
}

void PhysicsWorld::RebuildBody(Record& r) {
    RemoveFromWorld(r);
    BodyParts parts = BuildCompound(r);
    r.com = CentreOfMass(*parts.compound, r.parts, parts.allTriggers);
    ApplyBodySettings(r, parts);
    r.dirty = false;
    if (!r.parts.empty()) AddToWorld(r);
}

// --- syncing ----------------------------------------------------------------

bool PhysicsWorld::FieldsChanged(const Record& r) const {
    // Exact comparison fits here: the applied values are plain copies, so a difference means a
    // write by code. A new setting read by RebuildBody needs its copy in the record and a test in
    // this list.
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

// Brings one record in line with its transform: a rebuild when it is dirty or rescaled, otherwise
// a move in place. Only a fixed step hands colliders from one body to another and works out
// kinematic speeds; queries pass false and a dt of 0.
void PhysicsWorld::SyncRecord(Record& r, bool fixedStep, float dt) {
    if (r.body && !r.dirty && FieldsChanged(r)) BodyChanged(r.body);
    if (r.dirty) {
        if (r.body)
            RebuildBody(r);
        else
            RebuildStatic(r);
        // A rebuild places the object fully, so most records are done. A kinematic body in a step
        // goes on to the speed at the end.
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
            // RemoveStatic has freed r, so nothing below may read it. c refers to the collider
            // itself and stays valid.
            AttachToBody(&c, records_[FindBodyFor(&c)->recordIndex_].get());
            return;
        }
        // Scale is built into the shape, so a new scale needs a new shape and moving the object is
        // not enough.
        if (!SameScale(glm::abs(t.lossyScale()), c.shapeScale_)) {
            RebuildStatic(r);
            return;
        }
        r.object->setWorldTransform(Bt(t.rotation(), t.TransformPoint(c.center)));
        if (r.inWorld) {
            // The world was told not to refresh all boxes at each step, so a moved object has to
            // ask for it. Refit reads the fresh box and therefore comes after.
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
        // A part on the body's own object shares its transform, so its moves are in `moved`
        // already.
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
                // The lists being walked have changed and the body is dirty, so the loop stops
                // here. The last pass in Sync rebuilds it.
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
            // Parts are kept relative to the centre of mass, so com comes off here as in
            // RebuildBody. com itself is not worked out again: the weight stays where the last
            // build put it.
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
        // A sleeping body that code lifts into the air would otherwise hang there.
        if (!r.kinematicInWorld) b->activate(true);
        world_->updateSingleAabb(b);
        Refit(r);
        r.version = v;
    }
    if (fixedStep && r.kinematicInWorld) {
        // A kinematic body pushes with the speed at which its transform moved.
        Quat q = t.rotation();
        // The centre of mass is followed, since that is Bullet's origin: an object that turns
        // about its own origin still carries an offset centre around.
        Vec3 p = t.position() + q * r.com;
        if (r.stepValid && dt > 0) {
            b->setLinearVelocity(Bt((p - r.stepPos) / dt));
            Quat dq = q * glm::inverse(r.stepRot);
            // q and -q are the same turn. With w made positive the angle is at most 180 degrees,
            // so a turn of 10 degrees is not read as 350 the other way.
            if (dq.w < 0) dq = -dq;
            // w is the cosine of half the angle, and the clamp keeps rounding from handing acos
            // 1.0000001. A turn of 0.02 rad in a step of 0.02 s gives 1 rad/s. A vector part near
            // zero has no direction to divide out, so such a turn counts as none.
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

// Takes one of three ways: nothing to do when no transform changed, a look at the moved records
// only for a query, or the whole list for a step or after a structural change.
void PhysicsWorld::Sync(bool fixedStep, float dt) {
    uint64_t stamp = TransformStamp();
    if (!fixedStep && !structureDirty_ && stamp == syncedStamp_) return;
    if (!fixedStep && !structureDirty_) {
        // Only what moved since the last sync: one look at each transform's version.
        for (size_t i = 0; i < records_.size(); ++i) {
            Record* r = records_[i].get();
            // A part on a child object can move while xf keeps its version, so bodies with such
            // parts are visited as well.
            if (r && (r->xf->Version() != r->version || r->childParts)) SyncRecord(*r, false, dt);
        }
        syncedStamp_ = TransformStamp();
        // A field written directly is noticed in SyncRecord through BodyChanged, which sets the
        // flag again; the full pass then follows.
        if (!structureDirty_) return;
    }
    // Read before it is cleared, because the loop below may set the flag again.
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
        // This pass gives fixedStep as false, so no collider changes hands in it and the list
        // cannot keep growing.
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
        // Stored after the write. Otherwise the next Sync would take the solver's move for one by
        // code, place the body again and wake it.
        r.version = t.Version();
        // The step's boxes were taken before the solver moved it: queries need where it is now.
        world_->updateSingleAabb(r.rigid());
        Refit(r);
        // Child objects were carried along by the body, so their versions are taken over too, or
        // they would seem to have moved on their own.
        for (size_t i = 0; i < r.parts.size(); ++i) r.partVersions[i] = r.parts[i]->transform().Version();
    };
    auto live = [](const std::unique_ptr<Record>& rp) {
        // Sleeping bodies have not moved, and kinematic ones follow their transform, so neither
        // kind is written back.
        return rp && rp->body && rp->inWorld && !rp->kinematicInWorld && rp->rigid()->isActive();
    };
    for (auto& rp : records_)
        if (live(rp)) place(*rp);
    // A body under another body (a ragdoll's limbs) is dragged along when its
    // parent is placed after it: place it again, parents settle first.
    for (int pass = 0; pass < 8; ++pass) {
        // Each pass settles at least one more level below the top. With shin, thigh and hip listed
        // in that order, the first pass puts the thigh right, the second the shin, and the third
        // finds nothing and ends the loop.
        bool again = false;
        for (auto& rp : records_)
            if (live(rp) && rp->transform().Version() != rp->version) {
                place(*rp);
                again = true;
            }
        if (!again) break;
    }
}

// --- the step -------------------------------------------------------------

void PhysicsWorld::AfterFixedStep(float dt) {
    if (dt <= 0) return;
    // The order matters. Sync first gives Bullet the poses set by game code and rebuilds dirty
    // bodies; forces and joints need those bodies; the poses go back to the transforms before
    // contacts are reported, so handlers see the scene after the step.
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
        // Cleared also for a kinematic body or one out of the world, so forces do not pile up and
        // act all at once later.
        rb.pendingForce_ = Vec3(0);
        rb.pendingTorque_ = Vec3(0);
    }
    SyncJoints();
    // With 0 substeps Bullet takes a single step of exactly dt, instead of cutting the time into
    // steps of its own and interpolating between them.
    world_->stepSimulation(dt, 0, dt);
    if (addedSinceOptimize_ >= 64) {
        // Many colliders came in (a scene loaded): rebuild the broadphase trees
        // whole, which keeps ray casts short (incremental inserts leave them lopsided).
        static_cast<btDbvtBroadphase*>(broadphase_.get())->optimize();
        addedSinceOptimize_ = 0;
    }
    WriteBack();
    // Covers the writes made by WriteBack, so the next query does not sync because of them. It is
    // taken before contacts are reported: what a handler moves still has to count.
    syncedStamp_ = TransformStamp();
    GatherContacts();
}

}  // namespace platform
