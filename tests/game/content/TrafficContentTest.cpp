// The street's traffic as the store loads it: cars that drive the road and take
// customers, and the ragdoll body they leave.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/customers/HumanRagdollSwitch.h"
#include "game/customers/KillNPC.h"
#include "game/customers/RagdollDeath.h"
#include "game/customers/TrafficVehicle.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/TempDir.h"

using namespace platform;

TEST(TrafficContent, CarsDriveTheRoadAndCarryKillNPCAfterTheirDriver) {
    testsupport::TempDir dir;
    Engine engine(EngineConfig{true, 1, "", dir.str(), ""});
    Log::SetStderr(false);
    ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
    Log::SetStderr(true);
    std::vector<TrafficVehicle*> cars = engine.activeScene().FindComponents<TrafficVehicle>();
    ASSERT_GE(cars.size(), 2u);
    for (TrafficVehicle* car : cars) {
        SceneObject& o = car->gameObject();
        SCOPED_TRACE(o.Path());
        // The driver hears a contact before KillNPC takes the customer away.
        const auto& comps = o.components();
        auto index = [&](auto pred) { return std::find_if(comps.begin(), comps.end(), pred) - comps.begin(); };
        auto driver = index([](auto& c) { return dynamic_cast<TrafficVehicle*>(c.get()) != nullptr; });
        auto killer = index([](auto& c) { return dynamic_cast<KillNPC*>(c.get()) != nullptr; });
        EXPECT_LT(driver, killer);
        EXPECT_LT(killer, long(comps.size()));
        // A kinematic body whose only collider is a trigger: it hears the customers' static colliders.
        ASSERT_NE(o.GetComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(o.GetComponent<Rigidbody>()->isKinematic);
        for (Collider* c : o.GetComponents<Collider>()) EXPECT_TRUE(c->isTrigger);
        ASSERT_TRUE(car->locator);
        EXPECT_TRUE(car->locator->IsChildOf(&o.transform()));
        ASSERT_TRUE(car->ragdollPrefab);
        EXPECT_NE(car->ragdollPrefab->GetComponent<RagdollDeath>(), nullptr);
        // The loop keeps to the road (z -13.4..-5.4) and turns out of the store's sight.
        ASSERT_GE(car->route.size(), 4u);
        float far = 0;
        for (const Vec3& p : car->route) {
            EXPECT_GT(p.z, -13.4f + 0.9f);
            EXPECT_LT(p.z, -5.4f - 0.9f);
            far = std::max(far, std::abs(p.x));
        }
        EXPECT_GT(far, 120.0f);
    }
}

TEST(TrafficContent, TheRagdollIsAJointedBodyThatScreamsAndBlinksOut) {
    testsupport::TempDir dir;
    Engine engine(EngineConfig{true, 1, "", dir.str(), ""});
    SceneObject* rag = engine.templates().Get("CustomerRagdoll");
    ASSERT_NE(rag, nullptr);
    auto* death = rag->GetComponent<RagdollDeath>();
    ASSERT_NE(death, nullptr);
    EXPECT_TRUE(death->death_AD);
    EXPECT_EQ(death->deathScreams.size(), 3u);
    EXPECT_NE(rag->GetComponent<HumanRagdollSwitch>(), nullptr);
    EXPECT_EQ(rag->tag, "Untagged") << "a body is no customer";
    std::vector<Rigidbody*> bodies;
    rag->GetComponentsInChildren<Rigidbody>(bodies, true);
    std::vector<CharacterJoint*> joints;
    rag->GetComponentsInChildren<CharacterJoint>(joints, true);
    EXPECT_EQ(bodies.size(), 11u);
    EXPECT_EQ(joints.size(), 10u);  // every joint but the hips, each tied to the joint above it
    for (CharacterJoint* j : joints) {
        ASSERT_NE(j->connectedBody(), nullptr) << j->gameObject().name;
        EXPECT_NE(j->gameObject().GetComponent<Rigidbody>(), nullptr);
    }
    for (const char* path : {"Hips/Spine/Head", "Hips/LegL/ShinL", "Hips/Spine/ArmR/ForearmR"})
        EXPECT_NE(rag->transform().Find(path), nullptr) << path;
}
