/*
 * Enters the joint into a physics world when enabled and takes it out when disabled or destroyed.
 * The code here only reads world_; while it is null there is nothing to remove and the joint
 * counts as not connected.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

MINIMART_COMPONENT_NAMED(platform::CharacterJoint, "CharacterJoint")

namespace platform {

// Copies the limits only. world_ stays null, so destroying a copy never removes the original's
// joint.
CharacterJoint::CharacterJoint(const CharacterJoint& o)
    : Behaviour<CharacterJoint>(o), swingLimitX(o.swingLimitX), swingLimitZ(o.swingLimitZ), twistLimit(o.twistLimit) {}

CharacterJoint::~CharacterJoint() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::Fields(FieldVisitor& v) {
    v("swingLimitX", swingLimitX);
    v("swingLimitZ", swingLimitZ);
    v("twistLimit", twistLimit);
}

void CharacterJoint::OnEnable() {
    SceneObject* o = Owner();
    PhysicsWorld* w = nullptr;
    if (o && o->scene() && o->scene()->engine()) w = PhysicsWorld::Of(*o->scene()->engine());
    // Without an engine reachable through the scene, the current world is used.
    if (!w) w = PhysicsWorld::Current();
    if (w) w->AddJoint(this);
}

void CharacterJoint::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

bool CharacterJoint::connected() const {
    return world_ && world_->JointHolds(this);
}

Rigidbody* CharacterJoint::connectedBody() const {
    // Starts at the parent, so the object's own body is never returned; ancestors without a body
    // are stepped over.
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
    return nullptr;
}

}  // namespace platform
