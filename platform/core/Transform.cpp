/*
 * Keeps each transform's local pose as the stored truth and derives world values from it through
 * the parent chain. Setters write the local pose and mark the whole subtree dirty; the world
 * matrix is rebuilt on the next read. World setters first convert into the parent's space, then go
 * through the local setters. SetParent also moves the subtree between scenes and refreshes its
 * active state. Euler angles are in degrees.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::Transform, "Transform")

namespace {
// Maps any angle into 0 up to but not including 360: -90 gives 270, and 359.99995 gives 0.
float Wrap360(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair under 360 come from rounding; read them as 0.
    if (360.0f - r < 1e-4f) r = 0;
    return r;
}
}  // namespace

Quat QuatFromEuler(const Vec3& e) {
    Quat qx = glm::angleAxis(glm::radians(e.x), Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(glm::radians(e.y), Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(glm::radians(e.z), Vec3(0, 0, 1));
    // Applied to a vector, this turns about z first, then x, then y. EulerFromQuat relies on the
    // same order.
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& qIn) {
    Quat q = glm::normalize(qIn);
    Vec3 f = q * Vec3(0, 0, 1);
    Vec3 r = q * Vec3(1, 0, 0);
    Vec3 u = q * Vec3(0, 1, 0);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: roll and yaw share an axis; put it all in yaw.
        z = 0;
        // Only the difference of yaw and roll survives here: pitch 90, yaw 30, roll 10 reads back
        // as 90, 20, 0.
        y = std::atan2(-r.z, r.x);
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    // No usable direction: return the identity rotation.
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // `up` is parallel to the view direction or zero, so the cross product vanishes. Another axis
    // stands in, chosen so that it is not nearly parallel to f as well.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0), f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Transform::Transform(const Transform& o)
    : Behaviour<Transform>(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_),
      localScale_(o.localScale_) {}

namespace {
uint64_t g_transformChanges = 0;
}  // namespace

uint64_t Transform::ChangeCount() { return g_transformChanges; }

// Recurses even into children that are already dirty, so every descendant's version rises on each
// change. The global counter grows by one per transform reached: moving a parent with two leaf
// children adds 3.
void Transform::MarkDirty() {
    ++g_transformChanges;
    worldDirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

uint64_t Transform::Version() const { return version_; }

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkDirty();
}

// Rebuilds ancestors first through the recursive call, so a clean matrix implies clean ancestors.
// The returned reference is to the cache, whose contents change when a later read rebuilds it.
const Mat4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }
// Multiplies rotations along the chain instead of decomposing the world matrix, which keeps scale
// out of the result.
Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}
// Multiplies component by component and ignores rotations between the levels.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1)) : p);
}
void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::forward() const { return glm::normalize(rotation() * Vec3(0, 0, 1)); }
Vec3 Transform::right() const { return glm::normalize(rotation() * Vec3(1, 0, 0)); }
Vec3 Transform::up() const { return glm::normalize(rotation() * Vec3(0, 1, 0)); }

// Multiplying on the right turns about the object's own axes.
void Transform::Rotate(const Vec3& e) { SetLocalRotation(localRotation_ * QuatFromEuler(e)); }
// The offset is in world axes, whatever the object's rotation.
void Transform::Translate(const Vec3& d) { SetPosition(position() + d); }
void Transform::LookAt(const Vec3& p, const Vec3& up) {
    Vec3 dir = p - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) > 1e-6f) SetRotation(LookRotation(dir, up));
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
// Directions are only rotated: unlike points, they ignore position and scale and keep their
// length.
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

Transform* Transform::Find(const std::string& path) const {
    SceneObject* o = FindChildPath(const_cast<Transform*>(this), path);
    return o ? &o->transform() : nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

size_t Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& v = parent_->children_;
        return size_t(std::find(v.begin(), v.end(), this) - v.begin());
    }
    // Roots are ordered in their scene's root list; without a scene the index is 0.
    Scene* s = gameObject().scene();
    if (!s) return 0;
    auto& v = s->roots_;
    return size_t(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    std::vector<Transform*>* v = parent_ ? &parent_->children_ : (gameObject().scene() ? &gameObject().scene()->roots_ : nullptr);
    if (!v) return;
    auto it = std::find(v->begin(), v->end(), this);
    if (it == v->end()) return;
    v->erase(it);
    // Clamped after the removal, so the index is the final position. In [A, B, C], moving A to 1
    // gives [B, A, C], and moving it to 5 puts it last.
    index = std::min(index, v->size());
    v->insert(v->begin() + long(index), this);
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    assert(!newParent || !newParent->IsChildOf(this));
    // IsChildOf counts the transform itself, so parenting to itself is refused too. This check
    // still holds where asserts are compiled out.
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    SceneObject& self = gameObject();
    // The world pose must be read before the links change, as it is computed through the old
    // parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();

    Scene* oldScene = self.scene();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else if (oldScene) {
        oldScene->RemoveRoot(this);
    }
    parent_ = newParent;
    // Detaching to no parent keeps the object in its current scene, where it becomes a root.
    Scene* newScene = newParent ? newParent->gameObject().scene() : oldScene;
    if (newParent) newParent->children_.push_back(this);
    if (newScene != oldScene && oldScene && newScene) {
        // The object (and its subtree) moves to the new parent's scene.
        std::vector<SceneObject*> subtree;
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            subtree.push_back(&t->gameObject());
            for (Transform* c : t->children_) stack.push_back(c);
        }
        // Hands over every object of the subtree, parents ahead of their children.
        for (SceneObject* o : subtree) newScene->Put(oldScene->Take(o));
    }
    if (!newParent && newScene) newScene->AddRoot(this);

    if (keepWorld) {
        if (parent_) {
            localPosition_ = Vec3(parent_->worldToLocalMatrix() * Vec4(wp, 1));
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            Vec3 ps = parent_->lossyScale();
            // Divides out the parent's scale: world scale 2 under a parent of 4 becomes 0.5. An
            // axis where the parent's scale is 0 takes the world value as it is.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed with or without keepWorld, since the fields above are written directly and a new
    // parent changes the world matrix. It comes before the active refresh so that engine callbacks
    // read the new pose.
    MarkDirty();
    bool parentActive = parent_ ? parent_->gameObject().activeInHierarchy() : true;
    self.RefreshActiveInHierarchy(parentActive);
}

}  // namespace platform
