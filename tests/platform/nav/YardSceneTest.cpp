/*
 * Steps a whole scene at a fixed 0.02 s and judges it by counters, state names and final
 * positions. A long first phase samples the walkers' animators every frame; a shorter second phase
 * runs with the thrower stopped, so that the boxes can be checked at rest. The log capture opens
 * before the scene loads, so errors from loading and from both phases count.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/PatrolWalker.h"
#include "platform/physics/BoxThrower.h"
#include "platform/physics/Rigidbody.h"
#include "support/TempDir.h"

using namespace platform;

// The demo yard, headless: boxes are thrown and settle, characters walk round
// the racks to their points, stand exactly on them and play their gestures.
TEST(YardSceneTest, BoxesFlyAndSettleAndCharactersReachEveryPoint) {
    AnimationLibrary::Clear();
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 3, .dataDir = dir.str()}};
    LogCapture log;
    ASSERT_TRUE(engine.LoadScene("Yard"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    auto* thrower = engine.activeScene().FindComponent<BoxThrower>();
    ASSERT_TRUE(thrower);
    auto walkers = engine.activeScene().FindComponents<PatrolWalker>();
    ASSERT_EQ(walkers.size(), 3u);

    std::vector<std::string> statesSeen;
    // 3000 steps of 0.02 s make 60 s; at one throw every 4.4 s that is 13 full intervals, so the
    // bound of 12 leaves one spare.
    for (int frame = 0; frame < 60 * 50; ++frame) {
        engine.Step(0.02f);
        for (PatrolWalker* w : walkers) {
            const std::string& s = w->GetComponent<Animator>()->CurrentStateName();
            // Each name is kept once, so the final size counts distinct states across all walkers
            // together.
            if (std::find(statesSeen.begin(), statesSeen.end(), s) == statesSeen.end())
                statesSeen.push_back(s);
        }
    }
    EXPECT_GE(thrower->throws, 12);  // one every 4.4 s
    for (PatrolWalker* w : walkers) {
        EXPECT_GE(w->arrivals, 4) << w->gameObject().name;
        EXPECT_EQ(w->exactArrivals, w->arrivals) << w->gameObject().name;
    }
    EXPECT_GE(statesSeen.size(), 6u);

    // Let the last throw land: every box lies still on something, inside the walls.
    thrower->SetEnabled(false);
    thrower->StopAllCoroutines();
    for (int frame = 0; frame < 250; ++frame) engine.Step(0.02f);
    for (int i = 0; i < 4; ++i) {
        SceneObject* box =
            engine.activeScene().Find("Box" + std::to_string(i));  // thrown boxes leave their folder
        ASSERT_TRUE(box);
        Vec3 p = box->transform().position();
        // A body still held as kinematic could pass the speed check below without having settled.
        EXPECT_FALSE(box->GetComponent<Rigidbody>()->isKinematic);
        EXPECT_GT(p.y, -0.05f) << i;
        EXPECT_LT(p.y, 1.2f) << i;
        EXPECT_LT(std::abs(p.x), 15.0f) << i;
        EXPECT_LT(std::abs(p.z), 10.0f) << i;
        EXPECT_LT(glm::length(box->GetComponent<Rigidbody>()->velocity()), 0.1f) << i;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    AnimationLibrary::Clear();
}
