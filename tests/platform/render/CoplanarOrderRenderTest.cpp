// Two faces at the same depth show the one drawn first; on real OpenGL (Mesa's software
// renderer under Xvfb) that choice must not hang on what else is in view, or occlusion
// culling leaving something out behind a wall flips a label lying on a shelf.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

// (The leak check of this program is turned off in ShowroomRenderTest.cpp, for Mesa's sake.)

namespace {
constexpr int kW = 320, kH = 240;
}  // namespace

class CoplanarOrderRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();
        AddCamera({.at = Vec3(0, 1.5f, -6), .target = Vec3(0, 1.5f, 0)});
    }
    void Add(Vec3 at, Vec3 scale, Vec4 color) { AddMesh("Box", "Box", at, scale, color); }
    std::vector<uint8_t> Frame(bool occlusion) {
        rs->gl()->options.occlusionCulling = occlusion;
        engine->Step(1.0f / 60);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        return px;
    }
};

TEST_F(CoplanarOrderRenderTest, TheFirstMadeOfTwoFacesAtOneDepthShowsWhateverIsCulled) {
    // A wall on the right with boxes behind it (culled), a row of boxes in sight, and among
    // them a red and a blue box in exactly the same place: red was made first.
    Add(Vec3(2.5f, 1.5f, 0), Vec3(3, 3, 0.2f), Vec4(0.9f, 0.9f, 0.8f, 1));
    for (int i = 0; i < 40; ++i) Add(Vec3(2.0f + 0.1f * float(i % 10), 1.0f + 0.25f * float(i / 10), 2), Vec3(0.2f), Vec4(0.2f, 0.8f, 0.3f, 1));
    for (int i = 0; i < 12; ++i) Add(Vec3(-3.0f + 0.3f * float(i), 0.3f, 1), Vec3(0.25f), Vec4(0.6f, 0.6f, 0.6f, 1));
    Add(Vec3(-1, 2, 0), Vec3(1, 1, 0.2f), Vec4(1, 0, 0, 1));
    for (int i = 0; i < 12; ++i) Add(Vec3(-3.0f + 0.3f * float(i), 2.8f, 1), Vec3(0.25f), Vec4(0.6f, 0.6f, 0.6f, 1));
    Add(Vec3(-1, 2, 0), Vec3(1, 1, 0.2f), Vec4(0, 0, 1, 1));
    const std::vector<uint8_t> culled = Frame(true);
    ASSERT_GT(rs->stats().culled, 30) << "the boxes behind the wall are left out";
    const std::vector<uint8_t> all = Frame(false);
    ASSERT_EQ(culled.size(), all.size());
    size_t differing = 0;
    for (size_t i = 0; i < culled.size(); ++i) differing += culled[i] != all[i];
    EXPECT_EQ(differing, 0u);
    // Where the pair stands, the red one shows.
    Vec3 s = Camera::main()->WorldToScreenPoint(Vec3(-1, 2, -0.1f));
    const uint8_t* c = &culled[(size_t(s.y) * kW + size_t(s.x)) * 4];
    EXPECT_GT(int(c[0]), int(c[2]) + 50) << "red over blue";
}
