#pragma once
// What a component hears when its body starts touching another one.

#include <vector>

#include <glm/glm.hpp>

namespace platform {

class SceneObject;
class Transform;
class Collider;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0};
    glm::vec3 normal{0};  // from the other body towards this one
    float separation = 0;
};

class Collision {
public:
    SceneObject* gameObject = nullptr;  // the object of the other collider
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other body, when it has one
    Transform* transform = nullptr;     // the other body's transform, or its collider's
    glm::vec3 relativeVelocity{0};
    bool isTrigger = false;  // one of the two colliders is a trigger (no push between them)
    std::vector<ContactPoint> contacts;
};

}  // namespace platform
