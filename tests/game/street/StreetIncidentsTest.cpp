// Street incidents: cars that take customers, the ragdoll bodies they leave, and
// how such a body screams, blinks out and goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/customers/HumanRagdollSwitch.h"
#include "game/customers/KillNPC.h"
#include "game/customers/NpcCustomer.h"
#include "game/customers/RagdollDeath.h"
#include "game/customers/TrafficVehicle.h"
#include "game/customers/ZebraCrossing.h"
#include "game/interaction/ShelfManager.h"
#include "platform/app/Modules.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/weather/WeatherClock.h"
#include "support/TempDir.h"

using namespace platform;
using json = nlohmann::json;

namespace {
// Sees the last state of a body's renderers as the body goes.
class DestroyWitness : public Behaviour<DestroyWitness> {
public:
    // Points at a variable of the test, because the witness goes together with the body. It must
    // be set before the body is destroyed, as OnDestroy writes through it unchecked.
    int* anyOnAtDestroy = nullptr;
    void OnDestroy() override {
        std::vector<MeshRenderer*> rs;
        gameObject().GetComponentsInChildren<MeshRenderer>(rs, true);
        *anyOnAtDestroy = int(std::count_if(rs.begin(), rs.end(), [](MeshRenderer* r) { return r->enabled(); }));
    }
};
}  // namespace
MINIMART_COMPONENT(DestroyWitness)

