// World canvases, the icon camera and the built-in weather icons on real OpenGL (Mesa's
// software renderer under Xvfb; the test starts its own Xvfb when there is no DISPLAY).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/window/GLContext.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

#include <SDL.h>

using namespace platform;

// (The leak check of this program is turned off in ShowroomRenderTest.cpp, for Mesa's sake.)

namespace {
constexpr int kW = 320, kH = 240;

bool IsRed(const uint8_t* p) {
    return p[0] > 180 && p[1] < 70 && p[2] < 70;
}
}  // namespace

class WorldCanvasRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    SceneObject* label = nullptr;
    Text* price = nullptr;

    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();

        // A camera at the origin looking down +Z at a grey shelf face 2 m away, with a
        // price label on it that faces the camera (its +Z points away from the viewer).
        AddCamera({.fov = 40})->backgroundColor = Vec4(0, 0, 0, 1);
        AddMesh("Shelf", nullptr, Vec3(0, 0, 2.05f), Vec3(2, 1, 0.1f), Vec4(0.4f, 0.4f, 0.4f, 1));

        label = engine->CreateObject("Label");
        label->transform().SetPosition(Vec3(0, 0, 1.999f));
        auto* canvas = label->AddComponent<Canvas>();
        canvas->renderMode = "World";
        canvas->worldSize = Vec2(0.8f, 0.4f);
        canvas->pixelsPerMetre = 1000;
        SceneObject* text = engine->CreateObject("Price", &label->transform());
        text->AddComponent<RectTransform>()->Stretch();
        price = text->AddComponent<Text>();
        price->text = "88.88$";
        price->fontSize = 240;
        price->bold = true;
        price->color = Vec4(1, 0, 0, 1);
        Steps(2);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0f / 60);
    }
    // Red pixels of the frame inside the label's place on the screen.
    int RedPixels() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (IsRed(&px[(size_t(y) * w + x) * 4])) ++n;
        return n;
    }
};

TEST_F(WorldCanvasRenderTest, LabelTextIsDrawnOnTheShelfAndHiddenBehindAWall) {
    int lit = RedPixels();
    // The label covers about 130x65 pixels at 2 m; its glyphs fill part of that.
    EXPECT_GT(lit, 1000);
    EXPECT_LT(lit, 130 * 65 / 2) << "glyphs, not a filled box";
    if (const char* out = std::getenv("MINIMART_TEST_SCREENSHOT")) rs->SaveScreenshot(out);

    SceneObject* wall = engine->CreateObject("Wall");
    wall->transform().SetPosition(Vec3(0, 0, 1.5f));
    wall->transform().SetLocalScale(Vec3(3, 3, 0.05f));
    wall->AddComponent<MeshRenderer>()->material.color = Vec4(0, 0, 1, 1);
    Steps(1);
    EXPECT_EQ(RedPixels(), 0) << "depth-tested against the scene";
}

TEST_F(WorldCanvasRenderTest, LabelIsFoggedReadsOnlyFromTheFrontAndTakesNoPointer) {
    rs->environment.fog = true;
    rs->environment.fogMode = FogMode::Linear;
    rs->environment.fogColor = Vec4(0, 1, 0, 1);
    rs->environment.fogStartDistance = 0;
    rs->environment.fogEndDistance = 1;
    Steps(1);
    EXPECT_EQ(RedPixels(), 0) << "past the fog's end the label is the fog colour";
    rs->environment.fog = false;

    // Turned round it shows its back: nothing, rather than mirrored text.
    label->transform().SetRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0)));
    Steps(1);
    EXPECT_EQ(RedPixels(), 0);

    // A world canvas never catches the pointer, even where its rect lies on the screen.
    price->raycastTarget = true;
    Steps(1);
    EXPECT_EQ(UISystem::Of(*engine)->Raycast(Vec2(kW / 2, kH / 2)), nullptr);
    EXPECT_EQ(UISystem::Of(*engine)->drawList().QuadCount(), 0u) << "nothing drawn on the screen";
    EXPECT_GT(UISystem::Of(*engine)->worldDrawList().list.QuadCount(), 4u);
}

TEST_F(WorldCanvasRenderTest, IconCameraSeesTheSideTheObjectFaces) {
    // A grey block with a red plate on its front (+Z) and a blue one on its back.
    SceneObject* unit = engine->CreateObject("Unit");
    unit->transform().SetPosition(Vec3(10, 0, 0));
    auto part = [&](const char* name, Vec3 pos, Vec3 scale, Vec4 colour) {
        SceneObject* o = engine->CreateObject(name, &unit->transform());
        o->transform().SetLocalPosition(pos);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshRenderer>()->material.color = colour;
    };
    part("Body", Vec3(0), Vec3(1), Vec4(0.5f, 0.5f, 0.5f, 1));
    part("Front", Vec3(0, 0, 0.51f), Vec3(0.8f, 0.8f, 0.02f), Vec4(1, 0, 0, 1));
    part("Back", Vec3(0, 0, -0.51f), Vec3(0.8f, 0.8f, 0.02f), Vec4(0, 0, 1, 1));
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        unit->transform().SetRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
        auto icon = rs->RenderIcon(*unit, 64);
        std::vector<uint8_t> px;
        ASSERT_TRUE(rs->gl()->ReadTarget(*icon, px));
        int red = 0, blue = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            if (px[i + 3] == 0) continue;
            if (px[i] > px[i + 2] + 40) ++red;
            if (px[i + 2] > px[i] + 40) ++blue;
        }
        EXPECT_GT(red, 400);
        EXPECT_EQ(blue, 0) << "the back is hidden";
    }
}

