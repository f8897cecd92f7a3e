// A drawn frame is handed to the window during the next frame, so the game's update and
// culling run while the GPU (Mesa's software renderer here) still finishes it. What the
// window gets must be that whole frame: not yet cleared for the next one, and never twice.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/app/Modules.h"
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
constexpr int kW = 160, kH = 120;
}  // namespace

class PresentRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    MeshRenderer* box = nullptr;

    void SetUp() override {
        if (!glSuite.ready()) GTEST_FAIL() << "no GL context: " << glSuite.error();
        engine = std::make_unique<StandardEngine>(EngineConfig{.dataDir = dir.str()});
        rs = RenderSystem::Of(*engine);
        rs->SetScreenSize({kW, kH});
        ASSERT_TRUE(rs->AttachGL());  // into the window itself, as the game draws
        PlainStage();
        AddCamera({.at = Vec3(0, 1, -4), .target = Vec3(0, 1, 0)});
        box = AddMesh("Box", "Box", Vec3(0, 1, 0), Vec3(1), Vec4(1, 0, 0, 1));
    }
    void TearDown() override {
        if (rs) rs->SetPresenter(nullptr);
        StopEngine();
    }
    std::vector<uint8_t> Window() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        return px;
    }
};

TEST_F(PresentRenderTest, AFrameIsHandedOverWholeDuringTheNextOneAndOnlyOnce) {
    // The presenter reads what the window would be shown at that moment.
    std::vector<std::vector<uint8_t>> shown;
    rs->SetPresenter([&] { shown.push_back(Window()); });
    rs->gl()->options.latePresent = true;  // as on Mesa's software renderers
    engine->Step(1.0f / 60);
    EXPECT_TRUE(shown.empty()) << "nothing was drawn before the first frame";
    const std::vector<uint8_t> red = Window();

    box->material.color = Vec4(0, 0, 1, 1);
    engine->Step(1.0f / 60);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0] == red) << "the window gets the last frame as drawn, before this one clears it";
    const std::vector<uint8_t> blue = Window();
    ASSERT_FALSE(blue == red);

    rs->Present();  // the last frame at once (as the first frame of a game is)
    rs->Present();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1] == blue);
    engine->Step(1.0f / 60);
    EXPECT_EQ(shown.size(), 2u) << "a frame already handed over is not handed over again";

    // Without a presenter the caller swaps itself, after the frame.
    rs->SetPresenter(nullptr);
    engine->Step(1.0f / 60);
    rs->Present();
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(PresentRenderTest, OnAGpuAFrameIsHandedOverAsSoonAsItIsDrawn) {
    std::vector<std::vector<uint8_t>> shown;
    rs->SetPresenter([&] { shown.push_back(Window()); });
    rs->gl()->options.latePresent = false;
    for (int i = 0; i < 2; ++i) {
        box->material.color = i == 0 ? Vec4(1, 0, 0, 1) : Vec4(0, 0, 1, 1);
        engine->Step(1.0f / 60);
        ASSERT_EQ(shown.size(), size_t(i + 1));
        EXPECT_TRUE(shown.back() == Window());
    }
    EXPECT_FALSE(shown[0] == shown[1]);
    rs->Present();
    EXPECT_EQ(shown.size(), 2u);
}
