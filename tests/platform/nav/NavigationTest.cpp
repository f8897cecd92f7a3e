/*
 * Builds small levels out of boxes, turns them into a navigation mesh and checks paths and walking
 * agents against the geometry. Boxes hang under one object that carries the NavigationStatic
 * marker, and that marker is what brings them into the mesh. A test puts its boxes down first,
 * then calls Build (or Rebuild later on), and after that asks NavMesh for paths or steps the
 * engine to let agents walk. The cache tests gather the geometry themselves and call
 * BuildNavMeshCached on folders inside the temporary directory. Lengths are in metres with y up,
 * and the floors' tops lie at y = 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "support/TempDir.h"

using namespace platform;

class NavigationTest : public ::testing::Test {
protected:
    // Has to come before the engine, which keeps its data in this folder, so that the folder is
    // removed last.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .dataDir = dir.str()}};
    SceneObject* level = nullptr;

    void SetUp() override {
        level = engine.CreateObject("Level");
        // The marker sits on the parent and counts for the boxes below it; with it switched off,
        // the same boxes give no mesh.
        level->AddComponent<NavigationStatic>();
    }
    // pos is the centre and size the full extent: a floor 1 m thick at y = -0.5 has its top at 0.
    SceneObject* Box(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject* o = engine.CreateObject(name, &level->transform());
        o->transform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    // A 20 x 20 m floor with a 6 m wall across the middle.
    void FloorWithWall() {
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        // Covers x from -3 to 3 and z from -0.2 to 0.2, which leaves 7 m of floor free beyond
        // either end.
        Box("Wall", {0, 1, 0}, {6, 2, 0.4f});
    }
    NavigationWorld& nav() { return *NavigationWorld::Current(); }
    NavMeshAgent* Agent(Vec3 at, float radius = 0.3f) {
        SceneObject* o = engine.CreateObject("Agent");
        o->transform().SetPosition(at);
        auto* a = o->AddComponent<NavMeshAgent>();
        a->radius = radius;
        // At 3 m/s an agent covers at most 0.06 m in one 0.02 s frame; the frame counts in the
        // tests leave ample time on that basis.
        a->speed = 3;
        return a;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(0.02f);
    }
};

TEST_F(NavigationTest, APathGoesAroundAnObstacleWithItsCornersInOrder) {
    FloorWithWall();
    nav().Build(engine.activeScene());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, kAllNavAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start, at least one turn, and end; two corners would be a straight line through the wall.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, 0, 0.05f);
    EXPECT_NEAR(path.corners.front().z, -4, 0.05f);
    EXPECT_NEAR(path.corners.back().x, 0, 0.05f);
    EXPECT_NEAR(path.corners.back().z, 4, 0.05f);
    // The turn points pass the end of the wall (3 m from the middle), kept clear of it.
    for (size_t i = 1; i + 1 < path.corners.size(); ++i) {
        // The first and last corners are skipped because they lie at x = 0. The 0.05 m beyond the
        // wall's end shows that the mesh stops short of the wall.
        EXPECT_GE(std::abs(path.corners[i].x), 3.05f) << i;
        EXPECT_NEAR(path.corners[i].y, 0, 0.1f);
    }
    // No leg crosses the wall.
    for (size_t i = 0; i + 1 < path.corners.size(); ++i) {
        Vec3 a = path.corners[i], b = path.corners[i + 1];
        // A leg can meet the wall's line, z = 0, just when its ends lie on different sides. Their
        // z then differ, so the division is sound: from z = -1 to 3, t is 1/4, and x at that point
        // must be past the wall's end.
        if ((a.z < 0) != (b.z < 0)) {
            float t = -a.z / (b.z - a.z);
            EXPECT_GE(std::abs(a.x + (b.x - a.x) * t), 3.0f);
        }
    }
}

TEST_F(NavigationTest, NoPathAcrossAGapAndNoneFromOffTheMesh) {
    Box("Near", {0, -0.5f, -5}, {10, 1, 8});  // z from -9 to -1
    Box("Far", {0, -0.5f, 5}, {10, 1, 8});    // z from 1 to 9
    nav().Build(engine.activeScene());
    NavMeshPath path;
    // Across the gap: only as far as the near edge, and said so.
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, kAllNavAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().z, -1.0f);
    // From a point far from any floor: nothing.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -50}, {0, 0, -5}, kAllNavAreas, path));
    // The path still held the partial result from above, so a failed query has to reset both
    // status and corners and not leave the old ones behind.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    // Same side: complete.
    EXPECT_TRUE(NavMesh::CalculatePath({-3, 0, -5}, {3, 0, -3}, kAllNavAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, NothingMarkedMeansNoMeshAndAClearAnswer) {
    // Has to happen before the build. The floor is still there, so the missing mesh comes from the
    // marker and not from a lack of geometry.
    level->GetComponent<NavigationStatic>()->SetEnabled(false);
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, kAllNavAreas, path));
    EXPECT_FALSE(NavMesh::HasMesh());
}

TEST_F(NavigationTest, AnAgentWalksAroundTheWallAndStandsExactlyOnItsDestination) {
    FloorWithWall();
    nav().Build(engine.activeScene(), true);  // in the background: the first update waits for it
    NavMeshAgent* a = Agent({0.5f, 0, -4});
    // Uneven numbers that are unlikely to match a mesh corner or a step's end, so the exact
    // comparison below holds if the agent is set on the destination itself, not just near it.
    const Vec3 dest(0.1234f, 0, 4.5678f);
    // Given before the first update, while the build may still be running, so the destination has
    // to be kept until there is a mesh to plan on.
    a->SetDestination(dest);
    bool crossedThroughWall = false;
    float topSpeed = 0;
    int frames = 0;
    // The way round is about 10.5 m, some 3.5 s or 175 frames at 3 m/s, so 1000 frames is a
    // generous limit.
    for (; frames < 1000 && !a->arrived(); ++frames) {
        engine.Step(0.02f);
        Vec3 p = a->transform().position();
        // The wall's own footprint, tested against the agent's centre.
        if (std::abs(p.z) < 0.2f && std::abs(p.x) < 3.0f) crossedThroughWall = true;
        topSpeed = std::max(topSpeed, glm::length(a->velocity()));
        // Repeating the same destination must not start the walk over, or the agent would be held
        // back each frame.
        a->SetDestination(dest);  // as game code does every frame
    }
    ASSERT_TRUE(a->arrived()) << "after " << frames << " frames";
    Vec3 p = a->transform().position();
    EXPECT_EQ(p.x, dest.x);
    EXPECT_EQ(p.z, dest.z);
    // Height comes from the mesh and is just close to the floor, unlike x and z, which are exact.
    EXPECT_NEAR(p.y, 0, 0.1f);
    EXPECT_FALSE(crossedThroughWall);
    EXPECT_NEAR(topSpeed, 3.0f, 0.3f);
    EXPECT_EQ(a->velocity(), Vec3(0));
    // It stays put.
    Run(50);
    EXPECT_EQ(a->transform().position().x, dest.x);
    EXPECT_EQ(a->transform().position().z, dest.z);
}

TEST_F(NavigationTest, AgentsPassEachOtherAndShareACrowdedPlace) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    // Two walk head-on past each other; a third goes to where the first ends up standing.
    NavMeshAgent* a = Agent({-5, 0, 0});
    NavMeshAgent* b = Agent({5, 0, 0});
    NavMeshAgent* c = Agent({0, 0, -6});
    a->SetDestination({5, 0, 0.01f});
    b->SetDestination({-5, 0, 0});
    // The same point as a's, so two agents have to end up in one place.
    c->SetDestination({5, 0, 0.01f});
    float closest = 100;
    for (int i = 0; i < 800; ++i) {
        engine.Step(0.02f);
        // Measured while both are walking; once one has arrived, the distance says nothing about
        // how they passed.
        if (!a->arrived() && !b->arrived())
            closest = std::min(closest, glm::length(a->transform().position() - b->transform().position()));
    }
    EXPECT_TRUE(a->arrived());
    EXPECT_TRUE(b->arrived());
    EXPECT_TRUE(c->arrived());
    // Two radii of 0.3 m touch at 0.6 m. The limit lets them brush past a little closer, but not
    // walk through each other, which would bring this near 0.
    EXPECT_GT(closest, 0.4f);  // they went round each other
    EXPECT_EQ(c->transform().position().x, 5.0f);
    // Agents give way while walking, yet one standing on the goal neither keeps the other off it
    // nor is pushed away: a and c both finish at z = 0.01.
    EXPECT_EQ(c->transform().position().z, 0.01f);
    EXPECT_EQ(a->transform().position().z, 0.01f);
}

TEST_F(NavigationTest, MovedByCodeItWalksOnFromThereAndDisabledItStops) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    NavMeshAgent* a = Agent({-5, 0, 0});
    a->SetDestination({5, 0, 0});
    Run(30);
    // A spawn point puts it elsewhere.
    a->transform().SetPosition({5, 0, -8});
    Run(1);
    // One frame moves it 0.06 m at most, so a jump back to its old line at z = 0 would show.
    EXPECT_NEAR(a->transform().position().z, -8, 0.2f);
    Run(300);
    // No new destination was given: the one set before the move still holds, now 8 m away.
    EXPECT_TRUE(a->arrived());
    EXPECT_EQ(a->transform().position().x, 5.0f);

    a->SetDestination({-5, 0, 0});
    Run(10);
    a->gameObject().SetActive(false);
    Vec3 where = a->transform().position();
    Run(10);
    EXPECT_EQ(a->transform().position(), where);
    // Switching the object off takes the agent out of the navigation world, not just out of the
    // update.
    EXPECT_EQ(nav().AgentCount(), 0u);
    a->gameObject().SetActive(true);
    // Switched on again without another SetDestination, it still knows where it was going.
    Run(400);
    EXPECT_TRUE(a->arrived());
    EXPECT_EQ(a->transform().position().x, -5.0f);
}

TEST_F(NavigationTest, AnAgentOffTheMeshIsLoggedOnceAndLeftAlone) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    // Starts after the build, so messages from building do not count towards the one warning.
    LogCapture log;
    NavMeshAgent* a = Agent({0, 0, 100});
    a->SetDestination({0, 0, 0});
    // The agent is off the mesh in all five frames, but the warning must come once and not once a
    // frame.
    Run(5);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // It is not pulled to the nearest floor, 90 m away.
    EXPECT_EQ(a->transform().position(), Vec3(0, 0, 100));
    EXPECT_FALSE(a->isOnNavMesh());
}

TEST_F(NavigationTest, ACloneOfAWalkingAgentWalksOnItsOwn) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    NavMeshAgent* a = Agent({-5, 0, 0});
    a->SetDestination({5, 0, 0});
    Run(20);
    // Cloned in mid-walk. The copy has to register as an agent of its own: sharing the original's
    // entry would leave the count at 1, or send a to b's goal.
    auto* b = engine.Instantiate(a->gameObject())->GetComponent<NavMeshAgent>();
    b->SetDestination({-5, 0, 6});
    Run(400);
    EXPECT_EQ(nav().AgentCount(), 2u);
    EXPECT_TRUE(a->arrived());
    EXPECT_TRUE(b->arrived());
    EXPECT_EQ(a->transform().position().x, 5.0f);
    EXPECT_EQ(b->transform().position().z, 6.0f);
}

TEST_F(NavigationTest, ARebuildTakesInObstaclesPutDownLaterAndAgentsWalkOn) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    NavMeshAgent* a = Agent({0, 0, -6});
    a->SetDestination({0, 0, 6});
    Run(10);
    // A shelf unit is set down across the way.
    NavMeshPath before, after;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 6}, kAllNavAreas, before));
    EXPECT_EQ(before.corners.size(), 2u);  // straight across
    // Lies across x from -4 to 4. After 10 frames the agent is still near z = -5.4, well short of
    // it, and its route leads straight through.
    Box("Shelf", {0, 1, 0}, {8, 2, 0.6f});
    NavMesh::Rebuild();
    // The same question asked again gets the new mesh's answer: around the shelf.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 6}, kAllNavAreas, after));
    // Two corners here would mean an answer remembered from the old mesh, since the end points are
    // the same.
    EXPECT_GT(after.corners.size(), 2u);
    bool throughShelf = false;
    // The agent gets no new destination after the rebuild, so it has to plan again by itself on
    // the new mesh.
    for (int i = 0; i < 600 && !a->arrived(); ++i) {
        engine.Step(0.02f);
        Vec3 p = a->transform().position();
        if (std::abs(p.z) < 0.3f && std::abs(p.x) < 4.0f) throughShelf = true;
    }
    EXPECT_TRUE(a->arrived());
    EXPECT_FALSE(throughShelf);
    EXPECT_EQ(a->transform().position().z, 6.0f);
}

// A mesh built once is kept in the cache folder and read back at the next build of the same
// geometry, with the same answers; a damaged copy is built again.
TEST_F(NavigationTest, ABuiltMeshIsKeptAndReadBackAndADamagedCopyIsBuiltAgain) {
    FloorWithWall();
    NavGeometry g = NavigationWorld::Gather(engine.activeScene());
    // Returns the polygons a path crosses, by Detour's own ids. Equal lists mean that the meshes
    // are laid out alike, which says more than two paths of the same shape.
    auto pathOn = [&](NavMeshBuild& b) {
        // Around the wall, through the mesh's own query.
        dtQueryFilter filter;
        // ext is half the size of the box searched round each point: 1 m sideways and 2 m up and
        // down.
        float ext[3] = {1, 2, 1}, a[3] = {0, 0, -3}, z[3] = {0, 0, 3}, pa[3], pz[3];
        dtPolyRef ra = 0, rz = 0, polys[256];
        int n = 0;
        b.query->findNearestPoly(a, ext, &filter, &ra, pa);
        b.query->findNearestPoly(z, ext, &filter, &rz, pz);
        b.query->findPath(ra, rz, pa, pz, &filter, polys, &n, 256);
        // Copies the n entries that were filled in; n starts at 0, so a query that finds nothing
        // gives an empty list.
        return std::vector<dtPolyRef>(polys, polys + n);
    };
    const std::string folder = dir.str() + "/navcache";
    auto built = BuildNavMeshCached(g, nav().settings, folder);
    ASSERT_TRUE(built->mesh);
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    // Same geometry, settings and folder as before, so this call finds the file the first one
    // left.
    auto read = BuildNavMeshCached(g, nav().settings, folder);
    ASSERT_TRUE(read->mesh);
    EXPECT_EQ(read->polygons, built->polygons);
    // Makes sure that there is a real path to compare; two empty lists would be equal as well.
    EXPECT_GT(pathOn(*built).size(), 1u);
    EXPECT_EQ(pathOn(*read), pathOn(*built));

    {
        // Opened for reading and writing, because writing alone would empty the file. The braces
        // close the stream, so the changed byte is written out before the next build reads it.
        std::fstream f(files[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        // Overwrites one byte and keeps the length, so the damage can be found from the contents
        // but not from the size.
        f.put('\x5a');
    }
    LogCapture log;
    auto again = BuildNavMeshCached(g, nav().settings, folder);
    ASSERT_TRUE(again->mesh);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged; building it again"));
    EXPECT_EQ(pathOn(*again), pathOn(*built));
}

// A mesh baked with the game is read before the cache folder and the cache is left
// alone; other geometry, or a damaged baked copy, builds and keeps its own as before.
TEST_F(NavigationTest, AMeshBakedWithTheGameIsReadFirstAndOnlyForItsOwnGeometry) {
    FloorWithWall();
    // Taken before the shelf is added below, so it goes on describing the old level for the last
    // build.
    const NavGeometry store = NavigationWorld::Gather(engine.activeScene());
    const std::string baked = dir.str() + "/baked", cache = dir.str() + "/cache-of-player";
    auto filesIn = [](const std::string& folder) {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // With an error code, a folder that does not exist gives an empty list instead of an
        // exception; the cache folder may not be there yet when it is first listed.
        for (auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path());
        return out;
    };
    // A baked folder has the same form as a cache folder, so building into it once is enough to
    // make one.
    auto reference = BuildNavMeshCached(store, nav().settings, baked);
    ASSERT_EQ(filesIn(baked).size(), 1u);

    auto read = BuildNavMeshCached(store, nav().settings, cache, baked);
    ASSERT_TRUE(read->mesh);
    EXPECT_EQ(read->polygons, reference->polygons);
    EXPECT_TRUE(filesIn(cache).empty());

    Box("Shelf", {0, 1, 5}, {8, 2, 0.6f});
    // The shelf changes the geometry, so the baked mesh must not be used for it. The new mesh goes
    // into the cache and the baked folder keeps its one file.
    auto moved = BuildNavMeshCached(NavigationWorld::Gather(engine.activeScene()), nav().settings, cache, baked);
    ASSERT_TRUE(moved->mesh);
    EXPECT_NE(moved->polygons, reference->polygons);
    EXPECT_EQ(filesIn(cache).size(), 1u);
    EXPECT_EQ(filesIn(baked).size(), 1u);

    {
        std::fstream f(filesIn(baked)[0], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(200);
        f.put('\x5a');
    }
    LogCapture log;
    auto again = BuildNavMeshCached(store, nav().settings, cache, baked);
    ASSERT_TRUE(again->mesh);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is damaged; building it again"));
    EXPECT_EQ(again->polygons, reference->polygons);
    // The shelf's mesh and now the store's. The store had no cached copy so far, because its mesh
    // was read from the baked folder.
    EXPECT_EQ(filesIn(cache).size(), 2u);
}

TEST_F(NavigationTest, AnObstacleCanKeepPathsFartherOffAndALowOneNeedNotBeSteppedOver) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // A 2 m wide block across the way from (0, -4) to (0, 4); its own marker, not the floor's.
    const struct {
        const char* what;
        float height, margin, minHeight;
        float turnAtLeast, turnAtMost;  // |x| of the widest turn point; 0, 0.5: straight over it
    } cases[] = {{"a low block is stepped over", 0.15f, 0, 0, 0, 0.5f},
                 {"unless it counts as tall", 0.15f, 0, 1.0f, 1.2f, 1.6f},
                 {"a tall block, passed at the agents' radius", 1.0f, 0, 0, 1.2f, 1.55f},
                 {"with a margin, that much farther", 1.0f, 0.4f, 0, 1.6f, 2.0f}};
    for (const auto& c : cases) {
        // Made at the top level and not under Level, so that its own marker applies and not the
        // floor's.
        SceneObject* block = engine.CreateObject("Block");
        block->transform().SetPosition({0, c.height / 2, 0});
        block->AddComponent<BoxCollider>()->size = {2, c.height, 0.8f};
        auto* marker = block->AddComponent<NavigationStatic>();
        // Even so, the first case expects a path straight across: a block low enough to step over
        // does not cut the floor, unless minHeight makes it count as taller.
        marker->walkable = false;
        marker->margin = c.margin;
        marker->minHeight = c.minHeight;
        nav().Build(engine.activeScene());
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, kAllNavAreas, path)) << c.what;
        EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << c.what;
        float widest = 0;
        // The path starts and ends at x = 0, so a larger value comes from a turn on the way.
        for (const Vec3& p : path.corners) widest = std::max(widest, std::abs(p.x));
        EXPECT_GE(widest, c.turnAtLeast) << c.what;
        EXPECT_LE(widest, c.turnAtMost) << c.what;
        Destroy(block);
        // Destroy takes effect at the end of a frame. Without this step the next case would be
        // built with the old block still in place.
        engine.Step(0.02f);
    }
}

TEST_F(NavigationTest, AgentsSteerRoundAnObstacleThatMovesByOtherMeans) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    nav().Build(engine.activeScene());
    // Someone standing on the agent's straight way, then stepping back into it as it passes.
    SceneObject* person = engine.CreateObject("Person");
    person->transform().SetPosition({0, 0, 0});
    // An obstacle is not part of the mesh: there is no collider and no rebuild here, and agents
    // steer round it while they walk.
    auto* body = person->AddComponent<NavMeshObstacle>();
    body->radius = 0.6f;
    NavMeshAgent* walker = Agent({0.05f, 0, -5});
    walker->speed = 1.5f;
    walker->SetDestination({0.05f, 0, 5});
    float closest = 1e9f;
    for (int i = 0; i < 1000 && !walker->arrived(); ++i) {
        // After 150 frames at 1.5 m/s the walker has come 4.5 m at most, to about z = -0.5, so the
        // person now stands some 1.5 m ahead of it.
        if (i == 150) person->transform().SetPosition({0.3f, 0, 1.0f});
        engine.Step(0.02f);
        // Measured over the ground, since the height of the obstacle's centre would make the two
        // seem farther apart.
        Vec3 d = walker->transform().position() - body->worldCenter();
        closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
    }
    EXPECT_TRUE(walker->arrived()) << "it still gets there; stands at " << walker->transform().position().x << ", " << walker->transform().position().z;
    EXPECT_TRUE(body->isOnNavMesh());
    // The two radii add up to 0.9 m; 0.15 m of that is allowed as overlap, so the limit is 0.75 m.
    EXPECT_GT(closest, 0.6f + 0.3f - 0.15f) << "went round, not through";
    // Put where nobody walks, it is in nobody's way.
    person->transform().SetPosition({0, 0, 40});
    // The obstacle finds out whether it is on the mesh during a frame, so the answer is read after
    // a step.
    engine.Step(0.02f);
    EXPECT_FALSE(body->isOnNavMesh());
}
