// Ray casts in a scene of 2,000 colliders.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace {
std::string BenchDir() {
    auto d = std::filesystem::temp_directory_path() / "minimart-bench";
    std::filesystem::create_directories(d);
    return d.string();
}

// 1,900 static boxes, spheres and capsules on a 50 x 40 m lot and 100 dynamic boxes.
std::vector<SceneObject*> BuildLot(Engine& e) {
    // The returned pointers are borrowed from the engine's scene, so they may be used only while
    // the engine lives.
    std::vector<SceneObject*> movable;
    RandomSource r(9);
    SceneObject* floor = e.CreateObject("Floor");
    // The top face is at y = 0 and reaches 5 m past the scatter on every side. The floor is also
    // the 1,900th static collider, beside the 1,899 things below.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 50};
    for (int i = 0; i < 1899; ++i) {
        SceneObject* o = e.CreateObject("Thing");
        // Layers 0 to 7 and the three shapes cycle independently: thing 10 gets layer 2 and a
        // capsule, thing 11 layer 3 and a box.
        o->layer = i % 8;
        // The draws sit in braces, which C++ evaluates left to right, so x, y and z always take
        // the same numbers from the seeded source.
        o->transform().SetPosition({r.Range(-25.0f, 25.0f), r.Range(0.0f, 3.0f), r.Range(-20.0f, 20.0f)});
        o->transform().SetEulerAngles({0, r.Range(0.0f, 360.0f), 0});
        if (i % 3 == 0)
            o->AddComponent<SphereCollider>()->radius = 0.3f;
        else if (i % 3 == 1)
            o->AddComponent<CapsuleCollider>()->radius = 0.2f;
        else
            o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = e.CreateObject("Box");
        o->transform().SetPosition({r.Range(-20.0f, 20.0f), r.Range(0.5f, 4.0f), r.Range(-15.0f, 15.0f)});
        o->AddComponent<BoxCollider>()->size = {0.6f, 0.4f, 0.4f};
        o->AddComponent<Rigidbody>();
        movable.push_back(o);
    }
    return movable;
}

// The store: floor, walls and 20 shelf units, each with its frame and 90 products
// on three boards, and 75 customers' capsules.
void BuildStore(Engine& e) {
    auto block = [&](Transform* parent, Vec3 pos, Vec3 size, int layer) {
        SceneObject* o = e.CreateObject("Block", parent);
        o->layer = layer;
        o->transform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->size = size;
    };
    // Kept by hand beside the block calls, because the customer loop at the end uses it to fill up
    // to 2,000. Five for floor and walls, then 96 a unit (base, two sides, three boards, 90
    // products) make 1,925, which leaves 75 customers. A block added without its count pushes the
    // total past 2,000.
    int count = 0;
    block(nullptr, {0, -0.1f, 0}, {30, 0.2f, 20}, 0);
    block(nullptr, {0, 1.5f, 10}, {30, 3, 0.2f}, 8);
    block(nullptr, {0, 1.5f, -10}, {30, 3, 0.2f}, 8);
    block(nullptr, {15, 1.5f, 0}, {0.2f, 3, 20}, 10);
    block(nullptr, {-15, 1.5f, 0}, {0.2f, 3, 20}, 10);
    count += 5;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            SceneObject* unit = e.CreateObject("Shelf");
            unit->transform().SetPosition({-11.0f + col * 4.5f, 0, -6.0f + row * 4.0f});
            Transform* u = &unit->transform();
            block(u, {0, 0.1f, 0}, {2.4f, 0.2f, 0.6f}, 0);
            block(u, {-1.2f, 1, 0}, {0.05f, 2, 0.6f}, 0);
            block(u, {1.2f, 1, 0}, {0.05f, 2, 0.6f}, 0);
            count += 3;
            for (int b = 0; b < 3; ++b) {
                block(u, {0, 0.6f + b * 0.6f, 0}, {2.4f, 0.04f, 0.6f}, 0);
                ++count;
                // Thirty products a board in two rows of 15: k = 17 is column 2 of the second row,
                // x = -0.79 and z = 0.15. The 0.72 is the board's top at 0.62 plus half a
                // product's height of 0.2, so the products rest on the board.
                for (int k = 0; k < 30; ++k, ++count)
                    block(u, {-1.1f + (k % 15) * 0.155f, 0.72f + b * 0.6f, -0.15f + (k / 15) * 0.3f},
                          {0.1f, 0.2f, 0.1f}, 0);
            }
        }
    RandomSource r(4);
    for (; count < 2000; ++count) {
        SceneObject* o = e.CreateObject("Customer");
        o->layer = 9;
        o->transform().SetPosition({r.Range(-13.0f, 13.0f), 0, -8.0f + 4.0f * float(r.Range(0, 5))});
        auto* c = o->AddComponent<CapsuleCollider>();
        c->radius = 0.3f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
    }
}

