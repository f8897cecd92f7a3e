// The walkable mesh built from triangles with Recast and packed for Detour. Pure:
// it touches nothing but its arguments, so a scene load runs it in the background.

#include "platform/nav/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>

namespace platform {

namespace {

// Detour's default query filter passes a polygon only if it has some flag set, so walkable ones
// need a nonzero value.
constexpr unsigned short kWalkFlag = 1;

// Frees a Recast object at the end of its scope, so the early returns in BuildNavMesh release the
// stages built so far. A failed allocation leaves p null and is not passed to Free.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p) Free(p);
    }
};

}  // namespace

void NavGeometry::Add(const std::vector<Vec3>& v, const std::vector<int>& t, bool canWalk) {
    // The indices in t count from the start of v, so they are shifted by the vertices already
    // stored: with 8 in verts, index 2 becomes 10.
    int base = int(verts.size() / 3);
    for (const Vec3& p : v) verts.insert(verts.end(), {p.x, p.y, p.z});
    // An incomplete triangle at the end of t is dropped, which keeps walkable at one entry per
    // triangle.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        tris.insert(tris.end(), {base + t[i], base + t[i + 1], base + t[i + 2]});
        walkable.push_back(canWalk ? 1 : 0);
    }
}

NavMeshBuild::~NavMeshBuild() {
    // The query points into the mesh, so it goes first.
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
}

// Runs Recast's stages in order, each using what earlier ones made, then packs the result for
// Detour. A failure still returns an object, with the reason in error.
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
    // Recast wants whole voxels. Height and radius round up so the clearance is not less than the
    // agent needs, and climb rounds down so no higher step is allowed: the defaults give 36, 6 and
    // 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Counted in cells: at the default 0.1 m, 64 cells are 0.64 m² and 400 are 4 m².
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
    // The y of a unit normal is the cosine of the slope. At 45 degrees the limit is about 0.707,
    // so a 30 degree ramp (0.866) passes and a wall (0) does not.
    float minUp = std::cos(s.agentMaxSlope / 180.0f * float(M_PI));
    for (int i = 0; i < ntris; ++i) {
        // A blocking triangle keeps RC_NULL_AREA but is still rasterized below, so it takes up
        // space without being ground.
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
    // This filter can make spans walkable again when they lie a climbable step above the ground,
    // so it runs before the two that take walkability away.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf.p);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    // Erosion comes before the regions, so they are cut from ground already pulled back by the
    // agent's radius. The agent's centre can then follow the mesh's edge while its body clears the
    // wall.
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
    // Detour's vertex indices are 16 bits wide, and 0xffff itself is reserved.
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
    // With DT_TILE_FREE_DATA the mesh takes over data once init succeeds, and releases it when the
    // mesh is freed.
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

}  // namespace platform
