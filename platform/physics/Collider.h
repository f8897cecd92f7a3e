#pragma once
// Colliders: the shapes of the physics world. A collider under a Rigidbody (on
// its object or a child without a body of its own) moves with that body; any
// other collider is static and follows its transform when code moves it.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

class btCollisionShape;

namespace platform {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    // How far a body part's bounding box reaches past the part (metres).
    static constexpr float kPartPad = 0.02f;
    Collider();
    Collider(const Collider& o);
    ~Collider() override;

    // Authored.
    bool isTrigger = false;  // reports contacts but pushes nothing
    Vec3 center{0};          // in the object's local space
    float friction = 0.6f;
    float bounciness = 0.0f;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The body this collider moves with (nullptr for a static collider).
    Rigidbody* attachedRigidbody() const { return body_; }
    // World-space bounds of the shape.
    void WorldBounds(Vec3& min, Vec3& max) const;
    // The shape's surface in world space as triangles (for the navigation mesh).
    virtual void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const;

    // Builds the Bullet shape for the given world scale; `asBodyPart` asks for a
    // shape a moving body can carry (mesh colliders become convex hulls), whose
    // bounding box is padded by kPartPad (see Collider.cpp).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool asBodyPart) const = 0;
    // Bounds of the shape in the object's local space (center included), unscaled.
    virtual void LocalBounds(Vec3& min, Vec3& max) const = 0;
    // A round shape (sphere, capsule): its body rolls, with a little resistance.
    virtual bool rolls() const { return false; }

protected:
    void FieldsCommon(FieldVisitor& v);
    // Authored dimensions changed at run time: rebuild before the next step or query.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    int recordIndex_ = -1;  // static record in the world, or -1
    uint64_t syncedVersion_ = 0;
    Vec3 shapeScale_{0};
    bool shapeDirty_ = true;
    std::unique_ptr<btCollisionShape> shape_;
};

// Gives a collider class its registered name and clone.
template <class Derived>
class ColliderOf : public Collider {
public:
    const char* TypeName() const override { return ComponentTypeName<Derived>(); }
    uint8_t FrameSteps() const override { return detail::FrameStepsOf<Derived>(*this); }
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class BoxCollider final : public ColliderOf<BoxCollider> {
public:
    Vec3 size{1, 1, 1};
    void SetSize(const Vec3& s) {
        size = s;
        MarkShapeDirty();
    }
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool asBodyPart) const override;
    void LocalBounds(Vec3& min, Vec3& max) const override {
        min = center - size * 0.5f;
        max = center + size * 0.5f;
    }
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;
};

class SphereCollider final : public ColliderOf<SphereCollider> {
public:
    float radius = 0.5f;
    void SetRadius(float r) {
        radius = r;
        MarkShapeDirty();
    }
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool asBodyPart) const override;
    void LocalBounds(Vec3& min, Vec3& max) const override {
        min = center - Vec3(radius);
        max = center + Vec3(radius);
    }
    bool rolls() const override { return true; }
};

// Upright by default; direction 0, 1, 2 = along X, Y, Z. `height` is the full
// length including both caps.
class CapsuleCollider final : public ColliderOf<CapsuleCollider> {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool asBodyPart) const override;
    void LocalBounds(Vec3& min, Vec3& max) const override;
    bool rolls() const override { return true; }
};

// A collider made from a triangle mesh (vertices in the object's local space,
// three indices per triangle), authored as lists or named like a MeshRenderer's
// mesh (a shape or model file). Static mesh colliders keep every triangle; on a
// body the mesh is wrapped in its convex hull, which is what a moving body can carry.
class MeshCollider final : public ColliderOf<MeshCollider> {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    std::string mesh;  // used when no vertices are authored
    void SetMesh(std::vector<Vec3> verts, std::vector<int> tris);
    // Takes the triangles of a named mesh ("Box", "Cylinder", a model file).
    bool SetMesh(const std::string& meshName);
    void OnEnable() override;
    void Fields(FieldVisitor& v) override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool asBodyPart) const override;
    void LocalBounds(Vec3& min, Vec3& max) const override;
    void AppendTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

private:
    bool Valid() const;
};

}  // namespace platform
