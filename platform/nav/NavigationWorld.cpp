#include "platform/nav/NavigationWorld.h"
#include "platform/nav/NavMeshCache.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxAgents = 256;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
// How far off the mesh an end point may lie and still count as on it.
const float kEndExtents[3] = {1.0f, 2.0f, 1.0f};

float Dist2D(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p) Free(p);
    }
};

}  // namespace

void NavGeometry::Add(const std::vector<Vec3>& v, const std::vector<int>& t, bool canWalk) {
    int base = int(verts.size() / 3);
    for (const Vec3& p : v) verts.insert(verts.end(), {p.x, p.y, p.z});
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        tris.insert(tris.end(), {base + t[i], base + t[i + 1], base + t[i + 2]});
        walkable.push_back(canWalk ? 1 : 0);
    }
}

NavMeshBuild::~NavMeshBuild() {
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
}

std::unique_ptr<NavMeshBuild> BuildNavMesh(const NavGeometry& g, const NavBuildSettings& s) {
    auto out = std::make_unique<NavMeshBuild>();
    int nverts = int(g.verts.size() / 3);
    int ntris = int(g.tris.size() / 3);
    if (ntris == 0) {
        out->error = "no geometry is marked for navigation";
        return out;
    }
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(g.verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Walkable where the source allows it and the surface is flat enough, either
    // side up (authored meshes come in both windings).
    std::vector<unsigned char> areas(size_t(ntris), RC_NULL_AREA);
    float minUp = std::cos(s.agentMaxSlope / 180.0f * float(M_PI));
    for (int i = 0; i < ntris; ++i) {
        if (!g.walkable[size_t(i)]) continue;
        const float* a = &g.verts[size_t(g.tris[size_t(3 * i)]) * 3];
        const float* b = &g.verts[size_t(g.tris[size_t(3 * i + 1)]) * 3];
        const float* c = &g.verts[size_t(g.tris[size_t(3 * i + 2)]) * 3];
        Vec3 e0(b[0] - a[0], b[1] - a[1], b[2] - a[2]), e1(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
        Vec3 n = glm::cross(e0, e1);
        float len = glm::length(n);
        if (len > 0 && std::abs(n.y / len) >= minUp) areas[size_t(i)] = RC_WALKABLE_AREA;
    }

    Owned<rcHeightfield, rcFreeHeightField> hf{rcAllocHeightfield()};
    if (!hf.p ||
        !rcCreateHeightfield(&ctx, *hf.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out->error = "could not allocate the height field";
        return out;
    }
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *hf.p,
                              cfg.walkableClimb)) {
        out->error = "could not rasterize the triangles";
        return out;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p, *chf.p) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p) || !rcBuildDistanceField(&ctx, *chf.p) ||
        !rcBuildRegions(&ctx, *chf.p, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out->error = "could not build the walkable regions";
        return out;
    }
    Owned<rcContourSet, rcFreeContourSet> cset{rcAllocContourSet()};
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) {
        out->error = "could not build the contours";
        return out;
    }
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh{rcAllocPolyMesh()};
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) {
        out->error = "could not build the polygons";
        return out;
    }
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh{rcAllocPolyMeshDetail()};
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *dmesh.p)) {
        out->error = "could not build the detail mesh";
        return out;
    }
    if (pmesh.p->npolys == 0) {
        out->error = "nothing is walkable";
        return out;
    }
    if (pmesh.p->nverts >= 0xffff) {
        out->error = "the mesh has too many vertices";
        return out;
    }
    for (int i = 0; i < pmesh.p->npolys; ++i)
        pmesh.p->flags[i] = pmesh.p->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        out->error = "could not pack the mesh";
        return out;
    }
    out->mesh = dtAllocNavMesh();
    if (!out->mesh || dtStatusFailed(out->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        out->error = "could not start the mesh";
        return out;
    }
    out->query = dtAllocNavMeshQuery();
    if (!out->query || dtStatusFailed(out->query->init(out->mesh, 4096))) {
        out->error = "could not start the path queries";
        return out;
    }
    out->polygons = pmesh.p->npolys;
    return out;
}

// --- the module -------------------------------------------------------------

NavigationWorld::NavigationWorld(Engine& engine) : engine_(engine) {}