class StreetTest : public ::testing::Test {
protected:
    // Must stay above the engine: members are initialised in order, and the engine's configuration
    // reads dir.str().
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 3, .dataDir = dir.str()}};
    GameManager* gm = nullptr;

    // A controller with one shelf unit and a spawn point, as CustomersPull needs them.
    void Controller() {
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        SceneObject* shelf = engine.CreateObject("Shelf");
        auto* unit = shelf->AddComponent<ShelfManager>();
        SceneObject* stand = engine.CreateObject("Stand", &shelf->transform());
        // Shelf stand and spawn point lie at z 30 and 40, well away from the cars, which the tests
        // drive close to z 0.
        stand->transform().SetPosition({0, 0, 30});
        unit->shelfPositions.push_back(&stand->transform());
        gm->shelfes.push_back(unit);
        SceneObject* spawn = engine.CreateObject("SpawnPoint");
        spawn->transform().SetPosition({0, 0, 40});
        gm->customerSpawnPose.push_back(&spawn->transform());
    }
    // A character standing at `pos`: its collider on its root, as the customers have it.
    SceneObject* Person(const std::string& name, Vec3 pos, const std::string& tag = "NPC") {
        SceneObject* o = engine.CreateObject(name);
        o->tag = tag;
        o->transform().SetPosition(pos);
        auto* c = o->AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 1.8f;
        // Half the height, so the capsule runs from the feet at y 0 up to 1.8.
        c->center = {0, 0.9f, 0};
        // The person is not entered in gm->customers here; a test that wants it to count as a
        // customer of the store does that itself.
        o->AddComponent<NpcCustomer>();
        return o;
    }
    // A car as the street has it: kinematic root with a trigger, the driver before KillNPC.
    SceneObject* Car(std::vector<Vec3> route, float speed) {
        SceneObject* car = engine.CreateObject("Car");
        auto* rb = car->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* trigger = car->AddComponent<BoxCollider>();
        // The long side lies along x, the way the models face, so the nose is 2.15 m ahead of the
        // car's position. Tests that work out a gap to the crossing rely on this.
        trigger->size = {4.3f, 1.5f, 1.95f};
        trigger->center = {0, 0.85f, 0};
        trigger->isTrigger = true;
        auto* drive = car->AddComponent<TrafficVehicle>();
        drive->route = std::move(route);
        drive->speed = speed;
        car->AddComponent<KillNPC>();
        SceneObject* loc = engine.CreateObject("Locator", &car->transform());
        // A child of the car, so it travels and turns with it; it sits 1.6 m ahead of the centre
        // and 0.6 m up.
        loc->transform().SetLocalPosition({1.6f, 0.6f, 0});
        drive->locator = &loc->transform();
        return car;
    }
    // A zebra 3 m wide across a road along x, centred at x = 0.
    ZebraCrossing* Zebra(Transform* player = nullptr) {
        SceneObject* z = engine.CreateObject("Crossing");
        auto* zebra = z->AddComponent<ZebraCrossing>();
        // Centred at the origin this covers x -1.5 to 1.5 and z -4 to 4, the figures the crossing
        // tests reckon with.
        zebra->size = {3, 0, 8};
        zebra->player = player;
        return zebra;
    }
    void Run(float seconds) {
        // Rounded to the nearest frame, so a quotient such as 147.9999 for 2.96 s still gives 148
        // steps.
        int frames = int(std::lround(seconds / 0.02f));
        for (int i = 0; i < frames; ++i) engine.Step(0.02f);
    }
    // Builds one joint of the ragdoll as template data. The capsule hangs below the joint, from y
    // -0.4 to 0, and `extra` becomes the whole list of children, looks and further limbs alike.
    static json Limb(const std::string& name, json pos, json extra) {
        json comps = json::array({{{"type", "Rigidbody"}, {"fields", {{"mass", 5}}}},
                                  {{"type", "CapsuleCollider"},
                                   {"fields", {{"radius", 0.08}, {"height", 0.4}, {"center", {0, -0.2, 0}}}}}});
        // Hips is the topmost limb and has no body above it to be joined to; the others get a
        // joint.
        if (name != "Hips") comps.push_back({{"type", "CharacterJoint"}});
        json o = {{"name", name}, {"position", pos}, {"components", comps}, {"children", extra}};
        return o;
    }
    static json Look(const std::string& name, json color) {
        return {{"name", name}, {"components", {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Box"}, {"color", color}}}}}}};
    }
    // A two-joint ragdoll template in grey.
    SceneObject* RagdollTemplate() {
        json spine = Limb("Spine", {0, 0.1, 0}, json::array({Look("Visual", {0.5, 0.5, 0.5, 1})}));
        // Hips at 0.95 with Spine 0.1 above it: the same names and offsets as the customer's
        // skeleton in the hit test, which looks both up by name on the body.
        json hips = Limb("Hips", {0, 0.95, 0}, json::array({Look("Visual", {0.5, 0.5, 0.5, 1}), spine}));
        return engine.templates().Define(
            "Rag", {{"name", "Rag"},
                    {"components",
                     {{{"type", "AudioSource"}},
                      {{"type", "RagdollDeath"},
                       {"fields", {{"death_AD", "."}, {"deathScreams", {{{"name", "DeathScream1"}}}}}}},
                      {{"type", "HumanRagdollSwitch"}}}},
                    {"children", {hips}}});
    }
};

TEST_F(StreetTest, ACarTakesOnlyACustomerInTheStoreAndThePoolStaysOneSmaller) {
    Controller();
    SceneObject* shopper = Person("Shopper", {0, 0, 0});
    SceneObject* passer = Person("Passer", {6, 0, 0});                   // tagged NPC, not a customer
    SceneObject* untagged = Person("Untagged", {12, 0, 0}, "Untagged");  // a customer without the tag
    SceneObject* idle = Person("Idle", {0, 0, 40});
    idle->SetActive(false);
    // Shopper has both the tag and a place in this list. Passer has only the tag and Untagged only
    // the place, so each of them shows that one condition alone is not enough.
    gm->customers = {shopper, untagged};
    gm->customersObjectPooling = {idle};
    gm->storeState = enums::StoreState::closed;  // no one sent in meanwhile
    // Taken before the hit, because the plain pointer cannot tell whether the object is still
    // there.
    Ref<SceneObject> gone = shopper;
    // Drives along x through all three.
    SceneObject* car = Car({{-10, 0, 0}, {40, 0, 0}}, 10);
    // 2.5 s at 10 m/s from x -10 brings the car to about 15, past the last person at 12, so all
    // three have been driven through.
    Run(2.5f);
    EXPECT_GT(car->transform().position().x, 12.0f);
    EXPECT_FALSE(gone);
    ASSERT_EQ(gm->customers.size(), 1u);
    EXPECT_EQ(gm->customers[0].Get(), untagged);
    EXPECT_FALSE(passer->IsDestroying());
    EXPECT_FALSE(untagged->IsDestroying());
    // No body template: nothing is left behind, and the one taken never comes back.
    EXPECT_EQ(car->GetComponent<TrafficVehicle>()->bodiesLeft(), 0);
    gm->storeState = enums::StoreState::open;
    gm->CustomersPull();
    // Untagged, still in the store, plus Idle from the pool make two; a returned Shopper would
    // show up in the names below.
    EXPECT_EQ(gm->customers.size(), 2u);
    EXPECT_TRUE(gm->customersObjectPooling.empty());
    for (auto& c : gm->customers) EXPECT_NE(c->name, "Shopper");
}

TEST_F(StreetTest, TheCarDrivesItsLoopFacingTheWayItGoes) {
    // A 20 x 10 loop driven at 5 m/s (60 m round).
    SceneObject* car = Car({{0, 0, 0}, {20, 0, 0}, {20, 0, -10}, {0, 0, -10}}, 5);
    auto* drive = car->GetComponent<TrafficVehicle>();
    drive->steerLookAhead = 0.5f;
    struct Case {
        float at;  // seconds since the first frame
        Vec3 where, heading;
    };
    // Expected places follow from the distance driven. At 5 s it is 25 m: 20 along the first side
    // and 5 down the second, so (20, 0, -5). At 14 s it is 70 m, which is 10 m into the second
    // round.
    const Case cases[] = {{2, {10, 0, 0}, {1, 0, 0}},
                          {5, {20, 0, -5}, {0, 0, -1}},
                          {8, {10, 0, -10}, {-1, 0, 0}},
                          {11, {0, 0, -5}, {0, 0, 1}},
                          {14, {10, 0, 0}, {1, 0, 0}}};  // round once and on
    engine.Step(0.02f);  // Start places it at the first corner
    // The first frame already drives 5 * 0.02 = 0.1 m. That lead stays in every later sample,
    // which is why the cases allow 0.15 m.
    EXPECT_NEAR(glm::length(car->transform().position() - Vec3(0.1f, 0, 0)), 0, 0.01f);
    float t = 0;
    for (const Case& c : cases) {
        // The times in the table are absolute, so only the difference to the previous case is run:
        // 2 s, then 3 s each. The cases must stay in rising order.
        Run(c.at - t);
        t = c.at;
        EXPECT_NEAR(glm::length(car->transform().position() - c.where), 0, 0.15f) << c.at;
        // The car models face +x.
        Vec3 nose = car->transform().rotation() * Vec3(1, 0, 0);
        // A dot product of 0.99 lets the nose be about 8 degrees off the side it drives along.
        EXPECT_GT(glm::dot(nose, c.heading), 0.99f) << c.at;
    }
    EXPECT_NEAR(drive->loopLength(), 60, 1e-3f);
}

TEST_F(StreetTest, ACarWithoutARouteItCanDriveStaysWhereItIs) {
    // No point, one point, and two points in the same place: three ways for a route to have no
    // length to drive along.
    const std::vector<std::vector<Vec3>> routes = {{}, {{5, 0, 5}}, {{5, 0, 5}, {5, 0, 5}}};
    for (const auto& route : routes) {
        SceneObject* car = Car(route, 5);
        // Set before the first frame and away from the routes' point, so a car moved to its
        // route's start would be noticed.
        car->transform().SetPosition({1, 0, 2});
        Run(0.5f);
        Vec3 at = car->transform().position();
        EXPECT_EQ(at, Vec3(1, 0, 2)) << route.size();
        // PointAt must answer even here: the car's own position with an empty route, otherwise the
        // first point, whatever distance is asked for.
        EXPECT_EQ(car->GetComponent<TrafficVehicle>()->PointAt(3), route.empty() ? at : route[0]);
        Destroy(car);
    }
}

TEST_F(StreetTest, AHitLeavesABodyDressedAndPosedLikeTheCustomerThrownAlongTheCarsWay) {
    Controller();
    SceneObject* shopper = Person("Shopper", {0, 0, 0});
    SceneObject* hips = engine.CreateObject("Hips", &shopper->transform());
    hips->transform().SetLocalPosition({0, 0.95f, 0});
    SceneObject* spine = engine.CreateObject("Spine", &hips->transform());
    spine->transform().SetLocalPosition({0, 0.1f, 0});
    spine->transform().SetLocalEulerAngles({20, 0, 0});  // leaning as it walks
    // Hangs a coloured renderer on a joint. The red values differ from each other and from the
    // template's 0.5, so each look can be recognised on the body later.
    auto paint = [&](SceneObject* joint, const std::string& name, Vec4 color) {
        SceneObject* v = engine.CreateObject(name, &joint->transform());
        v->AddComponent<MeshRenderer>()->material.color = color;
        return v;
    };
    paint(hips, "Visual", {0.1f, 0.2f, 0.8f, 1});
    paint(spine, "Visual", {0.9f, 0.1f, 0.1f, 1});
    paint(spine, "Hair", {0.2f, 0.1f, 0.05f, 1});
    // Cash held out is no part of the look.
    paint(spine, "Cash", {0.3f, 0.8f, 0.3f, 1})->AddComponent<BoxCollider>();
    gm->customers = {shopper};
    Ref<SceneObject> victim = shopper;
    SceneObject* road = engine.CreateObject("Road");
    road->transform().SetPosition({0, -0.5f, 0});
    // One metre thick and centred at y -0.5, so its top is at y 0, where the people stand and the
    // car drives.
    road->AddComponent<BoxCollider>()->size = {80, 1, 20};

    SceneObject* car = Car({{-10, 0, 0}, {40, 0, 0}}, 10);
    car->GetComponent<TrafficVehicle>()->ragdollPrefab = RagdollTemplate();
    // The nose starts at x -7.85 and meets the capsule's edge at -0.3 after about 0.75 s, so the
    // body is looked at early in its flight.
    Run(0.9f);
    EXPECT_FALSE(victim) << "the customer is gone";
    EXPECT_EQ(car->GetComponent<TrafficVehicle>()->bodiesLeft(), 1);
    SceneObject* body = engine.activeScene().Find("Ragdoll");
    ASSERT_NE(body, nullptr);
    Transform* bh = body->transform().Find("Hips");
    ASSERT_NE(bh, nullptr);
    Transform* bs = bh->Find("Spine");
    ASSERT_NE(bs, nullptr);
    // Each look is noted as its name and the tenths of its red channel: 0.9 becomes "Visual:9". A
    // grey part left from the template would read "Visual:5" and the cash "Cash:3". Children
    // already being destroyed are passed over, and sorting makes their order irrelevant.
    std::vector<std::string> looks;
    for (Transform* t : {bh, bs})
        for (Transform* c : t->children())
            if (auto* mr = c->gameObject().GetComponent<MeshRenderer>(); mr && !c->gameObject().IsDestroying())
                looks.push_back(c->gameObject().name + ":" + std::to_string(int(mr->material.color.r * 10)));
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(looks, (std::vector<std::string>{"Hair:2", "Visual:1", "Visual:9"}));
    // Both limbs fly on along +x and upward, still joined.
    for (Transform* t : {bh, bs}) {
        auto* rb = t->gameObject().GetComponent<Rigidbody>();
        EXPECT_GT(rb->velocity().x, 2.0f) << t->gameObject().name;
    }
    EXPECT_TRUE(bs->gameObject().GetComponent<CharacterJoint>()->connected());
    // It comes down on the road and lies there, still in one piece.
    Run(2.0f);
    // The hips began at 0.95, so below 0.5 means the body has fallen; above 0 means it has not
    // sunk through the road.
    EXPECT_LT(bh->position().y, 0.5f);
    EXPECT_GT(bh->position().y, 0.0f);
    // Compares the spine with the point 0.1 above the hips, in the hips' own space, where it was
    // attached; 5 cm of give is allowed to the joint.
    EXPECT_NEAR(glm::length(bs->position() - bh->TransformPoint({0, 0.1f, 0})), 0, 0.05f);
}

TEST_F(StreetTest, ABodyScreamsStaysThreeSecondsBlinksOutFasterAndGoes) {
    SceneObject* body = engine.CreateObject("Body");
    // Kept inactive while it is put together, so that the source and the clips are in place when
    // activation starts the scream. The test expects sound right after SetActive, before any step.
    body->SetActive(false);
    auto* source = body->AddComponent<AudioSource>();
    auto* death = body->AddComponent<RagdollDeath>();
    death->death_AD = source;
    // 4410 samples at 44100 a second are a tenth of a second of sound.
    std::vector<int16_t> pcm(4410, 1000);
    death->deathScreams = {AudioClip::Create("ScreamA", pcm, 1, 44100), AudioClip::Create("ScreamB", pcm, 1, 44100)};
    // Starts at -1, which no count can give, so the final check for 0 also proves that OnDestroy
    // ran.
    int onAtDestroy = -1;
    body->AddComponent<DestroyWitness>()->anyOnAtDestroy = &onAtDestroy;
    std::vector<Ref<MeshRenderer>> parts;
    for (const char* n : {"Torso", "Head"}) {
        SceneObject* p = engine.CreateObject(n, &body->transform());
        parts.push_back(p->AddComponent<MeshRenderer>());
    }
    body->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->clip.name() == "ScreamA" || source->clip.name() == "ScreamB");
    Ref<SceneObject> alive = body;
    float t = 0;
    int offFrames = 0, flips = 0;
    bool last = true;
    // t is raised only after a step has been checked, so it lags one frame behind the time
    // stepped: the last sample held to be on, t = 2.96, is taken 2.98 s in.
    for (; alive && t < 8; t += 0.02f) {
        engine.Step(0.02f);
        if (!alive) break;
        bool on = parts[0]->enabled();
        EXPECT_EQ(on, parts[1]->enabled());
        if (t < 2.97f) {
            EXPECT_TRUE(on) << t;
        }
        offFrames += !on;
        // Counts changes in both directions, so one full blink adds two.
        flips += on != last;
        last = on;
    }
    EXPECT_FALSE(alive);
    // Three seconds lying still and two of blinking.
    EXPECT_NEAR(t, 5.0f, 0.1f);
    EXPECT_GT(offFrames, 20);
    EXPECT_GT(flips, 10);  // some 7 blinks of rising rate in 2 s, at 50 frames a second
    EXPECT_EQ(onAtDestroy, 0) << "every renderer off when it goes";
}

TEST_F(StreetTest, ABodyWithoutRenderersGoesRightAfterTheDelay) {
    SceneObject* body = engine.CreateObject("Body");
    body->SetActive(false);
    auto* death = body->AddComponent<RagdollDeath>();  // no source, no clips: logged, still goes
    // A child without a renderer: the body has parts, but nothing that could blink.
    engine.CreateObject("Bone", &body->transform());
    body->SetActive(true);
    Ref<SceneObject> alive = body;
    // 148 frames, just short of the three seconds; the five frames after them end at 3.06 s, so
    // the two checks close in on the delay from both sides.
    Run(2.96f);
    EXPECT_TRUE(alive);
    Run(0.1f);
    EXPECT_FALSE(alive);
    (void)death;
}

TEST_F(StreetTest, TheBlinkRuleRisesFrom15To35RadiansPerSecond) {
    // At the start the rate is 15: on for the first half period, off for the second.
    const struct {
        // t sets the rate and T the place in the wave, on for the first half turn. At t 0, 15 *
        // 0.3 = 4.5 radians is past π, so off; at t 1, 35 * 0.19 = 6.65 is past 2π, so on again.
        float t, T;
        bool on;
    } cases[] = {{0, 0.1f, true},   {0, 0.3f, false},  {0, 0.42f, true},  // 2π/15 = 0.419
                 {1, 0.08f, true},  {1, 0.1f, false},  {1, 0.19f, true},  // 2π/35 = 0.180, half 0.090
                 {2, 0.08f, true},  {2, 0.1f, false}};                    // kept within the curve's range
    for (auto& c : cases) EXPECT_EQ(RagdollDeath::VisibleAt(c.t, c.T), c.on) << c.t << " " << c.T;
}

TEST_F(StreetTest, TheImpulseThrowsEveryBodyAwayFromTheLocatorAndUp) {
    SceneObject* rag = engine.CreateObject("Rag");
    rag->transform().SetPosition({0, 0, 5});
    std::vector<Rigidbody*> bodies;
    // Two masses, to tell an impulse from a set speed: the same push must move the lighter one
    // faster.
    for (float mass : {2.0f, 10.0f}) {
        SceneObject* limb = engine.CreateObject("Limb", &rag->transform());
        limb->AddComponent<SphereCollider>()->radius = 0.1f;
        auto* rb = limb->AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->useGravity = false;
        bodies.push_back(rb);
    }
    auto* sw = rag->AddComponent<HumanRagdollSwitch>();
    SceneObject* loc = engine.CreateObject("Locator");
    engine.Step(0.02f);
    // The push points from the locator to the ragdoll, plus straight up, made unit length. From
    // the origin to (0, 0, 5) that is (0, 1, 1) normalised. From above, down and up add to zero,
    // and the expected result is no push at all.
    const struct {
        Vec3 locatorAt;
        Vec3 dir;  // expected direction of the push
    } cases[] = {{{0, 0, 0}, glm::normalize(Vec3(0, 1, 1))},  // from behind: forward and up
                 {{0, 10, 5}, Vec3(0)}};                      // straight above: forward + up cancel out
    for (auto& c : cases) {
        // Impulses add to the velocity a body already has, so each case starts from rest.
        for (Rigidbody* rb : bodies) rb->SetVelocity(Vec3(0));
        loc->transform().SetPosition(c.locatorAt);
        sw->CopyVelocitiesToRagdoll(rag, &loc->transform());
        for (Rigidbody* rb : bodies) {
            // An impulse of 20 shared out by mass: 10 m/s for the 2 kg limb, 2 m/s for the 10 kg
            // one. It is read without a step in between, so the change must be there at once.
            Vec3 want = c.dir * 20.0f / rb->mass;
            EXPECT_NEAR(glm::length(rb->velocity() - want), 0, 1e-3f) << rb->mass;
        }
    }
    sw->OnHit({0, 0, 0}, Quat(1, 0, 0, 0), &loc->transform());  // does nothing
    // A missing ragdoll has to be put up with; the check is only that the call returns.
    sw->CopyVelocitiesToRagdoll(nullptr, &loc->transform());
}

TEST_F(StreetTest, ACarStopsBeforeTheCrossingWhileSomeoneIsOnItOrAboutToStepOnAndDrivesOnOnceClear) {
    Controller();
    gm->storeState = enums::StoreState::closed;
    SceneObject* walker = engine.CreateObject("Walker");
    ZebraCrossing* zebra = Zebra(&walker->transform());
    // A step of 0.02 m a frame is 1 m/s. The second walker reaches the edge at z 4 after one
    // second and is still on the zebra when the 6 s end. The third goes from x -4 to 2, the whole
    // width of the zebra, but stays 0.6 m outside its edge.
    struct Case {
        const char* what;
        Vec3 from, step;  // where the walker stands and how far it walks each frame
    } cases[] = {{"standing on it", {0, 0, 1}, {0, 0, 0}},
                 {"walking up to it from the pavement", {0, 0, 5.0f}, {0, 0, -0.02f}},
                 {"walking past it along the pavement", {-4, 0, 4.6f}, {0.02f, 0, 0}}};
    for (const Case& c : cases) {
        walker->transform().SetPosition(c.from);
        SceneObject* car = Car({{-60, 0, 0}, {60, 0, 0}}, 8.5f);
        auto* drive = car->GetComponent<TrafficVehicle>();
        drive->crossing = zebra;
        drive->startDistance = 30;  // 30 m before the crossing's edge, nose included
        bool stopped = false;
        float closest = 1e9f;
        for (int i = 0; i < 300; ++i) {  // 6 s
            walker->transform().SetPosition(walker->transform().position() + c.step);
            engine.Step(0.02f);
            float gap = drive->GapToCrossing();
            // Negative gaps are left out, so closest keeps the smallest distance seen ahead of the
            // car.
            if (gap >= 0) closest = std::min(closest, gap);
            stopped |= drive->currentSpeed() == 0;
        }
        // Chosen by the text of the case: rewording the third entry in the table alone would make
        // it expect a stop.
        bool yields = std::string(c.what) != "walking past it along the pavement";
        EXPECT_EQ(stopped, yields) << c.what;
        if (yields) {
            // Stood before the crossing, not on it, and not far from it.
            EXPECT_GT(closest, 0.5f) << c.what;
            EXPECT_LT(closest, 3.0f) << c.what;
            // Clear again (the walker gone): it moves off and over it.
            walker->transform().SetPosition({0, 0, 40});
            Run(8);
            EXPECT_GT(car->transform().position().x, 5.0f) << c.what;
            EXPECT_NEAR(drive->currentSpeed(), 8.5f, 0.01f) << c.what;
        } else {
            // A car that does not give way comes right up to the edge, so its smallest gap must
            // fall below the distance a yielding car keeps.
            EXPECT_LT(closest, 0.5f) << c.what;
        }
        Destroy(car);
        // One frame for the destroyed car to go before the next case sets up its own.
        engine.Step(0.02f);
    }
}

TEST_F(StreetTest, OneWhoStepsOutCloserThanTheCarCanStopIsHitAndOneWhoLooksWaitsAtTheKerb) {
    Controller();
    gm->storeState = enums::StoreState::closed;
    SceneObject* floor = engine.CreateObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    floor->AddComponent<NavigationStatic>();
    // Comes after the floor is placed and marked, since the mesh is built from what the scene
    // holds at this moment. The floor reaches z -20, so the goal at -12 lies on it.
    NavigationWorld::Current()->Build(engine.activeScene());
    ZebraCrossing* zebra = Zebra();
    // With a chance of 1 the shopper looks, with 0 it does not; everything else in the two passes
    // is alike.
    for (float look : {1.0f, 0.0f}) {
        zebra->lookChance = look;
        // Stepping off the kerb (the road is z -4..4) as a car comes on in the near lane.
        SceneObject* shopper = Person("Shopper", {0, 0, 4.3f});
        shopper->GetComponent<NpcCustomer>()->SetEnabled(false);  // it only walks across here
        auto* agent = shopper->AddComponent<NavMeshAgent>();
        agent->speed = 1.8f;
        agent->radius = 0.3f;
        agent->SetDestination({0, 0, -12});
        gm->customers = {shopper};
        Ref<SceneObject> alive = shopper;
        // Its nose 6 m from the crossing at 10 m/s: some 13 m short of what it needs to stop.
        SceneObject* car = Car({{-60, 0, 2}, {60, 0, 2}}, 10);
        auto* drive = car->GetComponent<TrafficVehicle>();
        drive->crossing = zebra;
        // Route length to the crossing's centre, less half the zebra, the car's nose and the 6 m
        // wanted: 50.35. The car then starts at x -9.65 with its nose at -7.5, 6 m from the edge
        // at -1.5.
        drive->startDistance = 60 - 1.5f - 2.15f - 6.0f;
        float nearestKerb = 1e9f;
        bool waited = false;
        // `alive` is tested before the plain pointer is used, because the shopper may be gone. The
        // loop ends at z -4.5, half a metre beyond the far kerb, or after 12 s.
        for (int i = 0; i < 600 && alive && shopper->transform().position().z > -4.5f; ++i) {
            engine.Step(0.02f);
            if (!alive) break;
            waited |= agent->isStopped;
            // The lowest z counts only in frames where the car could no longer stop; stepping out
            // once it has passed is allowed.
            if (drive->CannotStopBefore()) nearestKerb = std::min(nearestKerb, shopper->transform().position().z);
        }
        if (look > 0) {
            EXPECT_TRUE(waited);
            EXPECT_GT(nearestKerb, 4.0f) << "kept off the road while the car came on";
            ASSERT_TRUE(alive);
            EXPECT_LT(shopper->transform().position().z, -4.0f) << "then crossed";
            Destroy(shopper);
        } else {
            EXPECT_FALSE(alive) << "taken by a car that could not stop";
            EXPECT_FALSE(waited);
        }
        Destroy(car);
        engine.Step(0.02f);
    }
    // Only the pass without a look counts. The shopper the test itself destroyed after crossing is
    // not one lost on the street.
    EXPECT_EQ(gm->lostCustomerCount(), 1);
}

TEST_F(StreetTest, CustomersLostOnTheStreetAreMadeAgainByNightSoThePoolKeepsItsSize) {
    Controller();
    // Customers made from a template, as the store's are; two looks.
    for (const char* look : {"LookA", "LookB"}) {
        json person = {{"name", look},
                       {"tag", "NPC"},
                       {"components",
                        {{{"type", "CapsuleCollider"}, {"fields", {{"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}}}}},
                         {{"type", "NpcCustomer"}, {"fields", {{"look", look}}}}}}};
        gm->customerTemplates.push_back(engine.templates().Define(look, person));
    }
    SceneObject* group = engine.CreateObject("Customers");
    for (int i = 0; i < 4; ++i) {
        // Alternates the templates, so the pool holds LookA, LookB, LookA, LookB, and a
        // replacement with the wrong look can be told apart.
        SceneObject* c = Instantiate(*gm->customerTemplates[size_t(i % 2)], &group->transform());
        c->name = "Customer";
        c->SetActive(false);
        gm->customersObjectPooling.push_back(c);
    }
    // A short day: 7:00 to 22:00 in 30 s, the night in 12 s; from noon.
    SceneObject* sky = engine.CreateObject("Weather");
    auto* clock = sky->AddComponent<WeatherClock>();
    clock->startingHour = 12;
    clock->dayLengthMinutes = 0.5f;
    clock->nightLengthMinutes = 0.2f;
    clock->changesWeather = false;
    gm->weatherSystem = clock;
    gm->delayTimeToGenerateCustomer = 1e9f;  // the test sends them in
    // The pool has to be filled before this first frame, as the count checked next is expected to
    // be all four.
    engine.Step(0.02f);
    EXPECT_EQ(gm->authoredCustomerCount(), 4);
    SceneObject* car = Car({{-30, 0, 0}, {30, 0, 0}}, 12);
    auto* drive = car->GetComponent<TrafficVehicle>();
    engine.Step(0.02f);  // on its way
    // Counts living customers in both lists together, so one moving from pool to store does not
    // change the number; references to destroyed ones are skipped.
    auto pooled = [&] {
        int n = 0;
        for (auto* list : {&gm->customersObjectPooling, &gm->customers})
            for (auto& r : *list) n += bool(r) && !r->IsDestroying();
        return n;
    };
    for (int day = 0; day < 3; ++day) {
        // By day: two customers sent in and put on the car's way.
        while (gm->timeOfDay != enums::TimeOfDayGame::day) engine.Step(0.02f);
        std::vector<std::string> looksTaken;
        for (int k = 0; k < 2; ++k) {
            gm->CustomersPull();
            Ref<SceneObject> c = gm->customers.back().Get();
            // Noted now, because after the hit there is no customer left to ask.
            looksTaken.push_back(c->GetComponent<NpcCustomer>()->look);
            // Four metres ahead in whichever direction the car is driving. Near a turning point
            // the clamp keeps the customer on the route: with the car at x 25 heading for 30, 29
            // becomes 27.
            Vec3 ahead = car->transform().position() + glm::normalize(drive->velocity()) * 4.0f;
            c->transform().SetPosition({std::clamp(ahead.x, -27.0f, 27.0f), 0, 0});
            // 1.2 s at 12 m/s is 14.4 m, ample for the 4 m between them.
            Run(1.2f);
            EXPECT_FALSE(c) << "day " << day;
        }
        EXPECT_EQ(pooled(), 2) << "day " << day << ": two out of play until the night";
        // Through the night to the next morning.
        while (gm->timeOfDay != enums::TimeOfDayGame::night) engine.Step(0.02f);
        // One more frame after the change to night, so the controller has had its turn before the
        // pool is counted.
        engine.Step(0.02f);
        EXPECT_EQ(pooled(), 4) << "day " << day;
        EXPECT_TRUE(gm->customers.empty());
        // The new ones wait out of sight, in the pool, made alike the ones lost.
        std::vector<std::string> looksNew;
        // Replacements are expected at the end of the pool, so the last two entries are the new
        // ones.
        for (size_t i = gm->customersObjectPooling.size() - 2; i < gm->customersObjectPooling.size(); ++i) {
            SceneObject* c = gm->customersObjectPooling[i].Get();
            EXPECT_FALSE(c->activeSelf());
            EXPECT_EQ(c->transform().parent(), &group->transform());
            looksNew.push_back(c->GetComponent<NpcCustomer>()->look);
        }
        // Compares the order too: the first one lost is the first one made again.
        EXPECT_EQ(looksNew, looksTaken) << "day " << day;
    }
    // Two a day over three days.
    EXPECT_EQ(gm->replacedCustomerCount(), 6);
}
