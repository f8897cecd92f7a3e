// The parts of rendering that work without a GPU: meshes, cameras, particles and the
// scene environment. Headless, no display needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "support/TempDir.h"

using namespace platform;

// The expected boxes and the winding test both rely on each shape being centred on the origin. The
// capsule is the one that is not a unit cube in extent: it runs from -1 to 1 in y.
TEST(MeshTest, GeneratedShapesAreClosedAndFaceOutwards) {
    struct Case {
        const char* name;
        Vec3 min, max;
    } cases[] = {
        {"Box", Vec3(-0.5f), Vec3(0.5f)},      {"RoundedBox", Vec3(-0.5f), Vec3(0.5f)},
        {"Cylinder", Vec3(-0.5f), Vec3(0.5f)}, {"Cone", Vec3(-0.5f), Vec3(0.5f)},
        {"Sphere", Vec3(-0.5f), Vec3(0.5f)},   {"Capsule", Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MeshLibrary::Get(c.name);
        ASSERT_NE(m, nullptr);
        // Triangles are plain index triples, so a count divisible by three also keeps the i + 1
        // and i + 2 reads below inside the array.
        EXPECT_EQ(m->indices.size() % 3, 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->boundsMin[i], c.min[i], 1e-3f);
            EXPECT_NEAR(m->boundsMax[i], c.max[i], 1e-3f);
        }
        // Convex shapes around the origin: every face's winding points away from the centre.
        int inward = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->vertices[m->indices[i]].position, b = m->vertices[m->indices[i + 1]].position,
                 d = m->vertices[m->indices[i + 2]].position;
            Vec3 n = glm::cross(b - a, d - a);
            // A triangle squeezed to a line or a point has no usable normal, so its direction is
            // not judged.
            if (glm::length(n) < 1e-9f) continue;
            // With the origin inside a convex shape, the vector to a face's centroid and its
            // outward normal point the same way. On the box's +x face the centroid has x = 0.5 and
            // the normal is along +x, so the product is positive; swapping two indices would make
            // it negative.
            if (glm::dot(n, (a + b + d) / 3.0f) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(MeshTest, ModelFilesMergeColouredPartsAndBadOnesAreReported) {
    std::string error;
    auto model = MeshLibrary::BuildModel("Crate", R"({"parts": [
        {"shape": "Box", "position": [0, 0.5, 0], "color": [1, 0, 0, 1]},
        {"shape": "RoundedBox", "scale": [2, 0.1, 2], "position": [0, 1.05, 0], "color": [0, 0, 1]}]})",
                                         error);
    ASSERT_NE(model, nullptr) << error;
    // The lid is 0.1 high and centred at 1.05, so its top is 1.05 + 0.05 = 1.1. Its x scale of 2
    // turns a half width of 0.5 into 1.0, wider than the crate below.
    EXPECT_NEAR(model->boundsMax.y, 1.1f, 1e-4f);
    EXPECT_NEAR(model->boundsMax.x, 1.0f, 1e-4f);
    // Parts are appended in file order, so the first vertex comes from the Box and the last from
    // the RoundedBox. The second colour is written with three numbers and gets an alpha of 1.
    EXPECT_EQ(model->vertices.front().color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(model->vertices.back().color, Vec4(0, 0, 1, 1));
    struct Bad {
        const char* json;
        const char* why;
    } bad[] = {{"{}", "parts"},
               {R"({"parts": [{"shape": "Teapot"}]})", "Teapot"},
               {R"({"parts": [{"position": [1, 2]}]})", "position"},
               {"{not json", "parse"}};
    for (const Bad& b : bad) {
        // Emptied for each case, or a message left by the one before could satisfy the search
        // below.
        error.clear();
        EXPECT_EQ(MeshLibrary::BuildModel("Bad", b.json, error), nullptr) << b.json;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
    // Capturing starts after the BuildModel calls, so the count covers just the two failed lookups
    // that follow, one error each. A name holding path parts is refused like an unknown one.
    LogCapture log;
    EXPECT_EQ(MeshLibrary::Get("NoSuchModel"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("../../etc/passwd"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_NE(MeshLibrary::Get("ShelfUnit"), nullptr) << "the showroom's model file loads";
}

// A printed part's own 0..1 coordinates land in its rectangle of the texture (reversed where
// the rectangle runs backwards); every other part reads the model's plain texel.
TEST(MeshTest, PrintedPartsPlaceTheirCoordinatesInTheirRectangleAndPlainPartsReadOneTexel) {
    std::string error;
    auto model = MeshLibrary::BuildModel("Carton", R"({"plainUV": [0.01, 0.99], "parts": [
        {"shape": "Box", "color": [1, 0, 0]},
        {"shape": "Quad", "uv": [0.25, 0.5, 0.75, 1.0]},
        {"shape": "Quad", "uv": [0.75, 0.5, 0.25, 1.0]}]})",
                                         error);
    ASSERT_NE(model, nullptr) << error;
    const size_t box = shapes::Box().vertices.size(), quad = shapes::Quad().vertices.size();
    // The offsets below (box + i, box + quad + i) hold only while parts keep their file order and
    // their vertex counts, so this is asserted before any indexing.
    ASSERT_EQ(model->vertices.size(), box + 2 * quad);
    for (size_t i = 0; i < box; ++i) EXPECT_EQ(model->vertices[i].uv, Vec2(0.01f, 0.99f)) << i;
    const MeshData plainQuad = shapes::Quad();
    for (size_t i = 0; i < quad; ++i) {
        Vec2 own = plainQuad.vertices[i].uv;
        Vec2 straight = model->vertices[box + i].uv, mirrored = model->vertices[box + quad + i].uv;
        // The rectangle is u0, v0, u1, v1 and maps linearly: own.x = 0 gives 0.25 and own.x = 1
        // gives 0.25 + 0.5 = 0.75.
        EXPECT_NEAR(straight.x, 0.25f + 0.5f * own.x, 1e-6f) << i;
        EXPECT_NEAR(straight.y, 0.5f + 0.5f * own.y, 1e-6f) << i;
        // Here u0 is greater than u1, so the width is 0.25 - 0.75 = -0.5 and the picture is
        // mirrored: own.x = 0 lands on 0.75 and own.x = 1 on 0.25. The v range is the same as for
        // the straight quad.
        EXPECT_NEAR(mirrored.x, 0.75f - 0.5f * own.x, 1e-6f) << i;
        EXPECT_NEAR(mirrored.y, straight.y, 1e-6f) << i;
    }
    // Without plainUV, parts keep the coordinates they were built with (untextured models).
    auto plain = MeshLibrary::BuildModel("Tile", R"({"parts": [{"shape": "Quad"}]})", error);
    ASSERT_NE(plain, nullptr);
    for (size_t i = 0; i < quad; ++i) EXPECT_EQ(plain->vertices[i].uv, plainQuad.vertices[i].uv);
    for (const char* bad : {R"({"parts": [{"shape": "Quad", "uv": [0, 1]}]})",
                            R"({"plainUV": 0.5, "parts": [{"shape": "Quad"}]})"}) {
        error.clear();
        EXPECT_EQ(MeshLibrary::BuildModel("Bad", bad, error), nullptr) << bad;
        // The first model gives a rectangle two numbers where four are wanted, the second gives
        // plainUV a single number instead of a pair.
        EXPECT_NE(error.find("needs"), std::string::npos) << error;
    }
}

// A part's baked corner shade darkens its vertex colours by where each vertex lies in its box.
TEST(MeshTest, ShadedPartsBlendTheirCornerFactorsIntoTheirVertexColours) {
    std::string error;
    // The part is stretched and moved off the origin on purpose: the factors must follow the
    // corners of the part's own box, not the signs of the final positions, which all have a
    // positive x here.
    auto model = MeshLibrary::BuildModel("Shaded", R"({"parts": [{"shape": "Box", "scale": [2, 1, 1],
        "position": [5, 0, 0], "color": [1, 0.5, 1, 1], "shade": [0.5, 1, 1, 1, 1, 1, 1, 0.25]}]})",
                                         error);
    ASSERT_NE(model, nullptr) << error;
    for (const Vertex& v : model->vertices) {
        // the corners, placed and scaled: -x -y -z is corner 0, +x +y +z corner 7
        Vec3 local = (v.position - Vec3(5, 0, 0)) / Vec3(2, 1, 1);
        // Just the first and last of the eight factors differ from 1, so two opposite corners
        // darken and the other six keep their colour.
        float f = local.x < 0 && local.y < 0 && local.z < 0 ? 0.5f : local.x > 0 && local.y > 0 && local.z > 0 ? 0.25f : 1;
        EXPECT_NEAR(v.color.r, f, 1e-5f) << local.x << " " << local.y << " " << local.z;
        // The factor multiplies the authored colour rather than replacing it: green starts at 0.5,
        // so it ends at 0.25 in corner 0 and at 0.125 in corner 7.
        EXPECT_NEAR(v.color.g, 0.5f * f, 1e-5f);
        EXPECT_EQ(v.color.a, 1.0f) << "the shade leaves what shows through alone";
    }
    error.clear();
    EXPECT_EQ(MeshLibrary::BuildModel("Bad", R"({"parts": [{"shape": "Box", "shade": [1, 1]}]})", error), nullptr);
    EXPECT_NE(error.find("shade"), std::string::npos) << error;
}

