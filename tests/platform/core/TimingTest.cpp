#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
class TimedTicker : public Behaviour<TimedTicker> {
public:
    std::vector<std::string> log;
    int invoked = 0;
    Routine Child() {
        log.push_back("child-start");
        co_await WaitForSeconds(0.5f);
        log.push_back("child-end");
    }
    Routine Main() {
        log.push_back("start");
        co_await WaitForSeconds(1.0f);
        log.push_back("after-1s");
        co_await NextFrame();
        log.push_back("next-frame");
        co_await Child();
        log.push_back("after-child");
        co_await EndOfFrame();
        log.push_back("end-of-frame");
    }
    Routine Forever() {
        for (;;) {
            co_await WaitForSeconds(0.1f);
            log.push_back("tick");
        }
    }
    void Bump() { ++invoked; }
    void Repeat() {
        ++invoked;
        Invoke(&TimedTicker::Repeat, 0.2f, "Repeat");
    }
    Routine WaitThen(float seconds) {
        co_await WaitForSeconds(seconds);
        log.push_back("waited");
    }
    Routine Throws() {
        log.push_back("child");
        co_await NextFrame();
        throw std::runtime_error("the shelf is gone");
    }
    Routine Parent() {
        co_await Throws();
        log.push_back("parent-resumed");
    }
    Routine GrandParent() {
        co_await Parent();
        log.push_back("grandparent-resumed");
    }
    Routine Catches() {
        try {
            co_await Throws();
        } catch (const std::exception& e) {
            log.push_back(std::string("caught: ") + e.what());
        }
        co_await NextFrame();
        log.push_back("went on");
    }
};
}  // namespace
MINIMART_COMPONENT(TimedTicker)

class TimingTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    TimedTicker* t = engine.CreateObject("T")->AddComponent<TimedTicker>();
    int StepsUntil(const std::string& entry, float dt, int max = 100000) {
        for (int i = 1; i <= max; ++i) {
            engine.Step(dt);
            if (std::find(t->log.begin(), t->log.end(), entry) != t->log.end()) return i;
        }
        return -1;
    }
};

TEST_F(TimingTest, RoutineWaitsInScaledTimeAndRunsNestedRoutines) {
    t->StartCoroutine(t->Main());
    EXPECT_EQ(t->log, (std::vector<std::string>{"start"}));  // runs at once up to its first wait
    // Four frames of 0.25 s make up the 1 s wait.
    EXPECT_EQ(StepsUntil("after-1s", 0.25f), 4);
    engine.Step(0.25f);
    EXPECT_EQ(t->log.back(), "child-start");  // next frame, then straight into the child
    // The child waits 0.5 s, which is two frames of 0.25 s.
    EXPECT_EQ(StepsUntil("after-child", 0.25f), 2);
    EXPECT_EQ(t->log.back(), "end-of-frame");  // same frame, after the routine step
}

TEST_F(TimingTest, PausedTimeScaleCrawls) {
    Time::SetTimeScale(0.001f);
    t->StartCoroutine(t->Main());
    // 1 s of game time at 0.001 takes 1000 s of real frames: 50,000 frames of 0.02 s.
    int frames = StepsUntil("after-1s", 0.02f, 60000);
    EXPECT_NEAR(frames, 50000, 2);
    t->Invoke(&TimedTicker::Bump, 0.001f, "Bump");
    engine.Step(0.02f);  // 0.00002 s of game time: not yet
    EXPECT_EQ(t->invoked, 0);
    for (int i = 0; i < 60; ++i) engine.Step(0.02f);
    EXPECT_EQ(t->invoked, 1);
}

