#pragma once
// The physics world of one engine (Bullet): bodies and colliders, the fixed
// step, contacts, ray casts and the capsule mover of the first-person controller.
// Created for every Engine by a module factory; game code reaches it through
// the static calls in Physics.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Services.h"
#include "platform/core/Transform.h"
#include "platform/physics/QueryTree.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace platform {

class CharacterJoint;
class Collider;
class Rigidbody;

class PhysicsWorld final : public WorldQueries {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;

    // The world of the current engine (nullptr when there is no engine).
    static PhysicsWorld* Current();
    static PhysicsWorld* Of(const Engine& engine);

    // EngineModule: the step runs after FixedUpdate, so forces added there count
    // in the same step, and contacts are heard right after it.
    void AfterFixedStep(float dt) override;

    // WorldQueries.
    bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) override;
    Vec3 MoveCapsule(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius,
                     float height) override;

    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask);
    // The colliders on the layers of layerMask that reach into a box (centre, half
    // extents, turn), each once; triggers only with queriesHitTriggers. Shapes merely
    // touching the box do not count.
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                                      uint32_t layerMask);
    // A tap that the UI did not take: casts the ray and calls OnTap on the
    // components of the object whose collider it hit. True when something was hit.
    bool SendTap(const Ray& ray, float maxDistance, uint32_t layerMask);

    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);
    bool queriesHitTriggers = true;

    // Brings the world up to date with transforms moved by code.
    void SyncTransforms();

    size_t ColliderCount() const { return colliderCount_; }
    size_t BodyCount() const { return bodyCount_; }
    // Dynamic bodies the solver still moves (not asleep): a settled scene has few.
    size_t AwakeBodyCount() const;

    // Used by the components.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    // Teardown: drops the body without looking at the (dying) hierarchy.
    void ForgetBody(Rigidbody* rb);
    void ColliderChanged(Collider* c);
    void BodyChanged(Rigidbody* rb);  // mass, kinematic flag, gravity
    // Applies fields written directly and rebuilds a changed body at once.
    void RefreshBody(Rigidbody* rb);
    // Live Bullet body of a Rigidbody (nullptr while it has no collider).
    btRigidBody* BulletBody(const Rigidbody* rb) const;
    // Joints are made (or remade) before each step once both their bodies are in the world.
    void AddJoint(CharacterJoint* j);
    void RemoveJoint(CharacterJoint* j);
    bool JointHolds(const CharacterJoint* j) const;

    struct Record;

private:
    struct JointRecord;
    void SyncJoints();
    // Whether a joint ties this body to another (a ragdoll's part).
    bool IsJointed(const Rigidbody& rb) const;
    static void SleepLikeALimb(btRigidBody& b);
    void DropJointsOf(const btRigidBody* b);
    Record* NewRecord();
    void FreeRecord(Record* r);
    Rigidbody* FindBodyFor(const Collider* c) const;
    void AttachToBody(Collider* c, Record* body);
    void DetachFromBody(Collider* c);
    void MakeStatic(Collider* c);
    void RemoveStatic(Collider* c);
    void RebuildBody(Record& r);
    // RebuildBody's steps: the parts' compound shape, then (after the centre of mass)
    // the Bullet body's mass, flags, materials and placement.
    struct BodyParts;
    BodyParts BuildCompound(Record& r);
    void ApplyBodySettings(Record& r, BodyParts& parts);
    void RebuildStatic(Record& r);
    void RemoveFromWorld(Record& r);
    void AddToWorld(Record& r);
    void SyncRecord(Record& r, bool fixedStep, float dt);
    bool FieldsChanged(const Record& r) const;
    void ApplyBodyState(Record& r);
    void CheckHierarchy();
    void Sync(bool fixedStep, float dt);
    void WriteBack();
    void GatherContacts();
    void PrepareQueries();
    void Refit(const Record& r);
    template <class Walker>
    void CastThrough(Walker& w);

    Engine& engine_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<Record>> records_;
    std::vector<int> freeRecords_;
    uint64_t nextSerial_ = 1;
    size_t colliderCount_ = 0, bodyCount_ = 0;
    bool structureDirty_ = true;
    int addedSinceOptimize_ = 0;
    // Ray casts walk a compact tree of every collider in the world.
    QueryTree queryTree_;
    bool queryTreeDirty_ = true;
    uint64_t syncedStamp_ = 0;
    // Record serial pairs in contact after the last step, sorted (and the list being made).
    std::vector<uint64_t> touching_, touchingNow_;
    // The capsule mover's last answer: a player standing still asks the same question every
    // frame, and the answer stands while nothing enters, leaves or moves near the capsule.
    struct CapsuleAnswer {
        bool valid = false;
        uint64_t mover = 0;  // its instance id
        Vec3 feet{0}, delta{0}, result{0};
        float radius = 0, height = 0;
        uint64_t epoch = 0;
        size_t movedMark = 0;
        Aabb region{};
    } lastCapsule_;
    uint64_t worldEpoch_ = 0;  // bumped when a collider enters or leaves the world
    std::vector<Aabb> moved_;  // from where to where things moved since the log was last emptied
    void NoteMoved(const Record& r);
    Vec3 MoveCapsuleNow(SceneObject& mover, const Vec3& feet, const Vec3& delta, float radius, float height);
    std::vector<std::unique_ptr<JointRecord>> joints_;
};

}  // namespace platform