// Models built ahead on a few threads are the ones Get would build; what cannot be
// built is still Get's to report, once.
TEST(MeshTest, PrefetchedModelsAreTheOnesGetBuildsAndBadOnesAreStillReported) {
    // Declared before the engine, so it is destroyed after it and the directory outlives its user.
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.str() + "/content/models");
    const std::map<std::string, std::string> files = {
        {"PrefetchCrate", R"({"parts": [{"shape": "Box", "position": [0, 0.5, 0], "color": [1, 0, 0, 1]}]})"},
        {"PrefetchLamp", R"({"parts": [{"shape": "Cylinder", "scale": [0.2, 2, 0.2]}, {"shape": "Sphere"}]})"},
        {"PrefetchBroken", R"({"parts": [{"shape": "Teapot"}]})"}};
    // Each temporary stream closes at the end of its statement, so the text is on disk before
    // Prefetch looks for it.
    for (const auto& [name, text] : files) std::ofstream(dir.str() + "/content/models/" + name + ".json") << text;
    StandardEngine engine{
        EngineConfig{.seed = 3, .contentDir = dir.str() + "/content", .dataDir = dir.str() + "/data"}};
    // The list deliberately mixes in a repeated name, a built-in shape, a model that cannot be
    // built and a name with no file; none of them may disturb the good ones.
    MeshLibrary::Prefetch({"PrefetchLamp", "PrefetchCrate", "PrefetchBroken", "Box", "PrefetchMissing", "PrefetchLamp"});
    // Built already: Get no longer needs the files.
    for (const char* name : {"PrefetchCrate", "PrefetchLamp"})
        std::filesystem::remove(dir.str() + "/content/models/" + name + ".json");
    for (const char* name : {"PrefetchCrate", "PrefetchLamp"}) {
        std::string error;
        // Built from the text still held in memory, since the file itself has been removed by now.
        auto expected = MeshLibrary::BuildModel(name, files.at(name), error);
        auto got = MeshLibrary::Get(name);
        ASSERT_TRUE(expected && got) << name << error;
        EXPECT_EQ(got->indices, expected->indices) << name;
        ASSERT_EQ(got->vertices.size(), expected->vertices.size()) << name;
        for (size_t i = 0; i < got->vertices.size(); ++i) {
            EXPECT_EQ(got->vertices[i].position, expected->vertices[i].position) << name << i;
            EXPECT_EQ(got->vertices[i].color, expected->vertices[i].color) << name << i;
        }
    }
    EXPECT_NE(MeshLibrary::Get("Box"), nullptr);
    // Set up after Prefetch, so only what Get reports is counted. Three failing calls give two
    // errors because the second request for PrefetchBroken stays silent.
    LogCapture log;
    EXPECT_EQ(MeshLibrary::Get("PrefetchBroken"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("PrefetchMissing"), nullptr);
    EXPECT_EQ(MeshLibrary::Get("PrefetchBroken"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Teapot"));
}

TEST(MeshTest, ModelPartsAreBuiltAtTheDetailTheyAskFor) {
    // Triangles: a cylinder's sides two per segment and a cap one per segment; a sphere two per
    // segment and ring; a rounded box's face (2 * segments + 1)^2 quads.
    struct Case {
        const char* part;
        // The default cylinder's 96 is 4 per segment, so 24 segments; with 12 it is 48, and each
        // dropped cap takes away 12. The sphere's 6 * 12 * 2 = 144 includes the triangles at the
        // poles. The capsule has two domes of 2 * 8 * 2 plus 16 for its side. Two open faces take
        // 4 of the box's 12.
        size_t triangles;
    } cases[] = {
        {R"("shape": "Cylinder")", 96},
        {R"("shape": "Cylinder", "segments": 12)", 48},
        {R"("shape": "Cylinder", "segments": 12, "caps": "top")", 36},
        {R"("shape": "Cylinder", "segments": 12, "caps": "none")", 24},
        {R"("shape": "Cone", "segments": 8, "caps": "none")", 8},
        {R"("shape": "Cone", "segments": 8)", 16},
        {R"("shape": "Sphere", "rings": 6, "segments": 12)", 144},
        {R"("shape": "Capsule", "rings": 2, "segments": 8)", 2 * 2 * 8 * 2 + 16},
        {R"("shape": "RoundedBox", "segments": 1)", 6 * 9 * 2},
        {R"("shape": "Box", "open": ["-y", "+x"])", 8},
        {R"("shape": "Box", "open": [])", 12},
        {R"("shape": "Cylinder", "segments": 100000)", 64 * 4},  // clamped, logged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::string error;
        LogCapture log;
        auto m = MeshLibrary::BuildModel("Detail", std::string(R"({"parts": [{)") + c.part + "}]}", error);
        ASSERT_NE(m, nullptr) << error;
        EXPECT_EQ(m->indices.size() / 3, c.triangles);
        // The count of 256 marks the clamped row, where 100000 segments become 64. No other row
        // has that count; a new one that reached it without clamping would wrongly be expected to
        // warn.
        EXPECT_EQ(log.Count(LogLevel::Warning), c.triangles == 256 ? 1u : 0u);
        // Coarser or open, the part keeps its size and faces outwards.
        Vec3 half(0.5f, std::string(c.part).find("Capsule") != std::string::npos ? 1 : 0.5f, 0.5f);
        // The capsule's half height is 1, where the other shapes have 0.5.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m->boundsMin[i], -half[i], 1e-3f);
            EXPECT_NEAR(m->boundsMax[i], half[i], 1e-3f);
        }
        int inward = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->vertices[m->indices[i]].position, b = m->vertices[m->indices[i + 1]].position,
                 d = m->vertices[m->indices[i + 2]].position;
            Vec3 n = glm::cross(b - a, d - a);
            // Only the triangles present are judged, so parts without caps or faces pass as long
            // as what remains winds outwards. Collapsed ones, as at a sphere's poles, are skipped.
            if (glm::length(n) > 1e-9f && glm::dot(n, (a + b + d) / 3.0f) < 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
    // What is valid depends on the shape: "top" is accepted for a cylinder's caps and refused for
    // a cone's. A fractional segment count is an error, unlike one that is merely too large, which
    // is clamped with a warning.
    struct Bad {
        const char* part;
        const char* why;
    } bad[] = {{R"("shape": "Cylinder", "caps": "sideways")", "caps"},
               {R"("shape": "Cone", "caps": "top")", "caps"},
               {R"("shape": "Sphere", "rings": "many")", "rings"},
               {R"("shape": "RoundedBox", "segments": 2.5)", "segments"},
               {R"("shape": "Box", "open": ["under"])", "under"},
               {R"("shape": "Box", "open": "-y")", "open"}};
    for (const Bad& b : bad) {
        std::string error;
        EXPECT_EQ(MeshLibrary::BuildModel("Bad", std::string(R"({"parts": [{)") + b.part + "}]}", error),
                  nullptr)
            << b.part;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
    }
}

// Member order matters: the engine's initialiser reads dir, and destruction in reverse order ends
// the engine before its data directory goes. The fixed seed keeps random draws the same from run
// to run.
class RenderLogicTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 3, .dataDir = dir.str()}};
};

