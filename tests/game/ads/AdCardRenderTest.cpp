// The advertising cards drawn over the store under Xvfb with Mesa's software OpenGL:
// a rewarded card covers the middle of the screen with its title and countdown.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "platform/ads/AdService.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/window/GLContext.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

// The X client libraries and Mesa keep allocations for the life of the process.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {
constexpr int kW = 1280, kH = 720;
}

TEST(AdCardRender, RewardedCardIsDrawnOverTheStore) {
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.Ensure(error)) << error;
    GLContext gl;
    ASSERT_TRUE(gl.Create("ads test", kW, kH, SDL_WINDOW_HIDDEN, error)) << error;
    {
        testsupport::TempDir dir;
        StandardEngine engine(EngineConfig{
            .contentDir =
                (std::filesystem::path(MINIMART_TEST_DATA).parent_path().parent_path() / "store/data/content")
                    .string(),
            .dataDir = dir.str()});
        RenderSystem* rs = testsupport::AttachOffscreen(engine, kW, kH);
        ASSERT_NE(rs, nullptr);
        ASSERT_TRUE(engine.LoadScene("TestStore"));
        AdService* ads = AdService::Of(engine);
        ads->GiveConsent();
        ASSERT_TRUE(ads->ShowRewarded([] {}));
        for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(rs->ReadFrame(px, w, h));
        if (const char* out = std::getenv("MINIMART_SHOT_DIR"))
            WritePng(std::string(out) + "/ad_card.png", w, h, px);
        auto at = [&](int x, int y) {
            const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            return glm::vec3(p[0], p[1], p[2]) / 255.0f;
        };
        // The card's cream face in the middle, away from its texts.
        glm::vec3 face = at(w / 2 - 300, h / 2 - 60);
        EXPECT_NEAR(face.r, 0.97f, 0.05f);
        EXPECT_NEAR(face.b, 0.88f, 0.05f);
        // Dark title letters in the band where the title sits.
        int dark = 0;
        int titleY = h / 2 + int(200.0f * float(h) / 1080.0f);
        for (int x = w / 2 - 300; x < w / 2 + 300; ++x)
            for (int y = titleY - 10; y < titleY + 10; ++y)
                if (at(x, y).g < 0.5f) ++dark;
        EXPECT_GT(dark, 200);
        rs->DetachGL();
    }
    SDL_Quit();
}
