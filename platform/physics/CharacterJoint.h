#pragma once
// Ties the body on this object to the nearest body among its ancestors with a
// ball joint whose swing and twist are limited (a ragdoll's neck, shoulders,
// hips and knees). The joint's rest pose is the pose the two bodies are in when
// the joint is first made; the limb is taken to run along the object's -y.

#include "platform/core/Component.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;

class CharacterJoint final : public Behaviour<CharacterJoint> {
public:
    // Degrees either way from the rest pose: swing about the object's x (bending
    // forward and back), about its z (sideways), and twist about the limb.
    float swingLimitX = 45;
    float swingLimitZ = 45;
    float twistLimit = 20;

    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint& o);
    ~CharacterJoint() override;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The joint holds in the physics world (both bodies are there).
    bool connected() const;
    // The body it is tied to, or nullptr while it finds none.
    Rigidbody* connectedBody() const;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace platform
