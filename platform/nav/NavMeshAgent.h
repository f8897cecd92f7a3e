#pragma once
// A character that walks the navigation mesh to a destination, around
// obstacles and other agents. On arrival it stands exactly on the destination's
// x and z (game code compares them exactly).

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/nav/AgentSteering.h"
#include "platform/nav/NavMesh.h"

namespace platform {

class NavMeshAgent final : public Behaviour<NavMeshAgent> {
public:
    // Authored.
    float speed = 3.5f;           // m/s
    float acceleration = 8.0f;    // m/s²
    float angularSpeed = 120.0f;  // degrees per second, when it turns the character
    float radius = 0.5f;
    float height = 2.0f;
    bool updateRotation = true;  // face the way it walks
    bool avoidance = true;       // steer around other agents

    NavMeshAgent() = default;
    // A copy (a cloned character) takes the settings, not the walk in progress.
    NavMeshAgent(const NavMeshAgent& o);

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Same destination again changes nothing, so it may be set every frame.
    bool SetDestination(const Vec3& target);
    Vec3 destination() const { return steering_.destination; }
    void ResetPath();
    // Puts the agent at a place on the mesh at once.
    bool Warp(const Vec3& position);

    Vec3 velocity() const { return steering_.velocity; }
    bool hasPath() const { return steering_.hasDestination && !steering_.arrived; }
    bool pathPending() const { return steering_.destinationDirty; }
    NavMeshPathStatus pathStatus() const { return steering_.pathStatus; }
    // It stands on the destination (exactly on its x and z).
    bool arrived() const { return steering_.arrived; }
    float remainingDistance() const;
    bool isOnNavMesh() const { return steering_.crowdIndex >= 0; }
    bool isStopped = false;

private:
    friend class NavigationWorld;
    AgentSteering steering_;
};

}  // namespace platform
