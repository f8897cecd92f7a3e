// The lit shader's variants on real OpenGL (Mesa's software renderer under Xvfb): each draw
// takes the one its texture and its receivers need, and all of them must light alike.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "support/GLSuite.h"
#include "support/TempDir.h"

using namespace platform;

// (The leak check of this program is turned off in ShowroomRenderTest.cpp, for Mesa's sake.)

namespace {
constexpr int kW = 320, kH = 240;

std::shared_ptr<Texture> Flat(glm::u8vec4 c, bool repeat) {
    auto t = std::make_shared<Texture>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, c);
    t->repeat = repeat;
    return t;
}
}  // namespace

class LitVariantsRenderTest : public testsupport::GLSceneTest<kW, kH> {
protected:
    Light* sun = nullptr;

    void SetUp() override {
        ASSERT_TRUE(StartEngine());
        PlainStage();
        AddCamera({.at = Vec3(0, 5, -7), .target = Vec3(0, 0, 0)});
        sun = AddSun(Vec3(0.6f, -1, 0.4f));
        sun->shadowStrength = 1;
    }
    void TearDown() override {
        StopEngine();
        TextureLibrary::Clear();
    }
    MeshRenderer* Add(const char* mesh, Vec3 at, Vec3 scale) { return AddMesh(mesh, mesh, at, scale); }
    // Brightness (0 to 1) and colour of the frame at a world point.
    glm::vec3 At(Vec3 p) {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(rs->ReadFrame(px, w, h));
        Vec3 s = Camera::main()->WorldToScreenPoint(p);
        const uint8_t* c = &px[(size_t(s.y) * size_t(w) + size_t(s.x)) * 4];
        return glm::vec3(c[0], c[1], c[2]) / 255.0f;
    }
    float Brightness(Vec3 p) {
        glm::vec3 c = At(p);
        return (c.r + c.g + c.b) / 3;
    }
};

// The same flat colour through no texture, one lookup and the tiled probes (the ground is
// seen at a slant, so far off it takes several): the same pixels, near and far.
TEST_F(LitVariantsRenderTest, EveryAlbedoPathLightsAFlatColourAlike) {
    const glm::u8vec4 colour(200, 120, 60, 255);
    TextureLibrary::RegisterTexture("FlatPicture", Flat(colour, false));
    TextureLibrary::RegisterTexture("FlatTiles", Flat(colour, true));
    MeshRenderer* ground = Add("Box", Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12));
    struct Case {
        const char* what;
        const char* texture;
        Vec4 color;
    };
    const Case cases[] = {
        {"untextured", "", Vec4(glm::vec3(colour) / 255.0f, 1)},
        {"a picture", "FlatPicture", Vec4(1)},
        {"tiles", "FlatTiles", Vec4(1)},
    };
    const Vec3 spots[] = {Vec3(0, 0, -3), Vec3(-2, 0, 1), Vec3(3, 0, 5.5f)};
    std::vector<glm::vec3> first;
    for (const Case& c : cases) {
        ground->material.texture = c.texture;
        ground->material.color = c.color;
        ground->material.textureScale = Vec2(c.texture[0] ? 6.0f : 1.0f);
        for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
        for (size_t s = 0; s < std::size(spots); ++s) {
            glm::vec3 got = At(spots[s]);
            if (first.size() < std::size(spots)) {
                EXPECT_GT(got.r, got.b + 0.2f) << c.what << ": the ground's own colour, lit";
                first.push_back(got);
            } else {
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], first[s][k], 2.5f / 255) << c.what << " at spot " << s;
            }
        }
    }
}

// Under a roof: a box that receives shadows and one that does not, sharing one draw; a ball
// that does not, drawn alone. Out in the sun a box walks, so its shadow is in the moving map.
TEST_F(LitVariantsRenderTest, ShadowsFallOnReceiversOnlyFromBothMaps) {
    Add("Box", Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12))->material.color = Vec4(0.8f, 0.8f, 0.8f, 1);
    Add("Box", Vec3(-2.5f, 3, 1), Vec3(3, 0.2f, 3));
    Add("Box", Vec3(-1.8f, 0.5f, 1.8f), Vec3(0.8f));  // receives shadows
    MeshRenderer* refuser = Add("Box", Vec3(-0.6f, 0.5f, 1.8f), Vec3(0.8f));
    refuser->receiveShadows = false;
    MeshRenderer* ball = Add("Sphere", Vec3(-1.2f, 0.5f, 0.8f), Vec3(0.8f));
    ball->receiveShadows = false;
    MeshRenderer* walker = Add("Box", Vec3(3, 0.5f, 0), Vec3(1));
    for (int i = 0; i < 40; ++i) {
        walker->transform().SetPosition(Vec3(3 + 0.01f * float(i % 2), 0.5f, 0));
        engine->Step(1.0f / 60);
    }
    float shaded = Brightness(Vec3(-1.8f, 0.9f, 1.8f));
    EXPECT_GT(Brightness(Vec3(-0.6f, 0.9f, 1.8f)), shaded + 0.2f) << "in the receiver's draw, the other box is lit";
    EXPECT_GT(Brightness(Vec3(-1.2f, 0.9f, 0.8f)), shaded + 0.2f) << "the ball, drawn without shadows, is lit";
    // The sun comes down 1 in 0.6 along x and 0.4 along z: the box's top throws its shadow
    // to x 3.1 to 4.1, z -0.1 to 0.9, past the box as the camera sees it.
    EXPECT_LT(Brightness(Vec3(4, 0, 0.1f)), Brightness(Vec3(3, 0, -2.5f)) - 0.2f)
        << "the walker's shadow from the moving map";
}

