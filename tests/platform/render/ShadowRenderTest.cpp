// The shadow maps on real OpenGL (Mesa's software renderer under Xvfb): a ground, a post
// standing on it and a roof that can be put over it, lit by a sun high in the sky.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

// (The leak check of this program is turned off in ShowroomRenderTest.cpp, for Mesa's sake.)

namespace {
constexpr int kW = 320, kH = 240;
}  // namespace

class ShadowRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    Light* sun = nullptr;
    SceneObject* roof = nullptr;
    SceneObject* post = nullptr;
    int64_t maxShadowTriangles = 0;  // the most shadow triangles of one frame in the last Steps

    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();
        AddCamera({.at = Vec3(0, 5, -7), .target = Vec3(0, 0, 0)});
        sun = AddSun(Vec3(0.6f, -1, 0.4f));
        sun->shadowStrength = 1;

        AddMesh("Ground", nullptr, Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12), Vec4(0.8f, 0.8f, 0.8f, 1));
        post = engine->CreateObject("Post");
        post->transform().SetPosition(Vec3(0, 1, 0));
        post->AddComponent<MeshRenderer>()->mesh = "Cylinder";
        post->transform().SetLocalScale(Vec3(0.6f, 2, 0.6f));
        roof = engine->CreateObject("Roof");
        roof->transform().SetPosition(Vec3(0, 3.5f, 0));
        roof->transform().SetLocalScale(Vec3(8, 0.2f, 8));
        roof->AddComponent<MeshRenderer>();
        roof->SetActive(false);
        Steps(40);  // everything has stood still long enough for the cached map
    }
    void Steps(int n) {
        maxShadowTriangles = 0;
        for (int i = 0; i < n; ++i) {
            engine->Step(1.0f / 60);
            maxShadowTriangles = std::max(maxShadowTriangles, rs->stats().shadowTriangles);
        }
    }
    int Redraws() const { return rs->gl()->staticShadowRedraws; }
    int Patches() const { return rs->gl()->staticShadowPatches; }
    // Brightness of the ground at a world point.
    float GroundAt(Vec3 p) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        Vec3 s = Camera::main()->WorldToScreenPoint(p);
        const uint8_t* c = &px[(size_t(s.y) * size_t(w) + size_t(s.x)) * 4];
        return float(c[0] + c[1] + c[2]) / (3 * 255.0f);
    }
    // Where the post's shadow falls on the ground: the shadow of its axis 1.5 m up.
    Vec3 ShadowSpot() const { return Vec3(0, 1.5f, 0) + sun->direction() / -sun->direction().y * 1.5f; }
};

TEST_F(ShadowRenderTest, StillShadowsAreDrawnOnceWhileTheSunCreepsAndFollowItWhenItTurns) {
    ASSERT_LT(GroundAt(ShadowSpot()), GroundAt(Vec3(-3, 0, 2)) - 0.2f) << "the post casts";
    int drawn = Redraws();
    Transform& t = sun->transform();
    // A sun crossing the sky: a few hundredths of a degree a frame.
    for (int i = 0; i < 6; ++i) {
        t.SetRotation(t.rotation() * QuatFromEuler(Vec3(0.04f, 0, 0)));
        Steps(1);
    }
    EXPECT_EQ(Redraws(), drawn) << "nothing moved far enough to draw the still map again";
    EXPECT_EQ(maxShadowTriangles, 0);
    t.SetRotation(t.rotation() * QuatFromEuler(Vec3(0, 4, 0)));
    Steps(1);
    EXPECT_EQ(Redraws(), drawn + 1) << "a turned sun moves the shadows";
    EXPECT_LT(GroundAt(ShadowSpot()), GroundAt(Vec3(-3, 0, 2)) - 0.2f);
}

