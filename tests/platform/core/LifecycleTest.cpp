/*
 * Drives a real engine through object creation, stepping, copying and destruction, and checks what
 * components, refs, transforms and paths show at each point. Small components append a line to one
 * shared list when the engine calls them, and the tests compare that list with the exact order
 * expected. The fixture empties the list and builds a fresh engine for each test; a test then adds
 * components, steps the engine and often empties the list again, so that the next comparison
 * covers one stretch only. The Euler angle test at the end needs no engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// Shared by the recording components so that order across objects and classes can be seen. It
// outlives a single test, so SetUp has to empty it.
std::vector<std::string> g_calls;

class Recorder : public Behaviour<Recorder> {
public:
    // Read at the moment of each call, so a name set after AddComponent shows only in the calls
    // that come later.
    std::string label = "r";
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// Has one field of each kind the copy test needs: an object, a component, a list of transforms and
// a plain number.
class Linker : public Behaviour<Linker> {
public:
    Ref<SceneObject> other;
    Ref<Recorder> recorder;
    std::vector<Ref<Transform>> points;
    int count = 0;
    void Fields(FieldVisitor& v) override {
        v("other", other);
        v("recorder", recorder);
        v("points", points);
        v("count", count);
    }
};
// An interface some components implement, as a lower layer names what it needs of a
// higher one; the component has it second, so its pointer is not the Object's.
class Speaker {
public:
    virtual std::string Say() const = 0;

protected:
    // Protected and not virtual, so nobody can delete a component through a Speaker pointer; the
    // interface gives access, not ownership.
    ~Speaker() = default;
};
class Parrot : public Behaviour<Parrot>, public Speaker {
public:
    std::string Say() const override { return "hello"; }
};
// Steps declared every way a class can: the engine calls only the steps a class has.
class Quiet : public Behaviour<Quiet> {};
class Ticker : public Behaviour<Ticker> {
public:
    std::string label = "t";
    void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
};
// Update is private here, but an override is still reached through the public virtual of the base,
// so access must not decide whether the step runs.
class Hidden : public Behaviour<Hidden> {
private:
    void Update() override { g_calls.push_back("h.Update"); }
};
// Its Behaviour base is made for Quiet, which has no steps, so the LateUpdate added here cannot be
// found from that template argument; the test still expects it to be called.
class Louder : public Quiet {  // more steps than the class it comes from
public:
    void LateUpdate() override { g_calls.push_back("l.LateUpdate"); }
};
}  // namespace
MINIMART_COMPONENT(Recorder)
MINIMART_COMPONENT(Linker)
MINIMART_COMPONENT(Quiet)
MINIMART_COMPONENT(Ticker)
MINIMART_COMPONENT(Hidden)
MINIMART_COMPONENT(Parrot)

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    // Declared before the engine, which takes its path: members are built in order and destroyed
    // in reverse, so the folder outlasts the engine.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .dataDir = dir.str()}};
};

TEST_F(CoreTest, LifecycleRunsInOrderAndStartBeforeFirstUpdate) {
    SceneObject* o = engine.CreateObject("A");
    o->AddComponent<Recorder>()->label = "a";  // label set after Awake: Awake sees the default
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    engine.Step(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    // Switching off calls OnDisable, and the step after it adds nothing, since an inactive object
    // gets no updates.
    o->SetActive(false);
    engine.Step(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable"}));
    g_calls.clear();
    // Coming back gives OnEnable alone; Awake and Start do not run a second time.
    o->SetActive(true);
    Destroy(o);
    engine.Step(0.02f);
    // Still updates in the frame it is destroyed; torn down at its end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnEnable", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(CoreTest, EachStepReachesTheComponentsThatHaveItInCreationOrder) {
    SceneObject* o = engine.CreateObject("A");
    EXPECT_EQ(o->AddComponent<Quiet>()->FrameSteps(), 0);
    o->AddComponent<Recorder>()->label = "a";
    o->AddComponent<Ticker>()->label = "t1";
    o->AddComponent<Hidden>();
    o->AddComponent<Louder>();
    // Placed between other recorders, so its removal leaves a gap in the middle that must not
    // disturb the order of the rest.
    Recorder* gone = o->AddComponent<Recorder>();
    gone->label = "gone";
    o->AddComponent<Ticker>()->label = "t2";
    o->AddComponent<Recorder>()->label = "b";
    Destroy(gone);
    engine.Step(0.02f);  // the first frame starts them; `gone` goes at its end
    g_calls.clear();
    engine.Step(0.02f);
    // Each phase passes over all components before the next begins: both tickers, then every
    // Update, then every LateUpdate. Within a phase creation order holds, so h comes between a and
    // b although the classes differ.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t1.FixedUpdate", "t2.FixedUpdate", "a.Update", "h.Update",
                                                 "b.Update", "a.LateUpdate", "l.LateUpdate", "b.LateUpdate"}));
}

TEST_F(CoreTest, InactiveObjectWakesOnFirstActivation) {
    SceneObject* parent = engine.CreateObject("P");
    // Switched off before the child exists, so the child has never been active when its component
    // is added and no callback runs.
    parent->SetActive(false);
    SceneObject* child = engine.CreateObject("C", &parent->transform());
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // The child wakes inside this call; no Step is needed. Start is absent from the list because
    // it waits for a frame.
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(CoreTest, RefReadsEmptyAfterDestructionAtEndOfFrame) {
    SceneObject* o = engine.CreateObject("A");
    Ref<SceneObject> ref(o);
    Ref<Recorder> rec(o->AddComponent<Recorder>());
    Destroy(o);
    EXPECT_TRUE(ref);  // deferred
    engine.Step(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rec);
    EXPECT_EQ(ref.Get(), nullptr);
    Destroy(ref.Get());  // destroying nothing is harmless
    engine.Step(0.02f);
}

TEST_F(CoreTest, RefToAnInterfaceFindsTheComponentThatHasItAndReadsEmptyAfterDestruction) {
    SceneObject* o = engine.CreateObject("Bird");
    o->AddComponent<Recorder>();
    auto* parrot = o->AddComponent<Parrot>();
    Ref<Speaker> byObject;
    // The Recorder added first is no Speaker, so the search has to go past it to the Parrot. An
    // object with no match, like Stone below, returns false and leaves the ref empty.
    ASSERT_TRUE(byObject.AssignObject(o));  // as a scene file names it: the object's path
    EXPECT_EQ(byObject.Get(), static_cast<Speaker*>(parrot));
    EXPECT_EQ(byObject->Say(), "hello");
    Ref<Speaker> direct(parrot);
    // Target gives the component as an Object while Get gives it as a Speaker; they are two
    // addresses within one component.
    EXPECT_EQ(direct.Target(), static_cast<Object*>(parrot));
    Ref<Speaker> none;
    EXPECT_FALSE(none.AssignObject(engine.CreateObject("Stone")));
    EXPECT_FALSE(none);
    Destroy(o);
    engine.Step(0.02f);
    EXPECT_FALSE(byObject);
    EXPECT_EQ(direct.Get(), nullptr);
}

TEST_F(CoreTest, DestroyedChildStillListedInAVectorDoesNotCrash) {
    SceneObject* parent = engine.CreateObject("P");
    SceneObject* child = engine.CreateObject("C", &parent->transform());
    std::vector<Ref<SceneObject>> list{child, parent};
    // Only the parent is destroyed, but the child goes with it, so both refs in the list must read
    // empty.
    Destroy(parent);
    engine.Step(0.02f);
    for (auto& r : list) EXPECT_FALSE(r);
    EXPECT_EQ(engine.activeScene().FindPath("P/C"), nullptr);
}

TEST_F(CoreTest, InstantiateRemapsReferencesIntoTheCopy) {
    SceneObject* outside = engine.CreateObject("Outside");
    SceneObject* root = engine.CreateObject("Box");
    SceneObject* lid = engine.CreateObject("Lid", &root->transform());
    lid->transform().SetLocalPosition({0, 1, 0});
    auto* rec = lid->AddComponent<Recorder>();
    auto* link = root->AddComponent<Linker>();
    link->other = lid;
    link->recorder = rec;
    // One point lies inside the copied tree and one outside it: the first must lead to the copy's
    // lid, the second must stay as it is.
    link->points = {&lid->transform(), &outside->transform()};
    link->count = 9;

    SceneObject* copy = Instantiate(*root, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(copy->name, "Box");
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    SceneObject* copyLid = copy->transform().GetChild(0)->Owner();
    EXPECT_EQ(cl->other.Get(), copyLid);
    EXPECT_EQ(cl->recorder.Get(), copyLid->GetComponent<Recorder>());
    EXPECT_EQ(cl->points[0].Get(), &copyLid->transform());
    EXPECT_EQ(cl->points[1].Get(), &outside->transform());  // outside references stay
    EXPECT_EQ(cl->count, 9);
    // The copy's root stands at (5,0,0) unturned and the lid keeps its local (0,1,0), which gives
    // (5,1,0) in the world.
    EXPECT_FLOAT_EQ(copyLid->transform().position().x, 5);
    EXPECT_FLOAT_EQ(copyLid->transform().position().y, 1);
}

TEST_F(CoreTest, ReparentKeepsOrResetsWorldPlacement) {
    SceneObject* a = engine.CreateObject("A");
    a->transform().SetPosition({10, 0, 0});
    a->transform().SetLocalEulerAngles({0, 90, 0});
    SceneObject* b = engine.CreateObject("B");
    b->transform().SetPosition({10, 0, 5});
    // With true the world position is kept, so the local one has to be worked out anew under the
    // moved and turned parent.
    b->transform().SetParent(&a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform().position(), Vec3(10, 0, 5)), 0, 1e-4);
    SceneObject* c = engine.CreateObject("C");
    c->transform().SetLocalPosition({0, 0, 1});
    // With false the local values are kept and the world position changes: (0,0,1) turns to
    // (1,0,0), and the parent's (10,0,0) makes it (11,0,0).
    c->transform().SetParent(&a->transform(), false);
    // Local (0,0,1) under a parent turned 90 degrees about Y points along +X.
    EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(11, 0, 0)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(a->transform().forward(), Vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_EQ(engine.activeScene().FindPath("A/C"), c);
}

TEST_F(CoreTest, PathsPickTheIthOfSameNamedChildren) {
    SceneObject* root = engine.CreateObject("Store");
    engine.CreateObject("Box", &root->transform());
    SceneObject* second = engine.CreateObject("Box", &root->transform());
    // The index counts from zero among children of the same name, so [1] is the second Box and [2]
    // finds nothing. Path writes the same form, so its result can be looked up again.
    EXPECT_EQ(engine.activeScene().FindPath("Store/Box[1]"), second);
    EXPECT_EQ(second->Path(), "Store/Box[1]");
    EXPECT_EQ(engine.activeScene().FindPath("Store/Box[2]"), nullptr);
    EXPECT_EQ(engine.activeScene().Find("Box"), engine.activeScene().FindPath("Store/Box[0]"));
}

TEST(EulerTest, RoundTripsAndReadsBackInRange) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 90, 0}, {0, 90, 0}},   {{0, -90, 0}, {0, 270, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{-10, 370, 0}, {350, 10, 0}}, {{0, 180, 0}, {0, 180, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    // Angles are compared as they read back, not as given: -90 returns as 270, and (-10,370,0) as
    // (350,10,0).
    for (auto& c : cases) {
        Vec3 e = EulerFromQuat(QuatFromEuler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper end is excluded, so a full turn has to read as 0, never as 360.
            EXPECT_LT(e[i], 360.0f);
        }
        EXPECT_NEAR(glm::distance(e, c.out), 0, 1e-2) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    // Z first, then Y: the roll turns +X to +Y, which the yaw leaves alone.
    Quat q = QuatFromEuler({0, 90, 90});
    EXPECT_NEAR(glm::distance(q * Vec3(1, 0, 0), Vec3(0, 1, 0)), 0, 1e-5);
    // The roll about Z leaves +Z alone and the yaw turns it to +X. In the other order it would end
    // at +Y.
    EXPECT_NEAR(glm::distance(q * Vec3(0, 0, 1), Vec3(1, 0, 0)), 0, 1e-5);
}
