/*
 * Builds the walkable mesh from the scene's marked colliders, answers path and nearest point
 * queries on it, and owns the crowd the agents walk in. A scene load gathers the triangles at once
 * and leaves the building to a background task. The first call to Ready collects that task's
 * result, waiting if it must, and Install then replaces the old mesh and crowd together. The
 * public queries go through Ready first, while NearestPoly and FindPath rely on that having been
 * done. The last path answer is kept in lastPath_ until another question is asked or Install
 * clears it.
 */
#include "platform/nav/NavigationWorld.h"
#include "platform/nav/NavMeshCache.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/nav/NavigationWorldInternal.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

using namespace nav;

namespace {

// These size the arrays on FindPath's stack. A route over more than 512 polygons is cut short and
// so comes back as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

}  // namespace

// --- the module -------------------------------------------------------------

NavigationWorld::NavigationWorld(Engine& engine) : engine_(engine) {}

NavigationWorld::~NavigationWorld() {
    if (pending_.valid()) pending_.wait();
    // An agent may outlive the world; with its pointer cleared, its later OnDisable or ResetPath
    // leaves the world alone.
    for (NavMeshAgent* a : agents_) {
        a->steering_.world = nullptr;
        a->steering_.crowdIndex = -1;
    }
    if (crowd_) dtFreeCrowd(crowd_);
}

NavigationWorld* NavigationWorld::Of(const Engine& engine) {
    return engine.FindModule<NavigationWorld>();
}

NavigationWorld* NavigationWorld::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

namespace {
// Grows an obstacle's triangles outward from the middle of their bounds: sideways by the
// margin, upward to the least height. Exact for boxes along the world axes, a fair cover
// for turned ones.
void Pad(std::vector<Vec3>& verts, const NavigationStatic& m) {
    if (verts.empty()) return;
    Vec3 lo = verts[0], hi = verts[0];
    for (const Vec3& v : verts) lo = glm::min(lo, v), hi = glm::max(hi, v);
    Vec3 mid = (lo + hi) * 0.5f;
    // A pallet from y 0 to 0.15 with minHeight 1 gets a top of 1, and its upper vertices are
    // raised to that; a taller thing keeps its height.
    float top = std::max(hi.y, lo.y + m.minHeight);
    for (Vec3& v : verts) {
        // With a margin of 0.5, a box from x 1 to 3 has its middle at 2 and becomes 0.5 to 3.5.
        v.x += v.x > mid.x ? m.margin : v.x < mid.x ? -m.margin : 0.0f;
        v.z += v.z > mid.z ? m.margin : v.z < mid.z ? -m.margin : 0.0f;
        if (v.y > mid.y) v.y = std::max(v.y, top);
    }
}
}  // namespace

NavGeometry NavigationWorld::Gather(Scene& scene) {
    NavGeometry g;
    std::vector<Vec3> verts;
    std::vector<int> tris;
    for (NavigationStatic* marker : scene.FindComponents<NavigationStatic>()) {
        if (!marker->enabled()) continue;
        std::vector<Collider*> colliders;
        if (marker->includeChildren)
            marker->gameObject().GetComponentsInChildren<Collider>(colliders);
        else
            colliders = marker->gameObject().GetComponents<Collider>();
        for (Collider* c : colliders) {
            if (!c->enabled() || c->isTrigger) continue;
            // Things that fall and roll are no part of the floor plan.
            if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic) continue;
            // The buffers are reused and must be emptied for each collider: Pad takes its middle
            // from all of verts, and leftovers would also be added to g again.
            verts.clear();
            tris.clear();
            c->AppendTriangles(verts, tris);
            if (!marker->walkable && (marker->margin > 0 || marker->minHeight > 0)) Pad(verts, *marker);
            g.Add(verts, tris, marker->walkable);
        }
    }
    return g;
}

void NavigationWorld::OnSceneLoaded(Scene& scene) {
    Build(scene, true);
}

void NavigationWorld::Build(Scene& scene, bool background) {
    // Gathering reads live scene objects, so it is done before any task starts; the task gets
    // plain triangles.
    Build(Gather(scene), background);
}

void NavigationWorld::Build(NavGeometry geometry, bool background) {
    if (pending_.valid()) pending_.wait();
    if (geometry.tris.empty()) {
        Install(nullptr);
        return;
    }
    // Copied, so the task reads nothing of this object while the game goes on.
    NavBuildSettings s = settings;
    std::string folder = engine_.cacheDir(), baked = engine_.bakedCacheDir();
    if (background) {
        // The task owns the store's triangles (megabytes) and lets them go as soon as the
        // mesh is built, not when the answer is first asked for.
        pending_ = std::async(std::launch::async, [g = std::move(geometry), s, folder, baked]() mutable {
            std::unique_ptr<NavMeshBuild> built = BuildNavMeshCached(g, s, folder, baked);
            g = NavGeometry{};
            return built;
        });
    } else {
        Install(BuildNavMeshCached(geometry, s, folder, baked));
    }
}

