// The street's traffic as the store loads it: cars that drive the road and take
// customers, and the ragdoll body they leave.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/customers/HumanRagdollSwitch.h"
#include "game/customers/KillNPC.h"
#include "game/customers/RagdollDeath.h"
#include "game/customers/TrafficVehicle.h"
#include "platform/app/Modules.h"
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
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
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
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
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

// The street's body, with its real parts and joints, falls, comes to rest and sleeps (its
// blink-out, which would take it away after five seconds, held off): dropped where it
// stood, thrown as a car throws it, and thrown from a metre up.
TEST(TrafficContent, TheRagdollComesToRestOnThePavementAndSleeps) {
    testsupport::TempDir dir;
    StandardEngine engine(EngineConfig{.dataDir = dir.str()});
    SceneObject* tpl = engine.templates().Get("CustomerRagdoll");
    ASSERT_NE(tpl, nullptr);
    tpl->GetComponent<RagdollDeath>()->SetEnabled(false);
    SceneObject* floor = engine.CreateObject("Pavement");
    auto* ground = floor->AddComponent<BoxCollider>();
    ground->size = {60, 1, 60};
    ground->center = {0, -0.5f, 0};
    SceneObject* car = engine.CreateObject("Car");
    struct Case {
        const char* what;
        float x, y;
        bool thrown;
    } cases[] = {{"dropped", -12, 0, false}, {"thrown", 0, 0, true}, {"thrown from a metre up", 12, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* body = Instantiate(*tpl, Vec3(c.x, c.y, 0), Quat(1, 0, 0, 0), nullptr);
        std::vector<Rigidbody*> parts;
        body->GetComponentsInChildren<Rigidbody>(parts);
        ASSERT_EQ(parts.size(), 11u);
        if (c.thrown) {
            // As TrafficVehicle::LeaveRagdoll does: along with the car, then off its front and up.
            for (Rigidbody* rb : parts) rb->SetVelocity(Vec3(5.6f, 0, 0));
            car->transform().SetPosition(Vec3(c.x - 1, 0.5f, 0));
            body->GetComponent<HumanRagdollSwitch>()->CopyVelocitiesToRagdoll(body, &car->transform());
        }
        int frames = 0;
        auto asleep = [&] {
            return std::all_of(parts.begin(), parts.end(), [](Rigidbody* rb) { return rb->IsSleeping(); });
        };
        while (!asleep() && frames < 500) {
            engine.Step(0.02f);
            ++frames;
        }
        EXPECT_LE(frames, 400) << "asleep after " << frames * 0.02f << " s";
        for (Rigidbody* rb : parts) {
            // Lying on the pavement, not sunk into it, every joint still holding.
            Vec3 p = rb->transform().position();
            EXPECT_GT(p.y, -0.02f) << rb->gameObject().name;
            EXPECT_LT(p.y, 0.45f) << rb->gameObject().name;
            if (auto* j = rb->gameObject().GetComponent<CharacterJoint>()) {
                EXPECT_TRUE(j->connected()) << rb->gameObject().name;
                Vec3 pivot = j->transform().position(), up = j->connectedBody()->transform().position();
                EXPECT_LT(glm::length(pivot - up), 0.7f) << rb->gameObject().name;
            }
        }
        // Asleep means still: a second later nothing has moved.
        Vec3 hips = parts.front()->transform().position();
        for (int i = 0; i < 50; ++i) engine.Step(0.02f);
        EXPECT_LT(glm::length(parts.front()->transform().position() - hips), 1e-4f);
    }
}