TEST_F(RenderLogicTest, CameraRaysAndScreenPointsAgree) {
    // Both conversions depend on the screen size, and 1280 x 720 puts the centre at (640, 360).
    RenderSystem::Of(engine)->SetScreenSize({1280, 720});
    SceneObject* o = engine.CreateObject("Camera");
    o->transform().SetPosition({1, 2, 3});
    o->transform().SetEulerAngles({10, 30, 0});
    auto* cam = o->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    Ray centre = cam->ScreenPointToRay({640, 360});
    EXPECT_LT(glm::length(centre.direction - o->transform().forward()), 1e-4f);
    Vec3 world = o->transform().position() + o->transform().forward() * 10.0f + o->transform().right() * 2.0f;
    Vec3 s = cam->WorldToScreenPoint(world);
    EXPECT_GT(s.x, 640);
    // The z of a screen point is the depth along the view direction, not the distance to the
    // point: the 2 units to the right leave it at 10, though the point is about 10.2 away.
    EXPECT_NEAR(s.z, 10, 1e-3f);
    Ray back = cam->ScreenPointToRay(Vec2(s));
    // Measured from the ray's own origin, so the check holds wherever along the line of sight the
    // ray begins.
    Vec3 toWorld = glm::normalize(world - back.origin);
    EXPECT_LT(glm::length(back.direction - toWorld), 1e-3f);
    cam->layerCullDistances[5] = 40;
    cam->layerCullDistances[6] = 4000;
    EXPECT_EQ(cam->CullDistance(5), 40);
    // A layer's distance can shorten the view but not lengthen it: 4000 is cut to the far plane,
    // while 40 on layer 5 stands. A layer with nothing set, like 0, reaches the far plane too.
    EXPECT_EQ(cam->CullDistance(6), cam->farClipPlane);
    EXPECT_EQ(cam->CullDistance(0), cam->farClipPlane);
}

