#include <gtest/gtest.h>

#include "game/core/Collectable.h"
#include "game/core/CollectableSpawner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/render/LineRenderer.h"
#include "support/TempDir.h"

using namespace platform;

// A 20 x 20 m floor with a 6 m wall across the middle, the drawer with its line, and
// the player's point on one side of the wall.
class GuidePathTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 5, .dataDir = dir.str()}};
    SceneObject* player = nullptr;
    SceneObject* drawerObj = nullptr;
    CollectableSpawner* drawer = nullptr;
    LineRenderer* line = nullptr;

    void SetUp() override {
        SceneObject* level = engine.CreateObject("Level");
        level->AddComponent<NavigationStatic>();
        Box(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        Box(*level, "Wall", {0, 1, 0}, {6, 2, 0.4f});
        NavigationWorld::Current()->Build(engine.activeScene());
        player = engine.CreateObject("Player");
        player->transform().SetPosition({0, 0, -4});
    }
    void Box(SceneObject& parent, const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject* o = engine.CreateObject(name, &parent.transform());
        o->transform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->size = size;
    }
    void MakeDrawer() {
        drawerObj = engine.CreateObject("Guide");
        SceneObject* lineObj = engine.CreateObject("Line", &drawerObj->transform());
        line = lineObj->AddComponent<LineRenderer>();
        drawer = drawerObj->AddComponent<CollectableSpawner>();
        drawer->player = &player->transform();
        drawer->Path = line;
    }
    // A target at `at`, inactive until the test activates it.
    Collectable* Target(const std::string& name, Vec3 at) {
        SceneObject* o = engine.CreateObject(name);
        o->transform().SetPosition(at);
        o->SetActive(false);
        return o->AddComponent<Collectable>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02f);
    }
    std::vector<Vec3> Points() const { return line->positions; }
};

TEST_F(GuidePathTest, TheLineRunsThroughThePathCornersAboveTheFloorAndFollowsThePlayer) {
    MakeDrawer();
    Frames(1);
    Collectable* target = Target("Target", {0, 0, 4});
    target->gameObject().SetActive(true);
    EXPECT_EQ(drawer->activeInstance.Get(), target);
    EXPECT_EQ(target->spawner.Get(), drawer);
    EXPECT_TRUE(bool(drawer->DrawPathCoroutine));
    Frames(1);

    for (Vec3 from : {Vec3(0, 0, -4), Vec3(-2, 0, -3)}) {
        player->transform().SetPosition(from);
        Frames(1);
        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(from, {0, 0, 4}, kAllNavAreas, path));
        // Around the wall: at least one turn between the ends.
        ASSERT_GE(path.corners.size(), 3u);
        ASSERT_EQ(Points().size(), path.corners.size());
        for (size_t i = 0; i < path.corners.size(); ++i) {
            EXPECT_NEAR(Points()[i].x, path.corners[i].x, 1e-4f) << i;
            EXPECT_NEAR(Points()[i].y, path.corners[i].y + 1.25f, 1e-4f) << i;
            EXPECT_NEAR(Points()[i].z, path.corners[i].z, 1e-4f) << i;
        }
        EXPECT_NEAR(Points().front().x, from.x, 0.05f);
        EXPECT_NEAR(Points().back().z, 4, 0.05f);
    }
}

TEST_F(GuidePathTest, WhereNoPathIsFoundTheLineKeepsItsLastShape) {
    MakeDrawer();
    Frames(1);
    Collectable* target = Target("Target", {0, 0, 4});
    target->gameObject().SetActive(true);
    Frames(2);
    std::vector<Vec3> before = Points();
    ASSERT_GE(before.size(), 2u);
    // The player off the mesh, then the target off it.
    player->transform().SetPosition({40, 0, 40});
    Frames(3);
    EXPECT_EQ(Points(), before);
    player->transform().SetPosition({0, 0, -4});
    target->transform().SetPosition({0, 0, 40});
    Frames(3);
    EXPECT_EQ(Points(), before);
    EXPECT_TRUE(bool(drawer->DrawPathCoroutine));  // still drawing: it leads on once a path is found
}

TEST_F(GuidePathTest, TheLastTargetActivatedLeadsUntilAnotherIsAndAGoneTargetEndsTheDrawing) {
    MakeDrawer();
    Frames(1);
    Collectable* a = Target("A", {0, 0, 4});
    Collectable* b = Target("B", {5, 0, -5});
    a->gameObject().SetActive(true);
    b->gameObject().SetActive(true);  // the same frame
    Frames(1);
    EXPECT_EQ(drawer->activeInstance.Get(), b);
    EXPECT_NEAR(Points().back().x, 5, 0.05f);
    // Hiding a target does not clear it: the line still leads there.
    b->gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(drawer->activeInstance.Get(), b);
    EXPECT_NEAR(Points().back().x, 5, 0.05f);
    std::vector<Vec3> before = Points();
    Destroy(&b->gameObject());
    Frames(2);
    EXPECT_EQ(drawer->activeInstance.Get(), nullptr);
    EXPECT_FALSE(bool(drawer->DrawPathCoroutine));
    EXPECT_EQ(Points(), before);
}

TEST_F(GuidePathTest, WithoutADrawerOrWithItHiddenATargetIsOnlyRecorded) {
    LogCapture log;
    // No drawer yet: recorded, and the drawer that wakes later leads to it.
    Collectable* early = Target("Early", {0, 0, 4});
    early->gameObject().SetActive(true);
    EXPECT_EQ(early->spawner.Get(), nullptr);
    MakeDrawer();
    Frames(2);
    EXPECT_EQ(drawer->activeInstance.Get(), early);
    EXPECT_GE(Points().size(), 3u);

    // Hidden drawer (the tutorial is over): the new target is recorded, nothing is drawn.
    drawerObj->SetActive(false);
    std::vector<Vec3> before = Points();
    Collectable* late = Target("Late", {5, 0, -5});
    late->gameObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(drawer->activeInstance.Get(), late);
    EXPECT_FALSE(bool(drawer->DrawPathCoroutine));
    EXPECT_EQ(Points(), before);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "routine not started"));
}