NavigationWorld::~NavigationWorld() {
    if (pending_.valid()) pending_.wait();
    for (NavMeshAgent* a : agents_) {
        a->world_ = nullptr;
        a->crowdIndex_ = -1;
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
    float top = std::max(hi.y, lo.y + m.minHeight);
    for (Vec3& v : verts) {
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
    Build(Gather(scene), background);
}

void NavigationWorld::Build(NavGeometry geometry, bool background) {
    if (pending_.valid()) pending_.wait();
    if (geometry.tris.empty()) {
        Install(nullptr);
        return;
    }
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

bool NavigationWorld::Ready() {
    if (pending_.valid()) Install(pending_.get());
    return build_ && build_->mesh;
}

bool NavigationWorld::HasMesh() {
    return Ready();
}

void NavigationWorld::Install(std::unique_ptr<NavMeshBuild> build) {
    for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
    for (NavMeshObstacle* o : obstacles_) o->crowdIndex_ = -1, o->appliedRadius_ = -1;
    if (crowd_) {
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
    if (!crowd_->init(kMaxAgents, 2.0f, build_->mesh)) {
        Log::Error("Navigation: the agents' crowd could not start");
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        return;
    }
    dtObstacleAvoidanceParams oa;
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
    lastPath_.found = FindPath(source, target, path);
    lastPath_.source = source;
    lastPath_.target = target;
    lastPath_.path = path;
    lastPath_.valid = true;
    return lastPath_.found;
}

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
    if (!Ready() || !(maxDistance > 0)) return false;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(p, ext, ref, onMesh)) return false;
    float d = glm::length(onMesh - p);
    if (d > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = d;
    hit.hit = true;
    return true;
}

// --- agents -------------------------------------------------------------------

void NavigationWorld::AddAgent(NavMeshAgent* a) {
    if (a->world_ == this) return;
    a->world_ = this;
    a->crowdIndex_ = -1;
    a->hasWritten_ = false;
    if (a->hasDestination_) a->destinationDirty_ = true;
    agents_.push_back(a);
}

void NavigationWorld::RemoveAgent(NavMeshAgent* a) {
    if (a->world_ != this) return;
    RemoveFromCrowd(*a);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
    a->world_ = nullptr;
    a->velocity_ = Vec3(0);
}

void NavigationWorld::RemoveFromCrowd(NavMeshAgent& a) {
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavigationWorld::ApplyParams(NavMeshAgent& a, bool approaching) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.01f);
    p.maxSpeed = a.isStopped ? 0.0f : std::max(a.speed, 0.0f);
    // On the last stretch (and once arrived) it looks at nobody, so others cannot
    // push it off its place or keep it from reaching it; they still go round it.
    bool social = a.avoidance && !approaching;
    p.collisionQueryRange = social ? p.radius * 12.0f : 0.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (social) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2.0f;
    p.queryFilterType = 0;
    p.userData = &a;
    if (a.crowdIndex_ >= 0)
        crowd_->updateAgentParameters(a.crowdIndex_, &p);
    else {
        float pos[3] = {a.meshPos_.x, a.meshPos_.y, a.meshPos_.z};
        a.crowdIndex_ = crowd_->addAgent(pos, &p);
    }
}

bool NavigationWorld::AddToCrowd(NavMeshAgent& a) {
    Vec3 pos = a.transform().position();
    float ext[3] = {std::max(a.radius * 2, 1.0f), a.height, std::max(a.radius * 2, 1.0f)};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(pos, ext, ref, onMesh)) {
        if (!a.warnedOffMesh_)
            Log::Warning("NavMeshAgent on '" + a.gameObject().Path() + "' is not on the navigation mesh");
        a.warnedOffMesh_ = true;
        return false;
    }
    a.meshPos_ = onMesh;
    ApplyParams(a, false);
    if (a.crowdIndex_ < 0) {
        Log::Error("Navigation: too many agents (" + std::to_string(kMaxAgents) + " at most)");
        return false;
    }
    a.warnedOffMesh_ = false;
    a.finalApproach_ = false;
    a.arrived_ = false;
    if (a.hasDestination_) a.destinationDirty_ = true;
    a.hasWritten_ = false;
    return true;
}

void NavigationWorld::PlaceOnMesh(NavMeshAgent& a, const Vec3& pos) {
    float ext[3] = {std::max(a.radius * 2, 1.0f), a.height, std::max(a.radius * 2, 1.0f)};
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(pos, ext, ref, onMesh)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    ag->corridor.reset(ref, p);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, p);
    ag->ncorners = 0;
    a.meshPos_ = onMesh;
}