TEST_F(ShadowRenderTest, CastersHiddenFromTheLightUnderARoofAreLeftOutOfTheMap) {
    // Each change of what stands still draws the cached map again, once.
    post->SetActive(false);
    Steps(2);
    int64_t groundOnly = maxShadowTriangles;
    post->SetActive(true);
    Steps(2);
    ASSERT_GT(maxShadowTriangles, groundOnly) << "in the open the post is drawn into the map";
    float lit = GroundAt(Vec3(-4.5f, 0, 4.5f));

    roof->SetActive(true);
    Steps(40);  // new, it goes straight into the cached map
    EXPECT_EQ(maxShadowTriangles, groundOnly + 12) << "the roof's box is added, the post under it left out";
    // Under the roof's shadow the post's spot is as dark as the ground beside it; out in the
    // sun the ground stays as it was.
    Vec3 besideInShade(1.5f, 0, 0.5f);
    EXPECT_NEAR(GroundAt(ShadowSpot()), GroundAt(besideInShade), 0.02f);
    EXPECT_LT(GroundAt(besideInShade), lit - 0.2f);
    EXPECT_NEAR(GroundAt(Vec3(-4.5f, 0, 4.5f)), lit, 0.02f);
}

TEST_F(ShadowRenderTest, AMovingCasterWhoseShadowFallsOutOfViewIsNotDrawnIntoTheMovingMap) {
    SceneObject* walker = engine->CreateObject("Walker");
    walker->AddComponent<MeshRenderer>();
    struct Case {
        const char* where;
        Vec3 position;
        bool drawn;
    };
    // The camera stands at z = -7 looking down at the origin; the sun is high.
    const Case cases[] = {
        {"in front of the camera", Vec3(1, 0.5f, 1), true},
        {"behind the camera", Vec3(0, 0.5f, -16), false},
        {"far off to the side", Vec3(40, 0.5f, 0), false},
    };
    for (const Case& c : cases) {
        maxShadowTriangles = 0;
        for (int i = 0; i < 3; ++i) {  // it keeps moving, so it stays in the moving map
            walker->transform().SetPosition(c.position + Vec3(0.01f * float(i), 0, 0));
            Steps(1);
        }
        EXPECT_EQ(maxShadowTriangles, c.drawn ? 12 : 0) << c.where;
    }
}

TEST_F(ShadowRenderTest, ACrateThatComesToRestElsewhereLeavesNoShadowWhereItStood) {
    // The shadow of a 0.6 m crate's top centre, on the ground beside it (in view of the camera).
    auto spot = [&](Vec3 crate) { return crate + Vec3(0, 0.3f, 0) + sun->direction() / -sun->direction().y * 0.6f; };
    const Vec3 first(-2, 0.3f, 1), second(-2, 0.3f, -2), open(-4.5f, 0, 4.5f);
    int redraws = Redraws(), patches = Patches();
    SceneObject* crate = engine->CreateObject("Crate");
    crate->transform().SetPosition(first);
    crate->transform().SetLocalScale(Vec3(0.6f));
    crate->AddComponent<MeshRenderer>();
    Steps(2);
    EXPECT_LT(GroundAt(spot(first)), GroundAt(open) - 0.2f) << "a crate just put down casts at once";
    EXPECT_EQ(Redraws(), redraws) << "it is drawn into its patch of the still map, not the whole map";
    EXPECT_EQ(Patches(), patches + 1);

    struct Stage {
        const char* when;
        int steps;
    };
    crate->transform().SetPosition(second);
    for (const Stage& s : {Stage{"while it moves", 1}, Stage{"once it is at rest there", 40}}) {
        Steps(s.steps);
        EXPECT_NEAR(GroundAt(spot(first)), GroundAt(open), 0.02f) << s.when << ": no shadow is left where it stood";
        EXPECT_LT(GroundAt(spot(second)), GroundAt(open) - 0.2f) << s.when << ": it casts where it is";
    }
    EXPECT_EQ(Redraws(), redraws) << "only patches were drawn again";

    // The patched map shows what a map drawn whole shows: the camera goes off far enough for
    // the map to be fitted and drawn again, and back to where it was fitted first.
    std::vector<uint8_t> patched, whole;
    int w = 0, h = 0;
    ASSERT_TRUE(rs->ReadFrame(patched, w, h));
    Transform& eye = Camera::main()->transform();
    const Vec3 at = eye.position();
    eye.SetPosition(at + Vec3(0, 0, -40));
    Steps(1);
    eye.SetPosition(at);
    Steps(1);
    EXPECT_EQ(Redraws(), redraws + 2);
    ASSERT_TRUE(rs->ReadFrame(whole, w, h));
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != patched[i];
    EXPECT_EQ(differing, 0u);
}
