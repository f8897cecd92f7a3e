// Renders the showroom under Xvfb with Mesa's software OpenGL and checks facts that
// break when the renderer breaks. Starts its own Xvfb when there is no DISPLAY.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <glm/gtx/string_cast.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/GLContext.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

#include <SDL.h>

using namespace platform;

// The X client libraries and Mesa's driver keep a few allocations for the life of the
// process (and the driver is unloaded before the leak check can name it), so the
// sanitizer build checks leaks in the other test programs, not in this one.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer's runtime looks this function up by its unmangled name at start-up, hence
    // the C linkage; a build without the sanitizer has no caller for it.
    return "detect_leaks=0";
}

namespace {
// HiddenWidgetIsNotDrawnUntilShown has pixel positions worked out for this size (640 and 360 are
// its halves), so a new size means working them out again.
constexpr int kW = 1280, kH = 720;

// One frame read back as four bytes a pixel, rows packed without padding and the bottom row first.
struct Frame {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Does no range check, so x must be in 0..w-1 and y in 0..h-1. Alpha is dropped and the
    // channels scaled to 0..1.
    Vec3 At(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return Vec3(p[0], p[1], p[2]) / 255.0f;
    }
    // Pixels in a rect (pixels, y up) for which `pred` holds.
    template <class P>
    int Count(Vec4 r, P pred) const {
        // The rectangle is clipped to the frame, so one that hangs over an edge is fine. Its edges
        // are cut to whole pixels and the far ones are left out: x 10.6 with width 5 covers
        // columns 10 to 14.
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.w)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.z)); ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
};

// Each channel must be within the tolerance by itself; a large error in one is not averaged away.
bool Near(Vec3 a, Vec3 b, float tol) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(tol)));
}
}  // namespace

class ShowroomRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        ASSERT_TRUE(engine->LoadScene("Showroom"));
        Steps(20);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60);
    }
    // Reads what is already drawn and advances nothing, so a test that changes the scene calls
    // Steps first.
    Frame Grab() {
        Frame f;
        EXPECT_TRUE(rs->ReadFrame(f.px, f.w, f.h));
        return f;
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // method returns one.
    SceneObject* Find(const std::string& path) {
        SceneObject* o = engine->activeScene().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Screen rect (pixels, y up) of an object's meshes, from its world bounds.
    Vec4 ScreenBounds(SceneObject* o) {
        Vec3 mn, mx;
        o->GetComponent<MeshRenderer>()->WorldBounds(mn, mx);
        Vec2 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the corner: 5 is binary 101, so it takes the largest x, the
            // smallest y and the largest z.
            Vec3 c(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
            Vec3 s = Camera::main()->WorldToScreenPoint(c);
            lo = glm::min(lo, Vec2(s)), hi = glm::max(hi, Vec2(s));
        }
        return Vec4(lo, hi - lo);
    }
};

TEST_F(ShowroomRenderTest, SkyAtTheTopFollowsTheSkyMaterialAndSwapsAtRunTime) {
    Frame f = Grab();
    Vec3 top = f.At(kW / 2, kH - 2);
    EXPECT_GT(top.b, top.r + 0.1f) << "a day sky is blue at the top";
    SkyMaterial dusk = rs->environment.skybox;
    // With zenith and horizon alike, and no clouds or sun colour, the sampled pixel's expected
    // colour doesn't depend on its height in the sky.
    dusk.zenithColor = dusk.horizonColor = Vec4(0.9f, 0.2f, 0.1f, 1);
    dusk.clouds = 0;
    dusk.sunColor = Vec4(0, 0, 0, 1);
    RenderSettings::SetSkybox(dusk);
    Steps(1);
    EXPECT_TRUE(Near(Grab().At(kW / 2, kH - 2), Vec3(0.9f, 0.2f, 0.1f), 0.03f));
}

TEST_F(ShowroomRenderTest, OutlineShowsAroundTheHighlightedObjectOnlyWhileEnabled) {
    SceneObject* box = Find("HighlightedBox");
    Vec4 r = ScreenBounds(box);
    ASSERT_GT(r.z, 40);
    auto magenta = [](Vec3 c) { return c.r > 0.9f && c.g < 0.15f && c.b > 0.9f; };
    // Grown by 12 pixels on every side, so the size grows by 24; the inner rectangle is the middle
    // 40% each way.
    Vec4 around(r.x - 12, r.y - 12, r.z + 24, r.w + 24);
    Vec4 inner(r.x + r.z * 0.3f, r.y + r.w * 0.3f, r.z * 0.4f, r.w * 0.4f);
    Frame f = Grab();
    EXPECT_GT(f.Count(around, magenta), 200);
    EXPECT_EQ(f.Count(inner, magenta), 0) << "the outline lies around the object, not on it";
    box->GetComponent<Outline>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(Grab().Count(around, magenta), 0);
}

TEST_F(ShowroomRenderTest, LabelTextIsDrawnInsideItsRectangle) {
    SceneObject* label = Find("HUD/TestLabel/Label");
    Vec4 r = label->GetComponent<RectTransform>()->screenRect;
    auto yellow = [](Vec3 c) { return c.r > 0.8f && c.g > 0.8f && c.b < 0.3f; };
    int lit = Grab().Count(r, yellow);
    EXPECT_GT(lit, 400);
    EXPECT_LT(lit, int(r.z * r.w * 0.6f)) << "glyphs, not a filled box";
    label->GetComponent<Text>()->text.clear();
    Steps(1);
    EXPECT_EQ(Grab().Count(r, yellow), 0);
}

TEST_F(ShowroomRenderTest, HiddenWidgetIsNotDrawnUntilShown) {
    SceneObject* hidden = Find("HUD/HiddenPanel");
    // Its place: centred, 200 up, 300x160 reference pixels, at 2/3 scale.
    Vec4 r(640 - 100, 360 + 133.3f - 53.3f, 200, 106.6f);
    // Ten pixels come off each side so that edge pixels can't spoil the 95% count; absence is
    // checked over the whole rectangle.
    Vec4 core(r.x + 10, r.y + 10, r.z - 20, r.w - 20);
    auto red = [](Vec3 c) { return c.r > 0.95f && c.g < 0.05f && c.b < 0.05f; };
    EXPECT_EQ(Grab().Count(r, red), 0);
    hidden->SetActive(true);
    Steps(1);
    EXPECT_GT(Grab().Count(core, red), int(core.z * core.w * 0.95f));
}

TEST_F(ShowroomRenderTest, FarObjectTakesTheFogColour) {
    SceneObject* tower = Find("FarTower");
    Vec3 p = Camera::main()->WorldToScreenPoint(tower->transform().position());
    ASSERT_GT(p.z, 50);
    // The same pixel is sampled with and without fog, so only the fog setting differs.
    int x = int(p.x), y = int(p.y);
    Vec3 fog(rs->environment.fogColor);
    EXPECT_TRUE(Near(Grab().At(x, y), fog, 0.04f)) << "fogged " << glm::to_string(Grab().At(x, y));
    rs->environment.fog = false;
    Steps(1);
    Vec3 clear = Grab().At(x, y);
    EXPECT_LT(clear.r + clear.g + clear.b, 1.0f) << "without fog the dark tower shows";
}

TEST_F(ShowroomRenderTest, IconsAreRenderedFromTheModelOnAClearBackground) {
    SceneObject* box = Find("ProductBox");
    auto icon = rs->RenderIcon(*box, 96);
    ASSERT_TRUE(icon && icon->gpuOnly && icon->glTexture);
    std::vector<uint8_t> px;
    ASSERT_TRUE(rs->gl()->ReadTarget(*icon, px));
    // The row length of 96 must match the size given to RenderIcon.
    auto at = [&](int x, int y) { return &px[(size_t(y) * 96 + x) * 4]; };
    EXPECT_EQ(at(1, 1)[3], 0);
    EXPECT_EQ(at(94, 94)[3], 0);
    const uint8_t* c = at(48, 44);
    EXPECT_EQ(c[3], 255);
    EXPECT_GT(c[0], c[2]) << "cardboard is brown";
}
