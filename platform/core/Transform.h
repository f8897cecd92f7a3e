#pragma once
// Placement of a scene object: local position, rotation and scale, and the
// world placement through the parent chain.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are degrees applied Z, then X,
// then Y (q = qY * qX * qZ) and read back in [0, 360).

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);  // each angle in [0, 360)
// Rotation that turns +Z to `forward` with +Y as close to `up` as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

class Transform final : public Behaviour<Transform> {
public:
    Transform() = default;
    Transform(const Transform& o);

    // Local placement (relative to the parent).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(QuatFromEuler(e)); }

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    // Turns about the object's own axes (degrees).
    void Rotate(const Vec3& eulerDegrees);
    void Translate(const Vec3& delta);  // in world space
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    Vec3 InverseTransformDirection(const Vec3& d) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // keepWorld: the object stays where it is in the world (the default);
    // otherwise its local placement is kept under the new parent.
    void SetParent(Transform* newParent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return children_.at(i); }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(const std::string& path) const;  // "A/B", relative to this
    Transform* root();
    bool IsChildOf(const Transform* other) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    // Incremented whenever this transform or a parent moves; renderers and
    // physics use it to see what changed.
    uint64_t Version() const;
    // Grows whenever any transform anywhere moves: a cheap "did anything move"
    // test for physics queries.
    static uint64_t ChangeCount();

private:
    friend class SceneObject;
    friend class Scene;
    friend class Engine;
    void MarkDirty();
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    uint64_t version_ = 1;
};

}  // namespace platform
