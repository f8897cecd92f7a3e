#pragma once
// A body moved by the physics world: mass, gravity, kinematic flag, forces.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class btRigidBody;
class btCompoundShape;

namespace platform {

class PhysicsWorld;
class Collider;

enum class ForceMode {
    Force,           // newtons, acting for one physics step (depends on mass)
    Acceleration,    // m/s², acting for one step whatever the mass
    Impulse,         // N·s at once (depends on mass)
    VelocityChange,  // m/s at once whatever the mass
};

class Rigidbody final : public Behaviour<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    // Authored.
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    // Sweeps fast movement so small thrown things do not pass through walls.
    bool continuous = true;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // A kinematic body follows its transform (also as the child of something moving)
    // and pushes dynamic bodies; a dynamic one is moved by the world.
    void SetKinematic(bool on);
    void SetUseGravity(bool on);
    void SetMass(float m);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(const Vec3& w);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Force along the body's own axes.
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // Moves the body to a place (teleport for a dynamic body, a swept move for a kinematic one).
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    int recordIndex_ = -1;
    // Forces gathered since the last step (applied at the step, then cleared).
    Vec3 pendingForce_{0};
    Vec3 pendingTorque_{0};
    // Velocity kept while the Bullet body is rebuilt or absent.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
};

}  // namespace platform
