// The street of the real store: the people on the far pavement stroll, and customers
// coming from there cross the road on the zebra.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/ZebraCrossing.h"
#include "game/scenario/ScenarioDump.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// Loads the store scene from the content directory into a fresh engine for each test and watches
// who moves where on its street. SetUp writes the save files before the engine is built over that
// directory, then loads the scene and takes one frame. One test samples the strollers once a
// second, the other sends customers in one at a time and checks their place after every frame.
// Time moves on only through Step, 0.02 s a call.
class StreetInStore : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it and outlives whatever still uses the
    // directory.
    testsupport::TempDir dir;
    std::unique_ptr<Engine> engine;
    void SetUp() override {
        // One empty unit, so customers come in, and no tutorial in the way.
        WriteFileAtomically(dir.file("shelvesData.json"),
                            R"({"shelfData":[{"position":{"x":-6,"y":0,"z":15.6},"rotation":{"x":0,"y":180,"z":0},)"
                            R"("shelfId":0,"interactableObjects":[{"productName":"","productCount":0},)"
                            R"({"productName":"","productCount":0},{"productName":"","productCount":0}]}]})");
        WriteFileAtomically(dir.file("gamedata.json"), R"({"shopLevel":1,"currentShopPoints":0,"tutorialtasknumber":99})");
        engine = std::make_unique<StandardEngine>(
            EngineConfig{.seed = 4, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir.str()});
        ASSERT_TRUE(engine->LoadScene("NewGamePlay"));
        engine->Step(0.02f);
    }
    void Run(float seconds) {
        // The count is cut down, not rounded: Run(1) takes 50 steps, while 0.05 s would take only
        // 2.
        for (int i = 0; i < int(seconds / 0.02f); ++i) engine->Step(0.02f);
    }
};
}  // namespace

TEST_F(StreetInStore, ThePeopleOnTheFarPavementStrollAlongIt) {
    std::vector<SceneObject*> people;
    for (Transform* t : scenario::FindObject(*engine, "Street")->transform().children())
        if (t->gameObject().name == "Pedestrian") people.push_back(&t->gameObject());
    // Must stop the test here: with nobody in the list the loops below check nothing, and the
    // start values of lowest and highest would pass both bounds.
    ASSERT_EQ(people.size(), 3u);
    std::vector<Vec3> from;
    for (SceneObject* p : people) from.push_back(p->transform().position());
    // Both start on the wrong side of the pavement's band, so a first sample of z -15 replaces
    // both.
    float lowest = 0, highest = -100;
    for (int i = 0; i < 20; ++i) {
        Run(1);
        for (SceneObject* p : people) {
            lowest = std::min(lowest, p->transform().position().z);
            highest = std::max(highest, p->transform().position().z);
        }
    }
    for (size_t i = 0; i < people.size(); ++i)
        EXPECT_GT(glm::length(people[i]->transform().position() - from[i]), 8.0f) << i;
    // Along the far pavement (z -17 .. -13.4), never onto the road.
    EXPECT_GT(lowest, -17.0f);
    EXPECT_LT(highest, -13.4f);
}

TEST_F(StreetInStore, CustomersFromTheFarPavementCrossTheRoadOnTheZebra) {
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    auto* zebra = engine->activeScene().FindComponent<ZebraCrossing>();
    ASSERT_NE(zebra, nullptr);
    ASSERT_FALSE(gm->shelfes.empty());
    gm->storeState = enums::StoreState::open;
    gm->delayTimeToGenerateCustomer = 1e9f;  // sent in by the test, from the far pavement only
    SceneObject* far = scenario::FindObject(*engine, "Street/SpawnPoint[2]");
    ASSERT_NE(far, nullptr);
    // The one entry replaces the whole list, which leaves no other spawn point to choose.
    gm->customerSpawnPose = {&far->transform()};
    Vec3 c = zebra->transform().position();
    int crossed = 0;
    for (int k = 0; k < 3; ++k) {
        gm->CustomersPull();
        Ref<SceneObject> who = gm->customers.back();
        bool onRoad = false, reachedNearSide = false;
        // At most 1500 steps, 30 s, for each customer; the loop ends sooner once it is across or
        // gone.
        for (int i = 0; i < 1500 && who && !reachedNearSide; ++i) {
            engine->Step(0.02f);
            // The step just taken may have removed the customer, so this comes before its
            // transform is read.
            if (!who) break;
            Vec3 p = who->transform().position();
            // On the road (z -13.4 .. -5.4): only on the zebra.
            if (p.z > -13.4f && p.z < -5.4f) {
                onRoad = true;
                EXPECT_LE(std::abs(p.x - c.x), zebra->size.x / 2) << "customer " << k << " at " << p.x << ", " << p.z;
            }
            reachedNearSide = p.z > -4.0f;
        }
        // Without this, a customer never seen between the kerbs would pass the zebra check
        // unchecked.
        EXPECT_TRUE(onRoad) << k;
        crossed += reachedNearSide;
    }
    EXPECT_EQ(crossed, 3) << "the cars gave way; nobody was taken";
}