// Fixed frame durations add up exactly: a wait, a delayed call and a tween of N frames' worth of
// time all end on frame N, at full speed and paused, at 50, 60, 30 and 144 frames a second,
// and the clocks read the sums to the tick (frame times that are no whole number of ticks
// carry their fraction over instead of losing it every frame).
TEST_F(TimingTest, FixedFramesAddUpExactly) {
    struct Case {
        float dt, scale, seconds;
        int frames;
    } cases[] = {{0.02f, 1, 0.2f, 10},        {0.02f, 1, 0.1f, 5},       {1 / 60.0f, 1, 0.5f, 30},
                 {0.02f, 0.001f, 0.0002f, 10}, {0.02f, 1, 2.0f, 100},     {1 / 30.0f, 1, 0.2f, 6},
                 {1 / 30.0f, 1, 1.0f, 30},     {1 / 144.0f, 1, 1.0f, 144}, {1 / 144.0f, 1, 0.25f, 36}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.scale << " wait " << c.seconds);
        t->log.clear();
        t->invoked = 0;
        Time::SetTimeScale(c.scale);
        double startScaled = engine.time().time, startReal = engine.time().unscaledTime;
        bool tweenDone = false;
        int tweenFrame = -1, invokeFrame = -1;
        t->StartCoroutine(t->WaitThen(c.seconds));
        t->Invoke(&TimedTicker::Bump, c.seconds, "Bump");
        DOMove(t->transform(), {1, 0, 0}, c.seconds).OnComplete([&] { tweenDone = true; });
        int waitFrame = -1;
        for (int i = 1; i <= c.frames + 2; ++i) {
            engine.Step(c.dt);
            if (waitFrame < 0 && !t->log.empty()) waitFrame = i;
            if (invokeFrame < 0 && t->invoked) invokeFrame = i;
            if (tweenFrame < 0 && tweenDone) tweenFrame = i;
        }
        EXPECT_EQ(waitFrame, c.frames);
        EXPECT_EQ(invokeFrame, c.frames);
        EXPECT_EQ(tweenFrame, c.frames);
        int n = c.frames + 2;
        const double ticks = double(kTicksPerSecond) * n * double(c.dt);
        EXPECT_NEAR(double(SecondsToTicks(engine.time().unscaledTime - startReal)), ticks, 1.0);
        EXPECT_NEAR(double(SecondsToTicks(engine.time().time - startScaled)), ticks * c.scale, 1.0);
    }
}