// get() waits for an unfinished build and leaves pending_ invalid, so a result is installed once,
// on the thread that asks. Later calls only test build_.
bool NavigationWorld::Ready() {
    if (pending_.valid()) Install(pending_.get());
    return build_ && build_->mesh;
}

bool NavigationWorld::HasMesh() {
    return Ready();
}

void NavigationWorld::Install(std::unique_ptr<NavMeshBuild> build) {
    // These indices belong to the old crowd; -1 marks the agents and obstacles as having no place
    // in the new one.
    for (NavMeshAgent* a : agents_) a->steering_.crowdIndex = -1;
    for (NavMeshObstacle* o : obstacles_) o->crowdIndex_ = -1, o->appliedRadius_ = -1;
    if (crowd_) {
        // The crowd holds a pointer to the mesh, so it is freed before build_.
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
    }
    build_.reset();
    lastPath_.valid = false;
    if (!build) return;
    if (!build->mesh) {
        Log::Error("Navigation: the walkable mesh was not built: " + build->error);
        return;
    }
    build_ = std::move(build);
    crowd_ = dtAllocCrowd();
    // If this fails, build_ stays, so path queries still work without a crowd.
    if (!crowd_->init(kMaxAgents, 2.0f, build_->mesh)) {
        Log::Error("Navigation: the agents' crowd could not start");
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    dtObstacleAvoidanceParams oa;
    // The getter gives read-only parameters, so a copy is changed and set back; fields not named
    // here keep the crowd's defaults.
    std::memcpy(&oa, crowd_->getObstacleAvoidanceParams(0), sizeof(oa));
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &oa);
    crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);
}

bool NavigationWorld::NearestPoly(const Vec3& p, const float* halfExtents, unsigned int& ref,
                                  Vec3& onMesh) const {
    if (!build_ || !build_->query) return false;
    dtQueryFilter filter;
    float pt[3] = {p.x, p.y, p.z};
    float nearest[3];
    dtPolyRef r = 0;
    // Detour reports success with a zero reference when no polygon lies in the box, so both are
    // tested. The outputs are written only when a polygon was found.
    if (dtStatusFailed(build_->query->findNearestPoly(pt, halfExtents, &filter, &r, nearest)) || !r)
        return false;
    ref = r;
    onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

bool NavigationWorld::CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path) {
    (void)areaMask;  // one area: walkable
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    if (!Ready()) return false;
    // The guide path asks the same question every frame while nobody moves: the last
    // answer stands until an end point or the mesh changes.
    if (lastPath_.valid && lastPath_.source == source && lastPath_.target == target) {
        path = lastPath_.path;
        return lastPath_.found;
    }
    // A failed search is remembered as well, so a target off the mesh is not searched for again
    // while the question stays the same.
    lastPath_.found = FindPath(source, target, path);
    lastPath_.source = source;
    lastPath_.target = target;
    lastPath_.path = path;
    lastPath_.valid = true;
    return lastPath_.found;
}

// Expects path to arrive emptied and set to PathInvalid, as CalculatePath leaves it, because a
// return of false does not reset it.
bool NavigationWorld::FindPath(const Vec3& source, const Vec3& target, NavMeshPath& path) {
    unsigned int startRef = 0, endRef = 0;
    Vec3 start, end;
    if (!NearestPoly(source, kEndExtents, startRef, start) || !NearestPoly(target, kEndExtents, endRef, end))
        return false;
    dtQueryFilter filter;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    float sp[3] = {start.x, start.y, start.z}, ep[3] = {end.x, end.y, end.z};
    dtStatus st = build_->query->findPath(startRef, endRef, sp, ep, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // Detour can succeed with a path that ends short of the target. Either the status bit or a
    // last polygon other than the target's shows it.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    if (partial) {
        // Lead as near the target as the last reachable polygon allows.
        float closest[3];
        if (dtStatusSucceed(build_->query->closestPointOnPoly(polys[npolys - 1], ep, closest, nullptr)))
            dtVcopy(ep, closest);
    }
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    int ncorners = 0;
    // Pulls the chain of polygons tight into a line that bends only at corners, with both ends
    // included.
    if (dtStatusFailed(build_->query->findStraightPath(sp, ep, polys, npolys, corners, flags, refs, &ncorners,
                                                       kMaxCorners)))
        return false;
    for (int i = 0; i < ncorners; ++i)
        path.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavigationWorld::SamplePosition(const Vec3& p, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    // Written this way round, the test also refuses NaN.
    if (!Ready() || !(maxDistance > 0)) return false;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(p, ext, ref, onMesh)) return false;
    float d = glm::length(onMesh - p);
    // The search box reaches farther than maxDistance at its corners: with 2, a point 1.9 off in
    // both x and z is about 2.69 away and is refused.
    if (d > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = d;
    hit.hit = true;
    return true;
}

void NavigationWorld::OnPreUpdate() {
    UpdateAgents(engine_.time().deltaTime);
}

}  // namespace platform
