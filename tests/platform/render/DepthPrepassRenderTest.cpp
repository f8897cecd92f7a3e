// The depth laid before the lit pass, on real OpenGL (Mesa's software renderer under Xvfb):
// a wall with a sign flush on its face, and balls hidden behind it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
constexpr int kW = 320, kH = 240;
}  // namespace

class DepthPrepassRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    SceneObject* Add(const char* name, const char* mesh, Vec3 at, Vec3 scale, Vec4 color) {
        return &AddMesh(name, mesh, at, scale, color)->gameObject();
    }

    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();
        AddCamera({.at = Vec3(0.3f, 1.6f, -6), .target = Vec3(0, 1.5f, 0)});
        AddSun(Vec3(0.5f, -1, 0.8f));

        // Balls first, so that without the laid depth they are drawn (and shaded) before the wall.
        for (int i = 0; i < 6; ++i)
            Add("Ball", "Sphere", Vec3(-2.5f + float(i), 1.5f, 2), Vec3(1.2f), Vec4(0.9f, 0.3f, 0.2f, 1));
        Add("Floor", "Cube", Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12), Vec4(0.7f, 0.7f, 0.7f, 1));
        Add("Wall", "Cube", Vec3(0, 1.5f, 0), Vec3(8, 3, 0.2f), Vec4(0.9f, 0.9f, 0.8f, 1));
        // Its front face lies in the wall's front face: which one wins there is the old order's.
        Add("Sign", "Cube", Vec3(0, 2, -0.05f), Vec3(3, 0.8f, 0.1f), Vec4(0.2f, 0.4f, 0.9f, 1));
    }
    // Draws a few frames, the last one counted; returns its pixels and its lit fragments.
    std::vector<uint8_t> Frame(bool prepass, int64_t& fragments) {
        rs->gl()->options.depthPrepass = prepass;
        for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
        rs->gl()->options.countFragments = true;
        engine->Step(1.0f / 60);
        rs->gl()->options.countFragments = false;
        fragments = rs->stats().litFragments;
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        return px;
    }
};

TEST_F(DepthPrepassRenderTest, WhatTheWallHidesIsNotShadedAndThePictureStaysTheSame) {
    int64_t without = 0, with = 0;
    std::vector<uint8_t> before = Frame(false, without);
    std::vector<uint8_t> after = Frame(true, with);
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_EQ(differing, 0u) << "the same picture, the sign on the wall included";
    // With the depth of wall and floor laid first, each pixel they cover is shaded about
    // once (the top rows show the background); without it, the balls behind the wall are too.
    const uint8_t* bg = &after[after.size() - 4];  // a top corner (rows come bottom first)
    int64_t covered = 0;
    for (size_t i = 0; i < after.size(); i += 4)
        covered += after[i] != bg[0] || after[i + 1] != bg[1] || after[i + 2] != bg[2];
    ASSERT_GT(covered, int64_t(kW * kH) / 2);
    EXPECT_LT(double(with), 1.02 * double(covered));
    EXPECT_GT(without, with + int64_t(kW * kH) / 20);
}