// A delayed call that schedules itself again keeps its rate whatever the frames: the next one
// counts from when this one was due, so a late frame (a hitch, frames that do not divide the
// delay) does not push every later call back.
TEST_F(TimingTest, ADelayedCallThatRepeatsItselfKeepsItsRate) {
    struct Case {
        const char* what;
        float first, dt;
    } cases[] = {{"50 Hz", 0.02f, 0.02f},
                 {"144 Hz", 1 / 144.0f, 1 / 144.0f},
                 {"a 0.25 s hitch, then 60 Hz", 0.25f, 1 / 60.0f},
                 {"10 Hz, the window's slowest", 0.1f, 0.1f},
                 {"0.15 s frames", 0.15f, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->CancelInvoke();
        t->invoked = 0;
        t->Invoke(&TimedTicker::Repeat, 0.2f, "Repeat");
        const double start = engine.time().time;
        engine.Step(c.first);
        while (engine.time().time - start < 2.0 - 1e-6) engine.Step(c.dt);
        EXPECT_EQ(t->invoked, 10);  // at 0.2, 0.4, ... 2.0 s
    }
}

TEST_F(TimingTest, RoutinesEndWithTheirObjectAndOnDeactivation) {
    t->StartCoroutine(t->Forever());
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_EQ(t->log.size(), 5u);
    t->gameObject().SetActive(false);
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
    EXPECT_EQ(t->log.size(), 5u);
    t->gameObject().SetActive(true);
    t->StartCoroutine(t->Forever());
    t->Invoke(&TimedTicker::Bump, 0.05f, "Bump");
    Destroy(&t->gameObject());
    engine.Step(0.1f);  // destroyed at the end of this frame
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
    for (int i = 0; i < 5; ++i) engine.Step(0.1f);
}

// A routine run by another that throws ends the one awaiting it (and so on up), logged once at
// the top, instead of handing back as if it had done its part; a routine may catch it.
TEST_F(TimingTest, AChildRoutineThatThrowsEndsItsParentsWithTheErrorLogged) {
    struct Case {
        const char* what;
        Routine (*start)(TimedTicker&);
        std::vector<std::string> log;
        size_t errors;
    };
    const Case cases[] = {
        {"parent", [](TimedTicker& k) { return k.Parent(); }, {"child"}, 1},
        {"grandparent", [](TimedTicker& k) { return k.GrandParent(); }, {"child"}, 1},
        {"a parent that catches",
         [](TimedTicker& k) { return k.Catches(); },
         {"child", "caught: the shelf is gone", "went on"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->log.clear();
        LogCapture logged;
        t->StartCoroutine(c.start(*t));
        for (int i = 0; i < 5; ++i) engine.Step(0.1f);
        EXPECT_EQ(t->log, c.log);
        EXPECT_EQ(logged.Count(LogLevel::Error), c.errors);
        EXPECT_EQ(logged.Contains(LogLevel::Error, "the shelf is gone"), c.errors > 0);
        EXPECT_EQ(engine.routines().LiveCount(), 0u);
    }
}

TEST_F(TimingTest, StopAllCoroutinesAndDelayedCallCancel) {
    t->StartCoroutine(t->Forever());
    t->Invoke(&TimedTicker::Bump, 0.3f, "Bump");
    EXPECT_TRUE(t->IsInvoking());
    t->StopAllCoroutines();
    t->CancelInvoke();
    for (int i = 0; i < 10; ++i) engine.Step(0.1f);
    EXPECT_TRUE(t->log.empty());
    EXPECT_EQ(t->invoked, 0);
}

TEST_F(TimingTest, TweensReachTheirEndAndEase) {
    struct Case {
        Ease ease;
        float atHalf;
    } cases[] = {{Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutQuad, 0.75f}, {Ease::InOutQuad, 0.5f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(EaseValue(c.ease, 0.5f), c.atHalf);
    // At one half this curve equals the linear one, so a second point is needed: 2 * 0.25 * 0.25 =
    // 0.125.
    EXPECT_FLOAT_EQ(EaseValue(Ease::InOutQuad, 0.25f), 0.125f);

    Transform& tr = t->transform();
    bool done = false;
    DOMove(tr, {4, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    engine.Step(0.5f);
    EXPECT_NEAR(tr.position().x, 2.0f, 1e-5);
    // The total of 1.1 s overshoots the 1 s tween, and the position must still stop at the end
    // value.
    engine.Step(0.6f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(tr.position().x, 4.0f);

    // A jump rises above both ends on the way and lands exactly.
    DOJump(tr, {4, 0, 2}, 0.5f, 1, 0.4f);
    engine.Step(0.2f);
    // Halfway through the 0.4 s jump it is near the top of its 0.5 arc.
    EXPECT_GT(tr.position().y, 0.3f);
    engine.Step(0.2f);
    EXPECT_NEAR(glm::distance(tr.position(), Vec3(4, 0, 2)), 0, 1e-5);

    // Rotations take the shortest way: 350 degrees from 0 is a small turn backwards.
    DORotate(tr, {0, 350, 0}, 1.0f).SetEase(Ease::Linear);
    engine.Step(0.5f);
    // Half of the 10 degree turn backwards is -5, which reads as 355; the long way round would
    // give 175.
    EXPECT_NEAR(tr.eulerAngles().y, 355.0f, 1e-2);
    engine.Step(0.5f);
    EXPECT_NEAR(tr.eulerAngles().y, 350.0f, 1e-2);
}

TEST_F(TimingTest, TweenOfADestroyedObjectEndsQuietly) {
    bool done = false;
    DOMove(t->transform(), {1, 1, 1}, 1.0f).OnComplete([&] { done = true; });
    Destroy(&t->gameObject());
    // Two seconds, twice the tween's length, so a completion that was still pending would have
    // fired.
    for (int i = 0; i < 10; ++i) engine.Step(0.2f);
    EXPECT_FALSE(done);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

TEST_F(TimingTest, EventAddRemoveByIdentityAndSkipsDestroyed) {
    Event<> ev;
    TimedTicker* other = engine.CreateObject("U")->AddComponent<TimedTicker>();
    ev.Add(t, &TimedTicker::Bump);
    ev.Add(other, &TimedTicker::Bump);
    ev.Invoke();
    ev.Remove(t, &TimedTicker::Bump);
    ev.Invoke();
    EXPECT_EQ(t->invoked, 1);
    EXPECT_EQ(other->invoked, 2);
    Destroy(&other->gameObject());
    engine.Step(0.02f);
    ev.Invoke();  // the destroyed listener is skipped
    EXPECT_EQ(ev.Count(), 0u);
}

// The whole-number range leaves out its upper bound, while the float range may return it. The
// argument types choose between the two.
TEST(RandomTest, RangesFollowTheirRules) {
    RandomSource r(3);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Range(0, 3);
        EXPECT_TRUE(v >= 0 && v < 3);
        float f = r.Range(1.0f, 1.9f);
        EXPECT_TRUE(f >= 1.0f && f <= 1.9f);
    }
    EXPECT_EQ(r.Range(0, 0), 0);  // an empty range gives its lower bound
    EXPECT_EQ(r.Range(5, 2), 5);
    // Two sources with the same seed must give the same sequence.
    RandomSource a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}
