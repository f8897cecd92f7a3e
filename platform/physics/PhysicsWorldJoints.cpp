// PhysicsWorld: the joints of ragdolls. A joint is made once both its bodies are in
// the world and taken out while either is away.

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorldInternal.h"

namespace platform {

using namespace physics;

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

}  // namespace platform