void NavigationWorld::RequestTarget(NavMeshAgent& a) {
    a.destinationDirty_ = false;
    a.arrived_ = false;
    a.finalApproach_ = false;
    ApplyParams(a, false);
    unsigned int ref = 0;
    Vec3 onMesh;
    if (!NearestPoly(a.destination_, kEndExtents, ref, onMesh)) {
        a.pathStatus_ = NavMeshPathStatus::PathInvalid;
        crowd_->resetMoveTarget(a.crowdIndex_);
        return;
    }
    float p[3] = {onMesh.x, onMesh.y, onMesh.z};
    crowd_->requestMoveTarget(a.crowdIndex_, ref, p);
    a.pathStatus_ = NavMeshPathStatus::PathComplete;
}

void NavigationWorld::SyncIn(NavMeshAgent& a) {
    if (a.crowdIndex_ < 0 && !AddToCrowd(a)) return;
    Vec3 pos = a.transform().position();
    if (a.hasWritten_ && glm::length(pos - a.lastWritten_) > 1e-4f) {
        // Code put the character somewhere else (a spawn point): take it from there.
        PlaceOnMesh(a, pos);
        a.arrived_ = false;
        a.finalApproach_ = false;
        a.hasWritten_ = false;
        if (a.hasDestination_) a.destinationDirty_ = true;
    }
    if (a.destinationDirty_) RequestTarget(a);
    float maxSpeed = a.isStopped ? 0.0f : a.speed;
    if (crowd_->getAgent(a.crowdIndex_)->params.maxSpeed != maxSpeed)
        ApplyParams(a, a.finalApproach_ || a.arrived_);
}

bool NavigationWorld::OpenFloor(const dtCrowdAgent& ag, const Vec3& to) const {
    float end[3] = {to.x, to.y, to.z};
    float t = 0, normal[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    dtQueryFilter filter;
    if (dtStatusFailed(build_->query->raycast(ag.corridor.getFirstPoly(), ag.npos, end, &filter, &t, normal,
                                              visited, &nvisited, 16)))
        return false;
    return t >= 1.0f;
}

void NavigationWorld::SyncOut(NavMeshAgent& a, float dt) {
    if (a.crowdIndex_ < 0) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
    Transform& t = a.transform();
    Vec3 before = a.hasWritten_ ? a.lastWritten_ : t.position();
    Vec3 next;
    if (a.arrived_) {
        // Standing on its place: nothing moves it.
        float p[3] = {a.meshPos_.x, a.meshPos_.y, a.meshPos_.z};
        dtVcopy(ag->npos, p);
        dtVset(ag->vel, 0, 0, 0);
        a.velocity_ = Vec3(0);
        a.remaining_ = 0;
        if (!a.hasWritten_) {
            t.SetPosition(Vec3(a.destination_.x, a.meshPos_.y, a.destination_.z));
            a.lastWritten_ = t.position();
            a.hasWritten_ = true;
        }
        return;
    }
    Vec3 npos(ag->npos[0], ag->npos[1], ag->npos[2]);
    bool targetValid = a.hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial;
    Vec3 targetOnMesh(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]);
    if (ag->partial) a.pathStatus_ = NavMeshPathStatus::PathPartial;
    // Near the end (and with nothing but open floor in between) it walks the last
    // stretch straight: the crowd brakes ever more gently there, and others
    // standing about must not keep it from its place.
    float approach = std::max(1.0f, a.radius * 3.0f);
    if (!a.finalApproach_ && targetValid && Dist2D(npos, targetOnMesh) <= approach &&
        Dist2D(targetOnMesh, a.destination_) <= kEndExtents[0] && OpenFloor(*ag, targetOnMesh)) {
        a.finalApproach_ = true;
        crowd_->resetMoveTarget(a.crowdIndex_);
        ApplyParams(a, true);
    }
    if (a.finalApproach_) {
        Vec3 from = before;
        Vec3 to(a.destination_.x, from.y, a.destination_.z);
        float d = Dist2D(from, to);
        float step = std::max(a.speed, 0.1f) * dt;
        Vec3 flat = d <= step ? to : from + (to - from) * (step / d);
        float p[3] = {flat.x, flat.y, flat.z};
        // Keep the crowd's copy on the mesh (the destination itself may lie just off it).
        ag->corridor.movePosition(p, const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery()),
                                  crowd_->getFilter(0));
        dtVcopy(ag->npos, ag->corridor.getPos());
        dtVset(ag->vel, 0, 0, 0);
        a.meshPos_ = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        if (d <= step) {
            next = Vec3(a.destination_.x, a.meshPos_.y, a.destination_.z);
            a.arrived_ = true;
            a.finalApproach_ = false;
        } else {
            next = Vec3(flat.x, a.meshPos_.y, flat.z);
        }
    } else {
        next = npos;
        a.meshPos_ = npos;
    }
    t.SetPosition(next);
    Vec3 written = t.position();
    if (a.arrived_) {
        // Exactly on the destination's x and z, whatever the parent chain does to floats.
        if (written.x != a.destination_.x || written.z != a.destination_.z) {
            t.SetPosition(Vec3(a.destination_.x, next.y, a.destination_.z));
            written = t.position();
        }
    }
    a.lastWritten_ = written;
    a.hasWritten_ = true;
    a.velocity_ = dt > 0 ? (next - before) / dt : Vec3(0);
    if (a.arrived_) a.velocity_ = Vec3(0);
    a.remaining_ = a.arrived_ ? 0.0f : Dist2D(next, a.destination_);
    if (a.updateRotation) {
        Vec3 flatVel(a.velocity_.x, 0, a.velocity_.z);
        if (glm::length(flatVel) > 1e-3f) {
            Quat want = LookRotation(glm::normalize(flatVel));
            Quat have = t.rotation();
            float angle = glm::degrees(glm::angle(glm::inverse(have) * want));
            float maxTurn = a.angularSpeed * dt;
            t.SetRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(have, want, maxTurn / angle));
        }
    }
}

