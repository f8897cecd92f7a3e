#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/core/SaveData.h"
#include "game/interaction/InteractableObjects.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

using namespace platform;

// A grown save: the boxes it loads stand in the back room side by side, upright, and fall
// asleep, so a store full of boxes costs the physics nothing until one is touched.
TEST(LoadedBoxes, TwoHundredBoxesStandInTheBackRoomAndFallAsleep) {
    std::string content = MINIMART_CONTENT_DIR;
    if (!FileExists(content + "/templates/Box.json")) GTEST_SKIP() << "no store content in " << content;
    testsupport::TempDir data;
    BoxesDataList list;
    const char* products[] = {"Cereal", "Pasta", "Chips"};
    for (int i = 0; i < 200; ++i) {
        BoxData b;
        b.position = Vec3(float(i), 0, 0);  // not used: loaded boxes start at the delivery point
        b.productName = products[i % 3];
        b.productCount = 9;
        list.boxData.push_back(b);
    }
    ASSERT_TRUE(WriteFileAtomically(data.str() + "/boxdata.json", SaveJson::Write(SaveJson::ToJson(list))));
    Log::SetStderr(false);
    StandardEngine engine(EngineConfig{.seed = 3, .contentDir = content, .dataDir = data.str()});
    ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
    for (int i = 0; i < 400; ++i) engine.Step(0.02f);  // 8 s
    Log::SetStderr(true);

    GameManager* gm = GameManager::instance;
    ASSERT_TRUE(gm);
    std::vector<Rigidbody*> bodies;
    std::vector<Vec3> at;
    for (auto& ref : gm->Deliveredboxes) {
        ASSERT_TRUE(ref);
        Rigidbody* rb = ref->GetComponent<Rigidbody>();
        ASSERT_TRUE(rb);
        bodies.push_back(rb);
        at.push_back(ref->transform().position());
        EXPECT_GT(glm::dot(ref->transform().up(), Vec3(0, 1, 0)), 0.99f) << "box " << bodies.size() - 1;
    }
    ASSERT_EQ(bodies.size(), 200u);
    EXPECT_EQ(PhysicsWorld::Of(engine)->AwakeBodyCount(), 0u);
    for (size_t i = 0; i < at.size(); ++i) {
        // On the back room's floor (24 x 6 m about z = 19), not sunk into it.
        EXPECT_TRUE(std::abs(at[i].x) < 11.8f && at[i].z > 16.2f && at[i].z < 21.8f && at[i].y > -0.01f)
            << "box " << i << " at " << at[i].x << ", " << at[i].y << ", " << at[i].z;
        for (size_t j = i + 1; j < at.size(); ++j) {
            Vec3 d = glm::abs(at[i] - at[j]);
            EXPECT_TRUE(d.x >= 0.56f || d.z >= 0.4f || d.y >= 0.35f) << "boxes " << i << " and " << j << " overlap";
        }
    }
    // A throw wakes the box and what it touches, not the whole store's boxes.
    bodies[150]->AddForce({0, 3, 2}, ForceMode::VelocityChange);
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_FALSE(bodies[150]->IsSleeping());
    EXPECT_LE(PhysicsWorld::Of(engine)->AwakeBodyCount(), 12u);
}
