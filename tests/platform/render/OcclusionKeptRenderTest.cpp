// The occlusion buffer a still camera keeps from frame to frame, on real OpenGL (Mesa's
// software renderer under Xvfb): a wall in front of the camera with balls behind it, one of
// them just behind its edge. Whatever changes between two frames (the wall, the camera), the
// next frame culls what a renderer drawing it for the first time culls, and its picture is
// the one drawn without occlusion culling.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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

namespace {
constexpr int kW = 320, kH = 240;

struct Frame {
    int culled = 0, objects = 0;
    std::vector<uint8_t> pixels;
};
}  // namespace

class OcclusionKeptRenderTest : public testsupport::GLSceneTest<kW, kH> {
public:
    SceneObject* camera = nullptr;
    SceneObject* wall = nullptr;
    SceneObject* edgeBall = nullptr;
    SceneObject* sideBall = nullptr;

    SceneObject* Add(const char* name, const char* mesh, Vec3 at, Vec3 scale, Vec4 color) {
        return &AddMesh(name, mesh, at, scale, color)->gameObject();
    }
    MeshRenderer& WallRenderer() { return *wall->GetComponent<MeshRenderer>(); }
    // Turns the camera `degrees` to the left of looking straight ahead at the wall.
    void Aim(float degrees) {
        camera->transform().LookAt(Vec3(-6 * std::tan(glm::radians(degrees)), 1.5f, 0));
    }

    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();
        Camera* c = AddCamera({.at = Vec3(0, 1.5f, -6)});
        c->cullingMask = ~(1 << 5);
        camera = &c->gameObject();
        Aim(0);
        // No light: the shadow maps play no part in what is compared.
        wall = Add("Wall", "Cube", Vec3(0, 1.5f, 0), Vec3(4, 3, 0.2f), Vec4(0.9f, 0.9f, 0.8f, 1));
        for (int i = 0; i < 4; ++i)
            Add("Ball", "Sphere", Vec3(-1.2f + 0.8f * float(i), 1.5f, 2), Vec3(0.5f), Vec4(0.9f, 0.3f, 0.2f, 1));
        // Just behind the wall's left edge: a step to the left, or the wall a hair to the right,
        // shows its side.
        edgeBall = Add("Edge ball", "Sphere", Vec3(-2.3f, 1.5f, 2), Vec3(0.5f), Vec4(0.2f, 0.4f, 0.9f, 1));
        // Beside the wall, in sight.
        sideBall = Add("Side ball", "Sphere", Vec3(-4, 1.5f, 2), Vec3(0.5f), Vec4(0.3f, 0.8f, 0.3f, 1));
    }
    Frame Step() {
        engine->Step(1.0f / 60);
        Frame f;
        f.culled = rs->stats().culled;
        f.objects = rs->stats().objects;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(f.pixels, w, h));
        return f;
    }
};

TEST_F(OcclusionKeptRenderTest, AfterAnyChangeTheKeptBufferCullsWhatAFreshOneCulls) {
    struct Case {
        const char* what;
        std::function<void(OcclusionKeptRenderTest&)> before, change;
        int hidden;  // balls culled in the frame after the change
    };
    const Case cases[] = {
        {"nothing changes", nullptr, nullptr, 5},
        {"the wall slides aside", nullptr,
         [](OcclusionKeptRenderTest& t) { t.wall->transform().SetPosition(Vec3(5, 1.5f, 0)); }, 0},
        {"the wall slides a few centimetres to the right", nullptr,
         [](OcclusionKeptRenderTest& t) { t.wall->transform().SetPosition(Vec3(0.06f, 1.5f, 0)); }, 4},
        {"the wall's renderer is disabled", nullptr,
         [](OcclusionKeptRenderTest& t) { t.WallRenderer().SetEnabled(false); }, 0},
        {"the wall's object is deactivated", nullptr, [](OcclusionKeptRenderTest& t) { t.wall->SetActive(false); },
         0},
        {"the wall goes to a layer the camera leaves out", nullptr,
         [](OcclusionKeptRenderTest& t) { t.wall->layer = 5; }, 0},
        {"the wall is made see-through", nullptr,
         [](OcclusionKeptRenderTest& t) { t.WallRenderer().material.color.a = 0.5f; }, 0},
        {"the wall is given a round mesh", nullptr, [](OcclusionKeptRenderTest& t) { t.WallRenderer().mesh = "Sphere"; },
         0},
        // The wall stays put, so its buffer is kept; what moves behind it is tested again.
        {"a ball comes out from behind the wall", nullptr,
         [](OcclusionKeptRenderTest& t) { t.edgeBall->transform().SetPosition(Vec3(-3, 1.5f, 2)); }, 4},
        {"a ball goes behind the wall", nullptr,
         [](OcclusionKeptRenderTest& t) { t.sideBall->transform().SetPosition(Vec3(0.4f, 1.2f, 3)); }, 6},
        {"a wall appears", [](OcclusionKeptRenderTest& t) { t.WallRenderer().SetEnabled(false); },
         [](OcclusionKeptRenderTest& t) { t.WallRenderer().SetEnabled(true); }, 5},
        // Turning moves nothing in front of anything else; what the buffer holds must follow the
        // view all the same (the side ball comes to where the wall was on the screen).
        {"the camera turns to the left", nullptr, [](OcclusionKeptRenderTest& t) { t.Aim(12); }, 5},
        {"the camera turns by a hair", nullptr, [](OcclusionKeptRenderTest& t) { t.Aim(0.01f); }, 5},
        {"the camera turns back", [](OcclusionKeptRenderTest& t) { t.Aim(12); },
         [](OcclusionKeptRenderTest& t) { t.Aim(0); }, 5},
        {"the camera steps to the left", nullptr,
         [](OcclusionKeptRenderTest& t) { t.camera->transform().SetPosition(Vec3(-0.2f, 1.5f, -6)); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.before) c.before(*this);
        Step();
        Step();  // the buffer of this view is kept from here
        if (c.change) c.change(*this);
        const Frame kept = Step();
        // The same frame from a renderer that never saw the earlier ones...
        rs->DetachGL();
        rs = testsupport::AttachOffscreen(*engine, kW, kH);
        ASSERT_NE(rs, nullptr);
        const Frame fresh = Step();
        // ... and drawn without occlusion culling.
        rs->gl()->options.occlusionCulling = false;
        const Frame all = Step();
        EXPECT_EQ(kept.culled, fresh.culled);
        EXPECT_EQ(kept.objects, fresh.objects);
        EXPECT_EQ(all.culled, 0) << "everything is in view";
        EXPECT_EQ(fresh.culled, c.hidden);
        ASSERT_EQ(kept.pixels.size(), all.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i < kept.pixels.size(); ++i) differing += kept.pixels[i] != all.pixels[i];
        EXPECT_EQ(differing, 0u);
    }
}