void NavigationWorld::AddObstacle(NavMeshObstacle* o) {
    if (o->world_ == this) return;
    o->world_ = this;
    o->crowdIndex_ = -1;
    o->appliedRadius_ = -1;
    obstacles_.push_back(o);
}

void NavigationWorld::RemoveObstacle(NavMeshObstacle* o) {
    if (o->world_ != this) return;
    if (crowd_ && o->crowdIndex_ >= 0) crowd_->removeAgent(o->crowdIndex_);
    o->crowdIndex_ = -1;
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), o), obstacles_.end());
    o->world_ = nullptr;
}

void NavigationWorld::PlaceObstacles() {
    for (NavMeshObstacle* o : obstacles_) {
        Vec3 at = o->worldCenter();
        float r = std::max(o->radius, 0.05f);
        float ext[3] = {std::max(r * 2, 1.0f), std::max(o->height, 0.1f), std::max(r * 2, 1.0f)};
        unsigned int ref = 0;
        Vec3 onMesh;
        // Off the walkable floor (on the road, in mid-air) it is in nobody's way.
        if (!NearestPoly(at, ext, ref, onMesh) || glm::length(Vec3(onMesh.x - at.x, 0, onMesh.z - at.z)) > r) {
            if (o->crowdIndex_ >= 0) crowd_->removeAgent(o->crowdIndex_);
            o->crowdIndex_ = -1;
            continue;
        }
        float p[3] = {onMesh.x, onMesh.y, onMesh.z};
        if (o->crowdIndex_ < 0 || o->appliedRadius_ != r) {
            // Still, heedless of the others, on no path: the others do all the going round.
            dtCrowdAgentParams params{};
            params.radius = r;
            params.height = std::max(o->height, 0.1f);
            params.maxAcceleration = 0.01f;
            params.maxSpeed = 0;
            params.collisionQueryRange = 0;
            params.pathOptimizationRange = 0;
            params.updateFlags = 0;
            params.separationWeight = 0;
            params.userData = nullptr;
            if (o->crowdIndex_ >= 0)
                crowd_->updateAgentParameters(o->crowdIndex_, &params);
            else
                o->crowdIndex_ = crowd_->addAgent(p, &params);
            o->appliedRadius_ = r;
            if (o->crowdIndex_ < 0) continue;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(o->crowdIndex_);
        ag->corridor.reset(ref, p);
        dtVcopy(ag->npos, p);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }
}

void NavigationWorld::UpdateAgents(float dt) {
    if (agents_.empty() || !Ready() || !crowd_) return;
    PlaceObstacles();
    for (size_t i = 0; i < agents_.size(); ++i) SyncIn(*agents_[i]);
    if (dt > 0) crowd_->update(dt, nullptr);
    for (size_t i = 0; i < agents_.size(); ++i) SyncOut(*agents_[i], dt);
}

void NavigationWorld::OnPreUpdate() {
    UpdateAgents(engine_.time().deltaTime);
}

}  // namespace platform
