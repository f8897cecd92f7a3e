#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// Writes down every contact start its object hears.
class ContactLog : public Behaviour<ContactLog> {
public:
    std::vector<std::string> others;
    std::vector<bool> triggers;
    void OnCollisionEnter(const Collision& c) override {
        others.push_back(c.gameObject->name + ":" + c.gameObject->tag);
        triggers.push_back(c.isTrigger);
    }
};

class TapLog : public Behaviour<TapLog> {
public:
    int taps = 0;
    void OnTap() override { ++taps; }
};
}  // namespace
MINIMART_COMPONENT(ContactLog)
MINIMART_COMPONENT(TapLog)

class PhysicsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .dataDir = dir.str()}};

    SceneObject* Box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        SceneObject* o = engine.CreateObject(name);
        o->layer = layer;
        o->transform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    SceneObject* Floor() {
        SceneObject* f = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        f->tag = "Floor";
        return f;
    }
    Rigidbody* Body(SceneObject* o, float mass = 1) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(0.02f);
    }
};

TEST_F(PhysicsTest, EveryEngineHasAWorldThatAnswersWorldQueries) {
    ASSERT_NE(PhysicsWorld::Current(), nullptr);
    EXPECT_EQ(engine.FindModule<WorldQueries>(), PhysicsWorld::Current());
}

TEST_F(PhysicsTest, RaycastTable) {
    Box("Near", {0, 0, 5}, {1, 1, 1});
    Box("Far", {0, 0, 10}, {1, 1, 1});
    Box("Ignored", {0, 0, 2}, {1, 1, 1}, kIgnoreRaycastLayer);
    Box("Layer8", {3, 0, 4}, {1, 1, 1}, 8);
    SceneObject* mover = Box("Mover", {0, 20, 0}, {1, 1, 1});

    struct Case {
        const char* what;
        Vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        const char* expect;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {"nearest of several, past the ignore-raycast layer",
         {0, 0, 0},
         {0, 0, 1},
         Physics::kInfinity,
         kDefaultRaycastMask,
         "Near",
         4.5f},
        {"too short", {0, 0, 0}, {0, 0, 1}, 4.0f, kDefaultRaycastMask, nullptr, 0},
        {"just long enough", {0, 0, 0}, {0, 0, 1}, 4.6f, kDefaultRaycastMask, "Near", 4.5f},
        {"every layer sees layer 2", {0, 0, 0}, {0, 0, 1}, 100, ~0u, "Ignored", 1.5f},
        {"mask without layer 0", {0, 0, 0}, {0, 0, 1}, 100, LayerMask::Of(8), nullptr, 0},
        {"mask with layer 8 only", {0, 0, 4}, {1, 0, 0}, 100, LayerMask::Of(8), "Layer8", 2.5f},
        {"direction need not be unit length", {0, 0, 0}, {0, 0, 7}, 100, kDefaultRaycastMask, "Near", 4.5f},
        {"zero direction hits nothing", {0, 0, 0}, {0, 0, 0}, 100, kDefaultRaycastMask, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.dir, hit, c.maxDistance, c.mask);
        if (!c.expect) {
            EXPECT_FALSE(got) << c.what << " hit " << (got ? hit.object->name : "");
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(hit.object->name, c.expect) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 0.01f) << c.what;
        EXPECT_EQ(hit.collider, hit.object->GetComponent<BoxCollider>()) << c.what;
    }

    // The normal faces the ray and the point lies on the face.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.01f);

    // An object moved by code this frame is where the ray looks, with no step between.
    mover->transform().SetPosition({0, 0, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, mover);
    EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
}

TEST_F(PhysicsTest, RaysFindBodiesWhereTheWorldMovedThemAndListEveryHit) {
    Floor();
    SceneObject* box = Box("Falling", {0, 5, 3}, {1, 1, 1});
    Body(box);
    Run(100);  // fallen onto the floor
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, box);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);

    Box("Behind", {0, 0.5f, 6}, {1, 1, 1});
    auto all = Physics::RaycastAll(Ray{{0, 0.5f, 0}, {0, 0, 1}}, 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object, box);
    EXPECT_EQ(all[1].object->name, "Behind");
    EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(PhysicsTest, CollidersLeaveTheWorldWhenDisabledDeactivatedOrDestroyed) {
    SceneObject* a = Box("A", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    a->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    a->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    a->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    a->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    Destroy(a);
    Run(1);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(PhysicsWorld::Current()->ColliderCount(), 0u);
}

TEST_F(PhysicsTest, ChildColliderOfABodyIsReportedWithItsOwnObjectAndLayer) {
    SceneObject* box = engine.CreateObject("Box");
    box->transform().SetPosition({0, 0, 5});
    Body(box)->isKinematic = true;
    SceneObject* mesh = engine.CreateObject("Mesh", &box->transform());
    mesh->AddComponent<BoxCollider>()->size = {1, 1, 1};
    SceneObject* side = engine.CreateObject("Side", &box->transform());
    side->transform().SetLocalPosition({2, 0, 0});
    side->AddComponent<BoxCollider>()->size = {1, 1, 1};

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, side);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, mesh);
    EXPECT_EQ(mesh->GetComponent<BoxCollider>()->attachedRigidbody(), box->GetComponent<Rigidbody>());

    // A held box's mesh on another layer drops out of a mask without it.
    mesh->layer = 17;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, ~LayerMask::Of(17)));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, LayerMask::Of(17)));
}

