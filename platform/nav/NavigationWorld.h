#pragma once
// The navigation of one engine (Recast builds the mesh, Detour finds paths and
// moves the agents). Created for every Engine by a module factory.

#include <future>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuild.h"

class dtCrowd;
struct dtCrowdAgent;

namespace platform {

class NavMeshAgent;
class NavMeshObstacle;

class NavigationWorld final : public EngineModule {
public:
    explicit NavigationWorld(Engine& engine);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;

    static NavigationWorld* Current();
    static NavigationWorld* Of(const Engine& engine);

    void OnSceneLoaded(Scene& scene) override;
    void OnPreUpdate() override;

    // The geometry marked with NavigationStatic in a scene.
    static NavGeometry Gather(Scene& scene);
    // Builds from the scene's marked geometry; in the background the first
    // query or agent update waits for it, so results never depend on timing.
    void Build(Scene& scene, bool background = false);
    void Build(NavGeometry geometry, bool background = false);
    NavBuildSettings settings;

    bool HasMesh();
    bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);
    bool SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance);
    // Moves every agent by dt seconds (the frame does this with the frame's time).
    void UpdateAgents(float dt);

    void AddAgent(NavMeshAgent* a);
    void RemoveAgent(NavMeshAgent* a);
    size_t AgentCount() const { return agents_.size(); }
    void AddObstacle(NavMeshObstacle* o);
    void RemoveObstacle(NavMeshObstacle* o);

private:
    bool Ready();
    void Install(std::unique_ptr<NavMeshBuild> build);
    bool FindPath(const Vec3& source, const Vec3& target, NavMeshPath& path);
    bool AddToCrowd(NavMeshAgent& a);
    void RemoveFromCrowd(NavMeshAgent& a);
    void ApplyParams(NavMeshAgent& a, bool approaching);
    void PlaceOnMesh(NavMeshAgent& a, const Vec3& pos);
    void RequestTarget(NavMeshAgent& a);
    void SyncIn(NavMeshAgent& a);
    void SyncOut(NavMeshAgent& a, float dt);
    bool OpenFloor(const ::dtCrowdAgent& ag, const Vec3& to) const;
    bool NearestPoly(const Vec3& p, const float* halfExtents, unsigned int& ref, Vec3& onMesh) const;
    // Puts each obstacle where its object is now, as a crowd member that never moves itself.
    void PlaceObstacles();

    Engine& engine_;
    std::unique_ptr<NavMeshBuild> build_;
    std::future<std::unique_ptr<NavMeshBuild>> pending_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    struct PathAnswer {
        bool valid = false;
        Vec3 source{0}, target{0};
        bool found = false;
        NavMeshPath path;
    } lastPath_;
};

}  // namespace platform
