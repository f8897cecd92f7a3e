#pragma once
// Seams between engine services that are built separately: the input layer asks
// physics about the world through these, without depending on the physics code.
// A module that provides one registers with Engine::AddModule; callers find it
// with Engine::FindModule<T>() and fall back to plain behaviour when it is absent.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"

namespace platform {

class SceneObject;
class Component;

struct Ray {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
};

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Component* collider = nullptr;  // the collider component hit
    SceneObject* object = nullptr;  // its object
};

constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycastLayer);

// Ray casts against the physics world.
class WorldQueries : public EngineModule {
public:
    virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) = 0;
    // Moves a standing capsule (feet at `feet`) by `delta`, sliding along walls and
    // floors; returns the new feet position.
    virtual glm::vec3 MoveCapsule(SceneObject& mover, const glm::vec3& feet, const glm::vec3& delta,
                                  float radius, float height) = 0;
};

}  // namespace platform
