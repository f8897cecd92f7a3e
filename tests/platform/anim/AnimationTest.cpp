/*
 * Tests animation from single clip keys up to the shipped customer character. The clip tests
 * sample parsed JSON directly, while the fixture builds a small Char/Arm/Hand figure whose parts
 * the clips find by name, steps it in 0.02 s frames and reads the pose back from its transforms.
 * States, triggers and blends are followed through Animator, and named clips without a controller
 * through Animation. Loaded data sits in the shared AnimationLibrary, which is cleared around the
 * animator tests so that one cannot lean on what another loaded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
// Folds angles above 180 to negative ones, so that a tiny turn backwards reads as -0.1 and not
// 359.9, which would fail a comparison with 0.
float AngleX(const Transform& t) {
    float x = t.localEulerAngles().x;
    return x > 180 ? x - 360 : x;
}
float AngleZ(const Transform& t) {
    float z = t.localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}
}  // namespace

TEST(AnimationClipTest, KeysInterpolateAndHoldAtTheEnds) {
    std::string error;
    auto clip = AnimationClip::FromJson(
        "c", nlohmann::json::parse(R"({"length": 2, "tracks": {"A": {"position": [[0, 0, 0, 0], [2, 4, 0, 0]],
                                                                     "rotation": [[1, 0, 0, 0], [2, 0, 90, 0]]}}})"),
        error);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(error.empty()) << error;
    // Each key is a time followed by three values. Position goes from 0 to 4 in 2 s, so 0.5 s
    // gives 1; rotation has no key before 1 s, so it holds 0 until then and reaches 45, half of
    // 90, at 1.5 s. Times of -1 and 3 take the nearest end key.
    const ClipTrack& t = clip->tracks[0];
    struct Case {
        float time, x, yaw;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.5f, 1, 0}, {1, 2, 0}, {1.5f, 3, 45}, {2, 4, 90}, {3, 4, 90}};
    for (auto& c : cases) {
        EXPECT_NEAR(AnimationClip::SamplePosition(t, c.time)->x, c.x, 1e-4f) << c.time;
        EXPECT_NEAR(EulerFromQuat(*AnimationClip::SampleRotation(t, c.time)).y, c.yaw, 1e-2f) << c.time;
    }
}

TEST(AnimationClipTest, BadKeysAreReportedAndSkipped) {
    std::string error;
    auto clip = AnimationClip::FromJson(
        "c", nlohmann::json::parse(R"({"length": 1, "tracks": {"A": {"position": [[0, 1], [1, 1, 2, 3]]}}})"),
        error);
    ASSERT_TRUE(clip);
    // The first key has a time but only one coordinate. The clip is still returned with the good
    // key, so a caller has to look at the error text as well as the pointer.
    EXPECT_NE(error.find("position key"), std::string::npos);
    EXPECT_EQ(clip->tracks[0].position.size(), 1u);
}

class AnimatorTest : public ::testing::Test {
protected:
    // Runs after the engine member is built but before a character is made, so controllers and
    // clips are loaded afresh for the test.
    void SetUp() override { AnimationLibrary::Clear(); }
    void TearDown() override { AnimationLibrary::Clear(); }
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .contentDir = MINIMART_TEST_DATA, .dataDir = dir.str()}};

    Animator* Character(const std::string& controller) {
        SceneObject* root = engine.CreateObject("Char");
        SceneObject* arm = engine.CreateObject("Arm", &root->transform());
        SceneObject* hand = engine.CreateObject("Hand", &arm->transform());
        // An offset other than zero makes the built pose recognisable: a hand that went back to
        // the origin instead of to its own place would be caught.
        hand->transform().SetLocalPosition({0, -1, 0});
        auto* a = root->AddComponent<Animator>();
        a->controller = controller;
        return a;
    }
    Transform& Arm(Animator* a) { return *a->transform().Find("Arm"); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Step(0.02f);
    }
};

TEST_F(AnimatorTest, SpeedBlendsBetweenStillAndSwing) {
    Animator* a = Character("Test");
    Run(1);
    EXPECT_EQ(a->CurrentStateName(), "Move");
    struct Case {
        // The arm swings 20 degrees for each unit of speed up to 4; a speed of 9 is held at the
        // same 80. One frame is enough for the blend to follow.
        float speed, angle;
    } cases[] = {{0, 0}, {1, 20}, {2, 40}, {4, 80}, {9, 80}};
    for (auto& c : cases) {
        a->SetFloat("Speed", c.speed);
        Run(1);
        EXPECT_NEAR(AngleX(Arm(a)), c.angle, 0.5f) << c.speed;
    }
}

TEST_F(AnimatorTest, ATriggerFiresOnceAndTheGestureReturnsToTheDefaultState) {
    Animator* a = Character("Test");
    Run(1);
    a->SetTrigger("Wave");
    EXPECT_TRUE(a->GetTrigger("Wave"));
    // The trigger stays set until a frame runs; the transition that it causes then clears it.
    Run(1);
    EXPECT_EQ(a->CurrentStateName(), "Raise");
    EXPECT_FALSE(a->GetTrigger("Wave"));  // used up
    Run(12);                              // 0.26 s into a 0.5 s raise: half way
    // 13 frames of 0.02 s make 0.26 s, and 90 x 0.52 is about 47 degrees. The arm turns 3.6
    // degrees a frame, so the tolerance allows roughly one frame of difference.
    EXPECT_NEAR(AngleZ(Arm(a)), 90 * 0.26f / 0.5f, 4.0f);
    EXPECT_NEAR(a->transform().Find("Arm/Hand")->localPosition().y, -1.0f - 0.26f / 0.5f, 0.05f);
    // 28 frames in all make 0.56 s, past the end of the 0.5 s raise.
    Run(15);
    EXPECT_EQ(a->CurrentStateName(), "Move");
    // Parts a state does not animate go back to where they were built.
    EXPECT_NEAR(a->transform().Find("Arm/Hand")->localPosition().y, -1.0f, 1e-5f);

    // A reset trigger fires nothing.
    a->SetTrigger("Wave");
    // Reset before a frame has run, so no transition has seen the trigger yet.
    a->ResetTrigger("Wave");
    Run(2);
    EXPECT_EQ(a->CurrentStateName(), "Move");
}

TEST_F(AnimatorTest, ABoolHoldsAStateAndPlayJumpsToAnyState) {
    Animator* a = Character("Test");
    Run(1);
    a->SetBool("Hold", true);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(), "Hold");
    // Unlike a trigger, the bool is not used up: the state lasts as long as it is true and ends in
    // the frame after it is cleared.
    Run(20);
    EXPECT_EQ(a->CurrentStateName(), "Hold");
    a->SetBool("Hold", false);
    Run(1);
    EXPECT_EQ(a->CurrentStateName(), "Move");

    a->Play("Raise");
    // Play takes effect at once, without a transition or a frame, and starts the state from its
    // beginning.
    EXPECT_EQ(a->CurrentStateName(), "Raise");
    EXPECT_NEAR(a->CurrentNormalizedTime(), 0, 1e-6f);
    Run(5);
    EXPECT_EQ(a->CurrentStateName(), "Raise");
    EXPECT_GT(a->CurrentNormalizedTime(), 0.1f);
}

TEST_F(AnimatorTest, ACloneAnimatesItsOwnParts) {
    Animator* a = Character("Test");
    Run(1);
    Animator* b = engine.Instantiate(a->gameObject())->GetComponent<Animator>();
    a->SetFloat("Speed", 4);
    b->Play("Raise");
    // 0.6 s is enough for the clone's raise to finish. The angles then show that neither figure
    // moved the other: the original's speed did not swing the clone, and the clone's raise did not
    // lift the original.
    Run(30);
    EXPECT_NEAR(AngleX(Arm(a)), 80, 0.5f);
    EXPECT_NEAR(AngleX(Arm(b)), 0, 0.5f);
    EXPECT_EQ(b->CurrentStateName(), "Move");  // the raise played out on the clone
    EXPECT_NEAR(AngleZ(Arm(a)), 0, 0.5f);
}

TEST_F(AnimatorTest, UnknownNamesAndBrokenFilesAreLoggedNotFatal) {
    LogCapture log;
    Animator* a = Character("Test");
    Run(1);
    a->Play("Nope");
    a->SetFloat("Nope", 1);
    a->SetFloat("Nope", 1);
    EXPECT_EQ(a->CurrentStateName(), "Move");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no state 'Nope'"));
    // One warning is for the state and one for the parameter; the second SetFloat with the same
    // unknown name adds none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // each problem once

    Animator* b = Character("Broken");
    Animator* c = Character("Absent");
    Run(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.controller.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Absent.controller.json"));
    // A controller that cannot be loaded leaves the animator without a state, so its name is empty
    // while the frames go on.
    EXPECT_EQ(b->CurrentStateName(), "");
    EXPECT_EQ(c->CurrentStateName(), "");
}

TEST_F(AnimatorTest, TheClipPlayerPlaysNamedClipsOnceAndHoldsTheEnd) {
    SceneObject* box = engine.CreateObject("Box");
    SceneObject* arm = engine.CreateObject("Arm", &box->transform());
    engine.CreateObject("Hand", &arm->transform());
    auto* anim = box->AddComponent<Animation>();
    // Each pair gives the name used in Play and then the clip behind it, so "Open" plays the clip
    // "Raise".
    anim->clips = {{"Open", "Raise"}, {"Close_0", "Still"}};
    LogCapture log;
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
    ASSERT_TRUE(anim->Play("Open"));
    EXPECT_TRUE(anim->IsPlaying("Open"));
    // 40 frames are 0.8 s, longer than the 0.5 s clip: playing has ended, yet the arm stays at the
    // last key's 90 degrees.
    Run(40);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(AngleZ(arm->transform()), 90, 0.1f);
    ASSERT_TRUE(anim->Play("Close_0"));
    Run(1);
    EXPECT_NEAR(AngleZ(arm->transform()), 0, 0.1f);
}

// The shipped characters: every state the customers use has its clip, and the
// character's parts are all there.
TEST(ShippedAnimationTest, TheCustomerControllerAndCharacterFitTogether) {
    // This test has no fixture, so it clears the shared library itself at both ends.
    AnimationLibrary::Clear();
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 7, .dataDir = dir.str()}};
    // The capture is open while the character is instantiated and played, so the zero counts at
    // the end cover problems from both.
    LogCapture log;
    SceneObject* tpl = engine.templates().Get("YardCharacter");
    ASSERT_TRUE(tpl);
    SceneObject* ch = engine.Instantiate(*tpl);
    auto* a = ch->GetComponent<Animator>();
    ASSERT_TRUE(a);
    engine.Step(0.02f);
    const AnimatorController* ctl = a->controllerData();
    ASSERT_TRUE(ctl);
    for (const char* s : {"Locomotion", "PickUp", "Pick Up Medium", "PickUpLow", "HandMoney", "Expensive",
                          "Thanks", "Thanks Wave", "Thanks Bow", "Dance", "Dance Point", "Dance Jump"})
        EXPECT_GE(ctl->FindState(s), 0) << s;
    // A state can exist while the clip of one of its motions was not found, so finding the states
    // by name is not enough.
    for (const auto& st : ctl->states)
        for (const auto& m : st.motions) EXPECT_TRUE(m.resolved) << st.name;
    for (const char* s :
         {"Thanks", "Thanks Wave", "Thanks Bow", "Dance", "Dance Point", "Dance Jump", "Expensive"}) {
        // Each gesture runs for 0.6 s so that its clips are applied to the character's parts;
        // anything logged on the way fails the final counts.
        a->Play(s);
        for (int i = 0; i < 30; ++i) engine.Step(0.02f);
    }
    a->SetBool("HandMoney", true);
    engine.Step(0.02f);
    EXPECT_EQ(a->CurrentStateName(), "HandMoney");
    // The HandMoney bool is still true here, and the trigger must be able to leave that state all
    // the same.
    a->SetTrigger("PickUpLow");
    engine.Step(0.02f);
    EXPECT_EQ(a->CurrentStateName(), "PickUpLow");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    AnimationLibrary::Clear();
}
