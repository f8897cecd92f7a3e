// Texture uploads on real OpenGL: pixels dropped from the CPU once the GPU holds them come
// back from their source when a new context needs them, font atlases draw from one channel,
// and the mip chains built on the CPU.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

namespace {
constexpr int kW = 200, kH = 150;
}  // namespace

class TextureUploadRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    testsupport::TempDir content, data;
    MeshRenderer* painted = nullptr;  // a box with the picture from the content folder
    MeshRenderer* checker = nullptr;  // a box with a built-in pattern

    void SetUp() override {
        // A 16x16 picture of four coloured quarters, read from the content folder.
        std::filesystem::create_directories(std::filesystem::path(content.str()) / "textures");
        std::vector<uint8_t> px(16 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[size_t(y * 16 + x) * 4];
                p[0] = x < 8 ? 230 : 20, p[1] = y < 8 ? 200 : 30, p[2] = (x < 8) == (y < 8) ? 40 : 220;
            }
        ASSERT_TRUE(WritePng(PicturePath(), 16, 16, px));
        TextureLibrary::Clear();
        ASSERT_TRUE(StartEngine(EngineConfig{.contentDir = content.str(), .dataDir = data.str()}));
        PlainStage();
        AddCamera({.fov = 50})->backgroundColor = Vec4(0, 0, 0, 1);
        auto box = [&](const char* name, float x, const char* texture) {
            SceneObject* o = engine->CreateObject(name);
            o->transform().SetPosition(Vec3(x, -0.3f, 3));
            auto* r = o->AddComponent<MeshRenderer>();
            r->material.texture = texture;
            r->material.emission = Vec4(0.6f, 0.6f, 0.6f, 0);  // bright without a light
            return r;
        };
        painted = box("Painted", -0.8f, "Quarters");
        checker = box("Checker", 0.8f, "Checker");

        SceneObject* hud = engine->CreateObject("HUD");
        hud->AddComponent<Canvas>();
        SceneObject* label = engine->CreateObject("Label", &hud->transform());
        auto* rt = label->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = Vec2(0.5f, 1);
        rt->pivot = Vec2(0.5f, 1);
        rt->sizeDelta = Vec2(1600, 300);
        auto* text = label->AddComponent<Text>();
        text->text = "Minimart 88";
        text->fontSize = 200;
        text->color = Vec4(1, 1, 1, 1);
    }
    void TearDown() override {
        StopEngine();
        TextureLibrary::Clear();
    }
    std::string PicturePath() const { return content.str() + "/textures/Quarters.png"; }
    std::vector<uint8_t> Frame() {
        for (int i = 0; i < 2; ++i) engine->Step(1.0f / 60);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        return px;
    }
    // Pixels in the top quarter of the frame (the label) that are nearly white.
    static int TextPixels(const std::vector<uint8_t>& px) {
        int n = 0;
        for (int y = kH * 3 / 4; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &px[size_t(y * kW + x) * 4];
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++n;
            }
        return n;
    }
};

TEST_F(TextureUploadRenderTest, DroppedPixelsComeBackFromTheirSourceAfterTheContextIsLost) {
    Texture* picture = painted->texture();
    Texture* pattern = checker->texture();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(pattern, nullptr);
    const std::vector<uint8_t> picturePixels = picture->pixels(), patternPixels = pattern->pixels();
    const Texture* atlas = Font::Get()->atlas().get();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->format(), TextureFormat::Alpha8);
    EXPECT_EQ(atlas->pixels().size(), size_t(atlas->width()) * atlas->height()) << "one byte a pixel";

    const std::vector<uint8_t> first = Frame();
    EXPECT_GT(TextPixels(first), 150) << "the label's glyphs, drawn from the one-channel atlas";
    for (const Texture* t : {static_cast<const Texture*>(picture), static_cast<const Texture*>(pattern), atlas}) {
        SCOPED_TRACE(t->name);
        EXPECT_FALSE(t->HasPixels()) << "the GPU holds it; the CPU copy is gone";
    }

    // A lost context (as on Android): a new renderer uploads everything again.
    rs->DetachGL();
    rs = testsupport::AttachOffscreen(*engine, kW, kH);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(Frame(), first) << "the same picture from the re-read pixels";
    EXPECT_EQ(picture->pixels(), picturePixels) << "read again from its file";
    EXPECT_EQ(pattern->pixels(), patternPixels) << "drawn again";
}

TEST_F(TextureUploadRenderTest, APictureThatCannotBeReadAgainDrawsWhiteAndTheRestGoesOn) {
    const std::vector<uint8_t> first = Frame();
    ASSERT_FALSE(painted->texture()->HasPixels());
    std::filesystem::remove(PicturePath());
    rs->DetachGL();
    rs = testsupport::AttachOffscreen(*engine, kW, kH);
    ASSERT_NE(rs, nullptr);
    const std::vector<uint8_t> again = Frame();
    EXPECT_NE(again, first);
    // The painted box's middle is now white-lit (its emission over white); the text still shows.
    Vec3 s = Camera::main()->WorldToScreenPoint(painted->transform().position()) + Vec3(4, 4, 0);
    auto white = [&](const std::vector<uint8_t>& px) {
        const uint8_t* p = &px[(size_t(s.y) * kW + size_t(s.x)) * 4];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    EXPECT_FALSE(white(first)) << "the picture's top right quarter";
    EXPECT_TRUE(white(again));
    EXPECT_EQ(TextPixels(again), TextPixels(first));
}

TEST(MipChainTest, EachLevelIsTheLinearHalfOfTheOneAbove) {
    struct Case {
        int w, h, channels;
        std::vector<std::pair<int, int>> sizes;  // of levels 1 and on
    };
    for (const Case& c : {Case{8, 2, 4, {{4, 1}, {2, 1}, {1, 1}}}, Case{5, 3, 1, {{2, 1}, {1, 1}}},
                          Case{1, 4, 1, {{1, 2}, {1, 1}}}, Case{1, 1, 4, {}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A flat colour stays that colour all the way down.
        std::vector<uint8_t> flat(size_t(c.w) * c.h * c.channels, 173);
        auto levels = BuildMipChain(flat.data(), c.w, c.h, c.channels);
        ASSERT_EQ(levels.size(), c.sizes.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].size(), size_t(c.sizes[i].first) * c.sizes[i].second * c.channels);
            for (uint8_t v : levels[i]) EXPECT_EQ(v, 173);
        }
    }
    // 2x2 to 1x1: halfway along each row, then halfway between the rows, each rounded up
    // (the way Mesa's blit filter rounds, so the chain matches the one it built).
    const uint8_t block[] = {0, 1, 2, 4};
    auto one = BuildMipChain(block, 2, 2, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], 2);  // rows: (0+1+1)/2 = 1, (2+4+1)/2 = 3; then (1+3+1)/2 = 2
}
