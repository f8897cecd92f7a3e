/*
 * Turns calls on a component into changes on its Bullet body, which is looked up through the
 * physics world. Settings are plain fields; the setters, velocity accessors and force calls have
 * the world apply them before going on. While there is no Bullet body, velocities are kept in the
 * component instead. Lasting forces and torques gather in pending sums, while impulses and
 * velocity changes act at once. Enabling joins the world; disabling and destroying leave it.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

MINIMART_COMPONENT_NAMED(platform::Rigidbody, "Rigidbody")

namespace platform {

namespace {
btVector3 Bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 Gl(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

// Prefers the world of the engine that runs the owner's scene and falls back to the current
// engine's, which may be null.
PhysicsWorld* WorldOf(const Component& c) {
    SceneObject* o = c.Owner();
    if (o && o->scene() && o->scene()->engine())
        if (PhysicsWorld* w = PhysicsWorld::Of(*o->scene()->engine())) return w;
    return PhysicsWorld::Current();
}

// Gives 0.02 s when no engine is current or its step is not positive.
float FixedDt() {
    Engine* e = Engine::CurrentOrNull();
    return e && e->time().fixedDeltaTime > 0 ? e->time().fixedDeltaTime : 0.02f;
}
}  // namespace

// Copies the settings only; the world link, velocities and pending forces are not taken from the
// source.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour<Rigidbody>(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      freezeRotation(o.freezeRotation),
      continuous(o.continuous) {}

// Uses ForgetBody rather than RemoveBody because the object hierarchy may already be coming down
// here.
Rigidbody::~Rigidbody() {
    if (world_) world_->ForgetBody(this);
}

void Rigidbody::Fields(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
    v("freezeRotation", freezeRotation);
    v("continuous", continuous);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = WorldOf(*this)) w->AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
    if (world_) world_->RefreshBody(this);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    if (world_) world_->RefreshBody(this);
}

void Rigidbody::SetMass(float m) {
    mass = m;
    if (world_) world_->RefreshBody(this);
}

// Every accessor first applies fields written directly (isKinematic = true, ...).
#define MINIMART_LIVE_BODY()               \
    if (world_) world_->RefreshBody(this); \
    btRigidBody* b = world_ ? world_->BulletBody(this) : nullptr

// Even a read first applies changed fields, and RefreshBody takes a mutable body, hence the
// const_cast. A kinematic body reports zero.
Vec3 Rigidbody::velocity() const {
    auto* self = const_cast<Rigidbody*>(this);
    if (self->world_) self->world_->RefreshBody(self);
    btRigidBody* b = world_ ? world_->BulletBody(this) : nullptr;
    if (isKinematic) return Vec3(0);
    return b ? Gl(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    MINIMART_LIVE_BODY();
    if (isKinematic) return;
    velocity_ = v;
    if (b) {
        b->setLinearVelocity(Bt(v));
        // Bullet does not integrate a sleeping body, so the new velocity would move nothing
        // without this.
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    auto* self = const_cast<Rigidbody*>(this);
    if (self->world_) self->world_->RefreshBody(self);
    btRigidBody* b = world_ ? world_->BulletBody(this) : nullptr;
    if (isKinematic) return Vec3(0);
    return b ? Gl(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    MINIMART_LIVE_BODY();
    if (isKinematic) return;
    angularVelocity_ = w;
    if (b) {
        b->setAngularVelocity(Bt(w));
        b->activate(true);
    }
}

// Force and Acceleration add to pendingForce_; Impulse and VelocityChange alter the velocity now.
// With mass 2, an Acceleration of 3 queues a force of 6, and an Impulse of 6 adds 3 to the
// velocity.
void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
    MINIMART_LIVE_BODY();
    // A kinematic body is moved by its transform only.
    if (isKinematic) return;
    // Keeps the division below finite when the mass is zero or negative.
    float m = std::max(mass, 1e-4f);
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += f;
            return;
        case ForceMode::Acceleration:
            pendingForce_ += f * m;
            return;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
            if (b) {
                b->setLinearVelocity(b->getLinearVelocity() + Bt(dv));
                b->activate(true);
            } else {
                velocity_ += dv;
            }
            return;
        }
    }
}

void Rigidbody::AddRelativeForce(const Vec3& f, ForceMode mode) {
    AddForce(transform().rotation() * f, mode);
}

// Unlike in AddForce, Acceleration takes effect at once, as one fixed step's worth: 10 at a step
// of 0.02 s adds 0.2 to the angular velocity.
void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
    MINIMART_LIVE_BODY();
    if (isKinematic || freezeRotation) return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += t;
            return;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            Vec3 dw = mode == ForceMode::Acceleration ? t * FixedDt() : t;
            if (b) {
                b->setAngularVelocity(b->getAngularVelocity() + Bt(dw));
                b->activate(true);
            } else {
                angularVelocity_ += dw;
            }
            return;
        }
        case ForceMode::Impulse:
            if (b) {
                // Bullet scales this by the body's inverse inertia; without a body there is no
                // inertia to use, so the mass takes its place below.
                b->applyTorqueImpulse(Bt(t));
                b->activate(true);
            } else {
                angularVelocity_ += t / std::max(mass, 1e-4f);
            }
            return;
    }
}

void Rigidbody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
    AddTorque(transform().rotation() * t, mode);
}

void Rigidbody::MovePosition(const Vec3& p) {
    transform().SetPosition(p);
}
void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

// Reads the state as it stands, without applying changed fields first. A kinematic body, or one
// with no Bullet body, counts as awake.
bool Rigidbody::IsSleeping() const {
    btRigidBody* b = world_ ? world_->BulletBody(this) : nullptr;
    if (!b || isKinematic) return false;
    return !b->isActive();
}

void Rigidbody::Sleep() {
    MINIMART_LIVE_BODY();
    if (!b || isKinematic) return;
    // Clearing both velocities keeps the body from resuming its old motion when it is woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    MINIMART_LIVE_BODY();
    if (b) b->activate(true);
}

}  // namespace platform