// Drawn once before the timing starts, so the random source costs the loop nothing and each batch
// casts the same rays. origins[i] belongs to dirs[i].
struct Rays {
    std::vector<Vec3> origins, dirs;
    explicit Rays(int n) {
        RandomSource r(3);
        for (int i = 0; i < n; ++i) {
            origins.push_back({r.Range(-25.0f, 25.0f), 1.6f, r.Range(-20.0f, 20.0f)});
            dirs.push_back({r.Range(-1.0f, 1.0f), r.Range(-0.3f, 0.1f), r.Range(-1.0f, 1.0f)});
        }
    }
};
}  // namespace

// 1,000 rays of 20 m with the default mask through 2,000 colliders scattered over
// a lot (a harder spread than any store); the world is synced once per batch.
static void BM_ThousandRaycasts_2000Colliders(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    auto movable = BuildLot(engine);
    for (int i = 0; i < 50; ++i) engine.Step(0.02f);  // bodies settle, the world is built
    Rays rays(1000);
    int hits = 0;
    // Flips sign before each move, -0.001 first and then +0.001, so over two batches the box is
    // moved down and back and does not wander off.
    float dy = 0.001f;
    for (auto _ : state) {
        // Something moved by code this frame, as in play.
        movable[0]->transform().Translate({0, dy = -dy, 0});
        for (size_t i = 0; i < rays.origins.size(); ++i) {
            RaycastHit hit;
            hits += Physics::Raycast(rays.origins[i], rays.dirs[i], hit, 20.0f);
        }
    }
    // Each hit adds 1 to the sum, so this average lies between 0 and 1,000.
    state.counters["hits/batch"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_ThousandRaycasts_2000Colliders)->Unit(benchmark::kMicrosecond);

// The same in the store: 1,000 rays of 15 m (the wall search's length) from eye
// height in the aisles, the whole way round.
static void BM_ThousandRaycasts_Store2000Colliders(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    BuildStore(engine);
    // One step is enough here: BuildStore adds no Rigidbody, so nothing has to settle.
    engine.Step(0.02f);
    RandomSource r(3);
    std::vector<Vec3> origins, dirs;
    for (int i = 0; i < 1000; ++i) {
        origins.push_back({r.Range(-13.0f, 13.0f), 1.6f, -8.0f + 4.0f * float(r.Range(0, 5))});
        dirs.push_back({r.Range(-1.0f, 1.0f), r.Range(-0.5f, 0.2f), r.Range(-1.0f, 1.0f)});
    }
    SceneObject* moved = engine.activeScene().Find("Customer");
    float dy = 0.001f;
    int hits = 0;
    for (auto _ : state) {
        moved->transform().Translate({0, dy = -dy, 0});
        for (size_t i = 0; i < origins.size(); ++i) {
            RaycastHit hit;
            hits += Physics::Raycast(origins[i], dirs[i], hit, 15.0f);
        }
    }
    state.counters["hits/batch"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_ThousandRaycasts_Store2000Colliders)->Unit(benchmark::kMicrosecond);

// The worst case: an object moved by code before every one of the 1,000 rays.
static void BM_ThousandRaycasts_MoveBeforeEachRay(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    auto movable = BuildLot(engine);
    for (int i = 0; i < 50; ++i) engine.Step(0.02f);
    Rays rays(1000);
    float dy = 0.001f;
    for (auto _ : state) {
        for (size_t i = 0; i < rays.origins.size(); ++i) {
            // With 100 boxes and 1,000 rays, each box is moved ten times a batch. The move has to
            // stay ahead of the ray, inside the loop: outside it, this would measure the
            // once-per-batch case again.
            movable[i % movable.size()]->transform().Translate({0, dy = -dy, 0});
            RaycastHit hit;
            benchmark::DoNotOptimize(Physics::Raycast(rays.origins[i], rays.dirs[i], hit, 20.0f));
        }
    }
}
BENCHMARK(BM_ThousandRaycasts_MoveBeforeEachRay)->Unit(benchmark::kMicrosecond);

// One fixed physics step of the lot with 100 boxes falling and colliding.
static void BM_PhysicsStep_2000Colliders(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    BuildLot(engine);
    // Only one step, not the 50 of the lot's ray benchmarks, so the boxes have not had time to
    // settle when the timing begins.
    engine.Step(0.02f);
    PhysicsWorld& w = *PhysicsWorld::Of(engine);
    // Calls the physics step directly, leaving the rest of an engine frame out. The boxes' state
    // carries over between iterations, so a longer run also times them later in their fall and
    // after it.
    for (auto _ : state) w.AfterFixedStep(0.02f);
}
BENCHMARK(BM_PhysicsStep_2000Colliders)->Unit(benchmark::kMicrosecond);