// A walker's shadow is in the moving map; only the receivers where it can fall sample that
// map. Drawn either way, the frame is the same to the byte: beside the walker a ball and a
// crate in its shadow (the crate in one draw with the ground, the roof and the walker), far
// off a cylinder and a crate under a still roof, which need not.
TEST_F(LitVariantsRenderTest, TheMovingMapIsSampledOnlyWhereAMovingShadowCanFall) {
    Add("Box", Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12))->material.color = Vec4(0.8f, 0.8f, 0.8f, 1);
    Add("Box", Vec3(-2.5f, 3, 1), Vec3(3, 0.2f, 3));                                // a still roof
    Add("Cylinder", Vec3(-2.2f, 0.4f, 1.5f), Vec3(0.8f));                           // under it
    Add("Box", Vec3(-3, 0.3f, 0.5f), Vec3(0.6f));                                   // under it
    Add("Sphere", Vec3(3.7f, 0.25f, 0.4f), Vec3(0.5f))->material.color = Vec4(1);  // in the walker's shadow
    Add("Box", Vec3(3.5f, 0.15f, 0.9f), Vec3(0.3f));                                // in the walker's shadow
    MeshRenderer* walker = Add("Box", Vec3(3, 1.2f, 0), Vec3(0.6f));
    GLRenderer* gl = rs->gl();
    for (int i = 0; i < 40; ++i) {
        walker->transform().SetPosition(Vec3(3 + 0.01f * float(i % 2), 1.2f, 0));
        engine->Step(1.0f / 60);
    }
    std::vector<uint8_t> frames[2];
    int sampling[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        gl->options.movingShadowReach = pass == 0;
        const int before = gl->movingShadowInstances;
        engine->Step(1.0f / 60);
        sampling[pass] = gl->movingShadowInstances - before;
        int w = 0, h = 0;
        ASSERT_TRUE(rs->ReadFrame(frames[pass], w, h));
    }
    EXPECT_EQ(sampling[1], 7) << "without the reach test every receiver samples the moving map";
    EXPECT_EQ(sampling[0], 4) << "the ground, the walker, the ball and the crate beside it";
    EXPECT_LT(Brightness(Vec3(3.7f, 0.5f, 0.4f)), Brightness(Vec3(-0.5f, 0, -2.5f)) - 0.2f)
        << "the ball lies in the walker's shadow";
    size_t differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i) differing += frames[0][i] != frames[1][i];
    EXPECT_EQ(differing, 0u);
}

// A sun twice as bright as white under grey light: drawn as authored, a white floor clips and
// a red box's lit top washes towards orange; through the filmic curve the floor stays short
// of white, the red keeps its own proportions of red to green, and a shadow still reads.
TEST_F(LitVariantsRenderTest, TheFilmicCurveKeepsABrightSunsWhitesAndHues) {
    const Vec4 red(0.8f, 0.15f, 0.1f, 1);
    for (Vec4* c : {&rs->environment.ambientSkyColor, &rs->environment.ambientEquatorColor,
                    &rs->environment.ambientGroundColor})
        *c = Vec4(0.5f, 0.5f, 0.5f, 1);
    sun->color = Vec4(1);
    sun->intensity = 2;
    Add("Box", Vec3(0, -0.05f, 0), Vec3(12, 0.1f, 12))->material.color = Vec4(0.9f, 0.9f, 0.9f, 1);
    Add("Box", Vec3(1.5f, 0.5f, 0), Vec3(1))->material.color = red;
    Add("Box", Vec3(-3, 1, -1), Vec3(0.5f, 2, 0.5f));  // its shadow falls towards +x, +z
    const Vec3 floorLit(-2, 0, -2.5f), floorShade(-2.4f, 0, -0.6f), redTop(1.5f, 1, 0);
    struct Case {
        ToneMapping mode;
        bool clips;
    };
    for (const Case c : {Case{ToneMapping::Authored, true}, Case{ToneMapping::Filmic, false}}) {
        rs->environment.toneMapping = c.mode;
        for (int i = 0; i < 3; ++i) engine->Step(1.0f / 60);
        const char* what = c.clips ? "authored" : "filmic";
        const float lit = Brightness(floorLit);
        const glm::vec3 top = At(redTop);
        EXPECT_LT(Brightness(floorShade), lit - 0.2f) << what << ": the post's shadow reads";
        if (c.clips) {
            EXPECT_GE(lit, 254.0f / 255) << "the white floor clips";
            EXPECT_GT(top.g / top.r, red.g / red.r + 0.1f) << "the red's top washes out";
        } else {
            EXPECT_LT(lit, 0.96f) << "the white floor keeps its shading";
            EXPECT_GT(lit, 0.8f);
            EXPECT_NEAR(top.g / top.r, red.g / red.r, 0.02f) << "the red keeps its hue";
            EXPECT_LT(top.r, 0.99f);
        }
    }
}
