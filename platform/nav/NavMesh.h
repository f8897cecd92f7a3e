#pragma once
// Navigation: the walkable mesh of the scene and path queries on it.

#include <vector>

#include "platform/core/Transform.h"

namespace platform {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

constexpr int kAllNavAreas = -1;

class NavMeshPath {
public:
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() { corners.clear(); }
};

struct NavMeshHit {
    Vec3 position{0};
    float distance = 0;
    bool hit = false;
};

// Static calls on the navigation of the current engine.
class NavMesh {
public:
    // A path from source to target over the given areas. True when a path was
    // found, complete or partial (the corners lead as near as the mesh allows);
    // false, with an invalid status and no corners, when either end is off the mesh.
    static bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);
    // The nearest point of the mesh within maxDistance.
    static bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance,
                               int areaMask = kAllNavAreas);
    static bool HasMesh();
    // Builds the mesh again from the active scene's marked colliders (after a
    // shelf unit is set down somewhere new). Agents keep walking on the new mesh.
    static void Rebuild();
};

}  // namespace platform