TEST_F(RenderLogicTest, ParticlesFollowRateBurstsLifetimeAndGravity) {
    SceneObject* o = engine.CreateObject("Effect");
    auto* ps = o->AddComponent<ParticleSystem>();
    // Lifetime and duration both outlast the 1.4 seconds stepped in this test, so the first 80
    // particles neither age out nor see the effect end.
    ps->startLifetime = 10;
    ps->duration = 100;
    ps->emission.rateOverTime = 50;
    ps->emission.SetBursts({ParticleBurst{0, 30, 1, 0}});
    ps->gravityModifier = 1;
    // Without a starting speed, the velocity checked below comes from gravity alone.
    ps->startSpeed = 0;
    ps->Play();
    engine.Step(0.02f);
    // 50 per second over one 0.02 s step is one particle, added to the burst of 30.
    EXPECT_EQ(ps->particleCount(), 31);  // the burst and one from the rate
    for (int i = 0; i < 49; ++i) engine.Step(0.02f);
    // Fifty steps make one second: 50 from the rate plus 30 from the burst. The tolerance of one
    // allows for rounding in the accumulated time.
    EXPECT_NEAR(ps->particleCount(), 80, 1);
    EXPECT_LT(ps->particles().front().velocity.y, -9);  // a second of falling

    // The rate changes at once; cleared bursts stay cleared; stop lets the living live.
    ps->emission.rateOverTime = 0;
    ps->emission.ClearBursts();
    for (int i = 0; i < 10; ++i) engine.Step(0.02f);
    EXPECT_NEAR(ps->particleCount(), 80, 1);
    ps->Stop();
    // A changed lifetime applies to particles made from now on; the 80 already alive keep their 10
    // seconds. The five emitted next live 0.1 s, and the ten steps last 0.2 s.
    ps->startLifetime = 0.1f;
    ps->Play();
    ps->Emit(5);
    for (int i = 0; i < 10; ++i) engine.Step(0.02f);
    EXPECT_NEAR(ps->particleCount(), 80, 1) << "the short-lived five are gone";
    // Passing true also removes the living particles, which the plain Stop above left in place.
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

// Headless nothing draws an effect: it only notes the frames, and simulates them when its
// state is asked for. What it then shows is what simulating every frame gives, and the
// numbers the engine's random source hands game code do not depend on it.
TEST(ParticleHeadlessTest, AnEffectSimulatesOnlyWhenAskedAndAsIfEveryFrame) {
    // Both engines get the same effect from this one recipe and share a seed, so any difference
    // can only come from when the frames are simulated.
    auto effect = [](Engine& e, const char* name) {
        auto* ps = e.CreateObject(name)->AddComponent<ParticleSystem>();
        ps->startLifetime = 2;
        ps->duration = 3;
        ps->looping = false;
        ps->emission.rateOverTime = 40;
        ps->emission.SetBursts({ParticleBurst{0.5f, 20, 2, 0.25f}});
        ps->gravityModifier = 0.3f;
        return ps;
    };
    testsupport::TempDir dir;
    StandardEngine lazy(EngineConfig{.seed = 5, .dataDir = dir.str()});
    StandardEngine eager(EngineConfig{.seed = 5, .dataDir = dir.str()});
    ParticleSystem* a = effect(lazy, "Lazy");
    ParticleSystem* b = effect(eager, "Eager");
    for (int i = 0; i < 100; ++i) {
        lazy.Step(0.02f);
        eager.Step(0.02f);
        b->particleCount();  // asked every frame: simulated every frame
    }
    // Read before particleCount, because that call simulates the waiting frames and brings this
    // number back to zero.
    EXPECT_EQ(a->pendingFrames(), 100) << "nothing simulated while nobody asked";
    EXPECT_EQ(b->pendingFrames(), 0);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    EXPECT_EQ(a->pendingFrames(), 0);
    // Guards against two empty effects passing as equal.
    EXPECT_GT(a->particleCount(), 70);
    for (size_t i = 0; i < a->particles().size(); ++i) {
        // Compared exactly, with no tolerance: catching up has to repeat the same 0.02 s steps, as
        // one step of two seconds would add up gravity differently.
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position) << i;
        EXPECT_EQ(a->particles()[i].age, b->particles()[i].age) << i;
    }
    EXPECT_EQ(a->time(), b->time());
    EXPECT_EQ(lazy.random().Range(0, 1000000), eager.random().Range(0, 1000000));

    // Long unasked: the effect ran its three seconds and stopped, and its last particles died.
    for (int i = 0; i < 500; ++i) lazy.Step(0.02f);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->particleCount(), 0);
    // Stop, Play and Emit take the unasked frames first.
    a->Play();
    for (int i = 0; i < 10; ++i) lazy.Step(0.02f);
    a->Stop();
    // Ten steps of 0.02 s; had Stop ended the effect before taking them, the time would not have
    // reached 0.2.
    EXPECT_NEAR(a->time(), 0.2f, 1e-4f);
    // 40 per second over 0.2 s gives 8, less one for rounding; the first burst, at 0.5 s, has not
    // come yet.
    EXPECT_GE(a->particleCount(), 7);
}

TEST_F(RenderLogicTest, EnvironmentAppliesWhileItsComponentLives) {
    SceneObject* o = engine.CreateObject("Environment");
    auto* env = o->AddComponent<Environment>();
    EXPECT_FALSE(RenderSettings::Get().fog);
    env->state.fog = true;
    env->state.fogMode = FogMode::Linear;
    // Switching the component off and on again applies the edited state, so the settings are read
    // only after that.
    env->SetEnabled(false);
    env->SetEnabled(true);
    EXPECT_TRUE(RenderSettings::Get().fog);
    EXPECT_EQ(RenderSettings::Get().fogMode, FogMode::Linear);
    // A direct call replaces what the component applied, even while the component is alive and
    // enabled.
    RenderSettings::SetFog(true, FogMode::Exponential, Vec4(1), 0.05f, 0, 100);
    EXPECT_EQ(RenderSettings::Get().fogMode, FogMode::Exponential);
    Destroy(o);
    // The settings are read only after a step, so that a removal left to the frame has taken
    // place. Fog is then back to off, and neither the component's values nor those from SetFog
    // remain.
    engine.Step(0.02f);
    EXPECT_FALSE(RenderSettings::Get().fog);
}