TEST(WeatherIconTest, EveryWeatherHasADrawnIconThatIsNotBlank) {
    for (const char* name : {"Sunny", "Cloudy", "Rain", "Storm", "Snow", "Night", "CloudyNight", "Fog"}) {
        SCOPED_TRACE(name);
        auto t = TextureLibrary::GetTexture(name);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->pixels().size(), size_t(t->width()) * t->height() * 4);
        int opaque = 0, clear = 0;
        for (size_t i = 3; i < t->pixels().size(); i += 4) {
            if (t->pixels()[i] > 200) ++opaque;
            if (t->pixels()[i] == 0) ++clear;
        }
        int all = t->width() * t->height();
        EXPECT_GT(opaque, all / 10) << "a shape you can see at HUD size";
        EXPECT_GT(clear, all / 5) << "on a clear background";
        EXPECT_EQ(t->GetPixel(0, 0).a, 0);
    }
    // Icons differ from one another.
    EXPECT_NE(TextureLibrary::GetTexture("Sunny")->pixels(), TextureLibrary::GetTexture("Night")->pixels());
}

TEST(WeatherIconTest, APictureInTheContentFolderWinsOverTheDrawnIcon) {
    testsupport::TempDir content;
    std::filesystem::create_directories(std::filesystem::path(content.str()) / "textures");
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
    ASSERT_TRUE(
        WritePng((std::filesystem::path(content.str()) / "textures" / "Rain.png").string(), 4, 4, px));
    testsupport::TempDir data;
    TextureLibrary::Clear();
    {
        StandardEngine engine(EngineConfig{.contentDir = content.str(), .dataDir = data.str()});
        auto t = TextureLibrary::GetTexture("Rain");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), 4);
        EXPECT_EQ(t->GetPixel(1, 1), glm::u8vec4(255, 0, 0, 255));
        EXPECT_EQ(TextureLibrary::GetTexture("Snow")->width(), 128) << "the others stay drawn";
    }
    TextureLibrary::Clear();
}

// Many canvases go to the GPU in a few draws, still blended far to near: a half see-through
// blue panel in front of an opaque red one shows both, whichever was made first.
TEST_F(WorldCanvasRenderTest, CanvasesInViewShareDrawsAndStillBlendFarToNear) {
    auto panel = [&](const char* name, float z, Vec4 color) {
        SceneObject* o = engine->CreateObject(name);
        o->transform().SetPosition(Vec3(0, 0, z));
        auto* canvas = o->AddComponent<Canvas>();
        canvas->renderMode = "World";
        canvas->worldSize = Vec2(0.3f, 0.3f);
        canvas->pixelsPerMetre = 1000;
        SceneObject* fill = engine->CreateObject("Fill", &o->transform());
        fill->AddComponent<RectTransform>()->Stretch();
        fill->AddComponent<Image>()->color = color;
        return o;
    };
    label->SetActive(false);
    Steps(1);
    const int bare = rs->stats().drawCalls;
    panel("Near", 1.2f, Vec4(0, 0, 1, 0.5f));
    panel("Far", 1.8f, Vec4(1, 0, 0, 1));
    label->SetActive(true);
    for (int i = 0; i < 10; ++i) {
        SceneObject* tag = panel("Tag", 1.95f, Vec4(1, 1, 1, 1));
        tag->transform().SetPosition(Vec3(-0.6f + 0.13f * float(i), -0.3f, 1.95f));
    }
    Steps(2);
    EXPECT_LE(rs->stats().drawCalls, bare + 3) << "thirteen canvases, a text and two fills";
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(rs->ReadFrame(px, w, h));
    const uint8_t* centre = &px[(size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4];
    EXPECT_NEAR(centre[0], 128, 20) << "the red panel behind shows through";
    EXPECT_NEAR(centre[2], 128, 20) << "the blue one is blended over it";
    EXPECT_LT(centre[1], 30);
}

// A canvas seen from behind is left out before the GPU (which would only cull it), unless
// it holds a quad turned over by a negative scale: that one faces the other way and shows.
TEST_F(WorldCanvasRenderTest, ACanvasSeenFromBehindCostsNoDrawUnlessAQuadIsTurnedOver) {
    label->SetActive(false);
    Steps(1);
    const int bare = rs->stats().drawCalls;
    label->SetActive(true);
    SceneObject* turned = engine->CreateObject("Turned", &label->transform());
    auto* rt = turned->AddComponent<RectTransform>();
    rt->sizeDelta = Vec2(200, 100);
    turned->transform().SetLocalScale(Vec3(-1, 1, 1));
    auto* fill = turned->AddComponent<Image>();
    fill->color = Vec4(1, 0, 0, 1);
    const struct {
        float yaw;
        bool turnedOver;
        bool drawn;
        bool red;
    } cases[] = {
        {0, false, true, true},
        {180, false, false, false},
        {180, true, true, true},  // the turned-over fill reads from behind
        {0, true, true, true},    // the text in front, the fill culled by the GPU
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << (c.turnedOver ? " turned over" : ""));
        turned->SetActive(c.turnedOver);
        label->transform().SetRotation(glm::angleAxis(glm::radians(c.yaw), Vec3(0, 1, 0)));
        Steps(1);
        EXPECT_EQ(rs->stats().drawCalls > bare, c.drawn);
        EXPECT_EQ(RedPixels() > 200, c.red);
    }
}