TEST_F(PhysicsTest, AThrownBoxFallsAndComesToRestOnTheFloor) {
    Floor();
    SceneObject* box = Box("Box", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* rb = Body(box, 2);
    rb->AddRelativeForce({0, 0, 150}, ForceMode::Force);  // one step: 150 * 0.02 / 2 = 1.5 m/s
    Run(1);
    EXPECT_NEAR(rb->velocity().z, 1.5f, 0.05f);
    Run(300);
    Vec3 p = box->transform().position();
    EXPECT_NEAR(p.y, 0.25f, 0.02f);
    EXPECT_GT(p.z, 0.3f);  // it travelled forward before it settled
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(PhysicsTest, ForceModesTable) {
    Physics::SetGravity({0, 0, 0});
    struct Case {
        ForceMode mode;
        float expected;  // speed after one step for 10 units on a 2 kg body
    } cases[] = {
        {ForceMode::Force, 10 * 0.02f / 2},
        {ForceMode::Acceleration, 10 * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    float x = 0;
    for (const Case& c : cases) {
        SceneObject* o = Box("B", {x += 5, 0, 0}, {1, 1, 1});
        Rigidbody* rb = Body(o, 2);
        rb->AddForce({0, 10, 0}, c.mode);
        Run(1);
        EXPECT_NEAR(rb->velocity().y, c.expected, 1e-3f) << int(c.mode);
    }
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformAndFallWhenLetGo) {
    Floor();
    SceneObject* hand = engine.CreateObject("Hand");
    hand->transform().SetPosition({0, 2, 0});
    SceneObject* box = Box("Box", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    Rigidbody* rb = Body(box);
    box->transform().SetParent(&hand->transform());
    rb->isKinematic = true;  // written directly, as game code does
    Run(50);
    EXPECT_NEAR(box->transform().position().y, 2.0f, 1e-4f);
    // The hold point moves and the body goes with it, for the world too.
    hand->transform().SetPosition({3, 2, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object, box);
    Run(5);
    EXPECT_NEAR(box->transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(box->transform().position().y, 2.0f, 1e-4f);

    // Let go: detach, make dynamic and push along its own forward axis (turned to +X).
    hand->transform().SetRotation(QuatFromEuler({0, 90, 0}));
    box->transform().SetParent(nullptr);
    rb->SetKinematic(false);
    rb->AddRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
    Run(1);
    EXPECT_NEAR(rb->velocity().x, 4.0f, 0.05f);
    Run(200);
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.03f);
    EXPECT_GT(box->transform().position().x, 4.0f);
}

TEST_F(PhysicsTest, AContactStartIsHeardOnceOnBothSides) {
    SceneObject* floor = Floor();
    auto* floorLog = floor->AddComponent<ContactLog>();
    SceneObject* box = Box("Box", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    box->tag = "Box";
    Body(box);
    auto* boxLog = box->AddComponent<ContactLog>();
    Run(200);  // falls, bounces a little, rests, sleeps
    EXPECT_EQ(boxLog->others, (std::vector<std::string>{"Floor:Floor"}));
    EXPECT_EQ(floorLog->others, (std::vector<std::string>{"Box:Box"}));
    // Leaving and coming back is a new contact.
    box->SetActive(false);
    Run(1);
    box->SetActive(true);
    Run(5);
    EXPECT_EQ(boxLog->others.size(), 2u);
}

TEST_F(PhysicsTest, TriggersReportContactsButPushNothing) {
    Floor();
    SceneObject* bin = Box("Bin", {0, 0.5f, 0}, {2, 1, 2});
    bin->GetComponent<BoxCollider>()->isTrigger = true;
    auto* binLog = bin->AddComponent<ContactLog>();
    SceneObject* box = Box("Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
    box->tag = "Box";
    Body(box);
    Run(150);
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.03f);  // fell through the trigger onto the floor
    ASSERT_EQ(binLog->others.size(), 1u);
    EXPECT_EQ(binLog->others[0], "Box:Box");
    EXPECT_TRUE(binLog->triggers[0]);
}

TEST_F(PhysicsTest, ContactHandlersMayDeactivateWhatTheyTouch) {
    // The trash bin's way: hide the box the moment it lands.
    struct Hider : Behaviour<Hider> {
        void OnCollisionEnter(const Collision& c) override {
            if (c.gameObject->CompareTag("Box")) c.gameObject->SetActive(false);
        }
    };
    SceneObject* floor = Floor();
    floor->AddComponent<Hider>();
    SceneObject* box = Box("Box", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
    box->tag = "Box";
    Body(box);
    Run(100);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(PhysicsWorld::Current()->BodyCount(), 0u);
}

TEST_F(PhysicsTest, ATapCallsTheTapStepOfTheObjectHit) {
    SceneObject* a = Box("A", {0, 0, 5}, {1, 1, 1});
    auto* log = a->AddComponent<TapLog>();
    EXPECT_TRUE(Physics::SendTap(Ray{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_FALSE(Physics::SendTap(Ray{{0, 0, 0}, {0, 0, -1}}));
    EXPECT_EQ(log->taps, 1);
}

TEST_F(PhysicsTest, TheCapsuleSlidesAlongWallsAndStandsOnTheFloor) {
    Floor();
    Box("Wall", {0, 1, 2}, {10, 2, 0.2f});
    SceneObject* player = engine.CreateObject("Player");
    // Its own collider and what it carries never block it.
    SceneObject* held = Box("Held", {0, 1, 0.6f}, {0.4f, 0.4f, 0.4f});
    held->transform().SetParent(&player->transform());
    WorldQueries* q = engine.FindModule<WorldQueries>();

    Vec3 feet(0, 0, 0);
    // Straight at the wall: stops in front of it (wall face at z = 1.9, radius 0.3).
    for (int i = 0; i < 50; ++i) feet = q->MoveCapsule(*player, feet, {0, -0.01f, 0.1f}, 0.3f, 1.8f);
    EXPECT_NEAR(feet.z, 1.6f, 0.02f);
    EXPECT_NEAR(feet.y, 0.0f, 0.02f);
    // At an angle: slides along it sideways.
    for (int i = 0; i < 20; ++i) feet = q->MoveCapsule(*player, feet, {0.1f, -0.01f, 0.1f}, 0.3f, 1.8f);
    EXPECT_NEAR(feet.x, 2.0f, 0.05f);
    EXPECT_NEAR(feet.z, 1.6f, 0.02f);
    // Falling onto the floor stops on it.
    feet = q->MoveCapsule(*player, {-3, 1, 0}, {0, -5, 0}, 0.3f, 1.8f);
    EXPECT_NEAR(feet.y, 0.0f, 0.02f);
}

// A player standing still asks the same question every frame; the answer must still follow
// what moves under it, appears beside it or goes away, whatever moves elsewhere meanwhile.
TEST_F(PhysicsTest, AStandingCapsuleFollowsWhatMovesAppearsOrGoesNearIt) {
    SceneObject* step = Box("Step", {0, -0.5f, 0}, {2, 1, 2});
    SceneObject* far = Box("Far", {30, 0.5f, 0}, {1, 1, 1});
    SceneObject* player = engine.CreateObject("Player");
    WorldQueries* q = engine.FindModule<WorldQueries>();
    const Vec3 feet(0, 0, 0), fall(0, -0.01f, 0);
    auto stand = [&] { return q->MoveCapsule(*player, feet, fall, 0.3f, 1.8f); };
    EXPECT_NEAR(stand().y, 0.0f, 0.01f);
    EXPECT_NEAR(stand().y, 0.0f, 0.01f);
    far->transform().SetPosition({30, 0.5f, 5});  // far off: same answer
    EXPECT_NEAR(stand().y, 0.0f, 0.01f);
    step->transform().SetPosition({0, -0.4f, 0});  // rises into the feet: pushed up
    EXPECT_NEAR(stand().y, 0.1f, 0.02f);
    step->transform().SetPosition({0, -0.5f, 0});
    EXPECT_NEAR(stand().y, 0.0f, 0.01f);
    // A wall appears where the capsule stands: pushed out of it sideways.
    Box("Wall", {0.35f, 1, 0}, {0.2f, 2, 2});
    EXPECT_NEAR(stand().x, -0.05f, 0.01f);
    Destroy(step);
    engine.Step(0.02f);
    EXPECT_LT(stand().y, -0.005f);  // nothing under it: it falls
}

TEST_F(PhysicsTest, ColliderShapesTable) {
    SceneObject* s = engine.CreateObject("Sphere");
    s->transform().SetPosition({0, 0, 5});
    s->AddComponent<SphereCollider>()->radius = 1;
    SceneObject* c = engine.CreateObject("Capsule");
    c->transform().SetPosition({5, 0, 5});
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 3;
    SceneObject* m = engine.CreateObject("Mesh");
    m->transform().SetPosition({-5, 0, 5});
    // A quad facing -Z, 2 x 2.
    m->AddComponent<MeshCollider>()->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                                             {0, 1, 2, 0, 2, 3});
    SceneObject* named = engine.CreateObject("NamedMesh");
    named->transform().SetPosition({-10, 0, 5});
    named->transform().SetLocalScale({2, 2, 2});
    named->AddComponent<MeshCollider>()->SetMesh("Box");  // a 1 m box, twice the size
    SceneObject* scaled = Box("Scaled", {10, 0, 5}, {1, 1, 1});
    scaled->transform().SetLocalScale({1, 1, 4});

    struct Case {
        Vec3 origin, dir;
        const char* expect;
        float distance;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "Sphere", 4.0f},
        {{5, 1.4f, 0}, {0, 0, 1}, "Capsule", 4.7f},  // the upper cap: 5 - sqrt(0.5² - 0.4²)
        {{5, 1.6f, 0}, {0, 0, 1}, nullptr, 0},       // above the capsule
        {{-5, 0.5f, 0}, {0, 0, 1}, "Mesh", 5.0f},
        {{10, 0, 0}, {0, 0, 1}, "Scaled", 3.0f},
        {{-10, 0, 0}, {0, 0, 1}, "NamedMesh", 4.0f},  // scale 4 along z: face at 5 - 2
    };
    for (const Case& k : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(k.origin, k.dir, hit, 100);
        if (!k.expect) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got) << k.expect;
        EXPECT_EQ(hit.object->name, k.expect);
        EXPECT_NEAR(hit.distance, k.distance, 0.02f) << k.expect;
    }
}

TEST_F(PhysicsTest, ABadMeshIsLoggedAndCollidesWithNothing) {
    SceneObject* m = engine.CreateObject("Broken");
    m->transform().SetPosition({0, 0, 5});
    m->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}}, {0, 1, 7});
    LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Broken"));
}

// A column of boxes whose collider sits above the object's origin (as the store's boxes):
// it must stand upright, fall asleep, and wake to a throw, a push by code, a box dropped
// on it and a pick-up.
TEST_F(PhysicsTest, AColumnOfBoxesFallsAsleepAndWakesWhenTouched) {
    Floor();
    auto column = [&](float x) {
        std::vector<Rigidbody*> out;
        for (int k = 0; k < 4; ++k) {
            SceneObject* o = engine.CreateObject("Box");
            o->transform().SetPosition({x, 0.02f + 0.37f * float(k), 0});
            auto* c = o->AddComponent<BoxCollider>();
            c->size = {0.56f, 0.36f, 0.4f};
            c->center = {0, 0.18f, 0};
            c->friction = 0.8f;
            out.push_back(Body(o, 2));
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<Rigidbody*>&)> touch;
    } cases[] = {
        {"thrown", [](auto& c) { c[3]->AddForce({0, 0, 2}, ForceMode::VelocityChange); }},
        {"moved by code", [](auto& c) { c[3]->transform().SetPosition(c[3]->transform().position() + Vec3(0.1f, 0, 0)); }},
        {"a box dropped on it",
         [&](auto& c) {
             SceneObject* o = Box("Dropped", c[3]->transform().position() + Vec3(0, 0.9f, 0), {0.5f, 0.3f, 0.4f});
             Body(o, 2);
         }},
        {"picked up", [](auto& c) { c[3]->SetKinematic(true); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto boxes = column(x += 3);
        Run(400);
        for (size_t k = 0; k < boxes.size(); ++k) {
            Transform& t = boxes[k]->transform();
            EXPECT_TRUE(boxes[k]->IsSleeping()) << k;
            EXPECT_NEAR(t.position().y, 0.36f * float(k), 0.01f) << k;
            EXPECT_GT(glm::dot(t.up(), Vec3(0, 1, 0)), 0.999f) << k;
            EXPECT_NEAR(t.position().x, x, 0.03f) << k;
        }
        c.touch(boxes);
        Run(30);
        EXPECT_FALSE(boxes[3]->IsSleeping());
        if (boxes[3]->isKinematic) continue;
        // Its neighbour below is woken through the contact too.
        EXPECT_FALSE(boxes[2]->IsSleeping());
    }
}

// A free body turns about its centre of mass, the middle of its colliders, wherever its
// object's origin is (a box's origin is its bottom face).
TEST_F(PhysicsTest, ABodyTurnsAboutTheMiddleOfItsColliders) {
    Physics::SetGravity({0, 0, 0});
    SceneObject* o = engine.CreateObject("Box");
    o->transform().SetPosition({0, 1, 0});
    auto* c = o->AddComponent<BoxCollider>();
    c->size = {0.56f, 0.36f, 0.4f};
    c->center = {0, 0.18f, 0};
    Rigidbody* rb = Body(o, 2);
    rb->angularDrag = 0;
    rb->SetAngularVelocity({0, 0, 3});
    for (int i = 0; i < 40; ++i) {
        Run(1);
        Vec3 middle = o->transform().TransformPoint(c->center);
        ASSERT_LT(glm::length(middle - Vec3(0, 1.18f, 0)), 1e-3f) << "frame " << i;
    }
    EXPECT_GT(std::abs(o->transform().eulerAngles().z - 0.0f), 30.0f);  // it did turn
}

// Set down at rest on the floor, a body stays where it lies and falls asleep. A capsule
// lying on a box used to spin itself up from the solver's error and roll off at half a
// metre a second.
TEST_F(PhysicsTest, BodiesSetDownOnTheFloorStayWhereTheyLieAndSleep) {
    Floor();
    struct Case {
        const char* what;
        std::function<void(SceneObject*)> shape;
    } cases[] = {
        {"a ball", [](SceneObject* o) { o->AddComponent<SphereCollider>()->radius = 0.14f; }},
        {"a capsule lying along x",
         [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 0.06f, c->height = 0.36f, c->direction = 0;
         }},
        {"a capsule lying along z",
         [](SceneObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 0.05f, c->height = 0.4f, c->direction = 2;
         }},
        {"a box", [](SceneObject* o) { o->AddComponent<BoxCollider>()->size = Vec3(0.3f); }},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 2;
        SceneObject* o = engine.CreateObject(c.what);
        o->transform().SetPosition({x, 0.16f, 0});
        c.shape(o);
        for (Collider* col : o->GetComponents<Collider>()) col->friction = 0.8f;
        Rigidbody* rb = Body(o, 5);
        rb->drag = 0.05f, rb->angularDrag = 0.4f;
        Run(50);  // down and settled
        Vec3 rest = o->transform().position();
        Run(200);
        EXPECT_LT(glm::length(o->transform().position() - rest), 0.01f);
        EXPECT_TRUE(rb->IsSleeping());
    }
}
