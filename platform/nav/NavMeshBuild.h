#pragma once
// The walkable mesh as built from triangles (Recast) and queried (Detour): the
// settings, the geometry it is built from, and the built mesh with its queries.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Transform.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace platform {

struct NavBuildSettings {
    float cellSize = 0.1f;     // metres per voxel across
    float cellHeight = 0.05f;  // metres per voxel up
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;  // walls and obstacles keep this far from the walkable area
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45.0f;  // degrees
};

// Triangles in world space; one flag per triangle: walkable or blocking only.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z
    std::vector<int> tris;
    std::vector<unsigned char> walkable;
    void Add(const std::vector<Vec3>& v, const std::vector<int>& t, bool canWalk);
};

// A built mesh with its query object.
struct NavMeshBuild {
    NavMeshBuild() = default;
    ~NavMeshBuild();
    NavMeshBuild(const NavMeshBuild&) = delete;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    int polygons = 0;
    std::string error;
};

// Builds the mesh (thread-safe: touches nothing but its arguments).
std::unique_ptr<NavMeshBuild> BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings);

}  // namespace platform
