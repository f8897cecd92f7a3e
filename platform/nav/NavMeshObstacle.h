#pragma once
// Something that moves by other means than the navigation (the player walking, what he
// carries) and that the agents steer round instead of walking through: a round body of
// `radius` at `center` (in the object's own axes, flat on the floor), which the crowd
// sees where the object is each frame. It cuts nothing out of the walkable mesh.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

class NavigationWorld;

class NavMeshObstacle final : public Behaviour<NavMeshObstacle> {
public:
    float radius = 0.4f;
    float height = 1.8f;
    Vec3 center{0};

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Where the crowd sees it now (world space, on the floor under its centre).
    Vec3 worldCenter() const;
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

private:
    friend class NavigationWorld;
    NavigationWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    float appliedRadius_ = -1;
};

}  // namespace platform
