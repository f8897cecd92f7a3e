// Navigation in a 30 m x 20 m store with 20 shelf units: building the mesh, and
// 50 customers walking in it.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationStatic.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"

using namespace platform;

namespace {
std::string BenchDir() {
    auto d = std::filesystem::temp_directory_path() / "minimart-bench";
    std::filesystem::create_directories(d);
    return d.string();
}

void Block(Engine& e, Transform* parent, const char* name, Vec3 pos, Vec3 size) {
    SceneObject* o = e.CreateObject(name, parent);
    o->transform().SetPosition(pos);
    o->AddComponent<BoxCollider>()->size = size;
}

// Floor, four walls, a desk and 20 shelf units (each a base, two sides and three boards).
void BuildStore(Engine& e) {
    SceneObject* store = e.CreateObject("Store");
    // Only the root carries the NavigationStatic marker; every block and shelf unit is created
    // beneath it, so new geometry belongs under this object too.
    store->AddComponent<NavigationStatic>();
    Transform* s = &store->transform();
    // The floor is 0.2 thick and centred at -0.1, so its top lies at y = 0, the height RandomSpot
    // returns; walls 3 high centred at 1.5 stand on it.
    Block(e, s, "Floor", {0, -0.1f, 0}, {30, 0.2f, 20});
    Block(e, s, "WallN", {0, 1.5f, 10}, {30, 3, 0.2f});
    Block(e, s, "WallS", {0, 1.5f, -10}, {30, 3, 0.2f});
    Block(e, s, "WallE", {15, 1.5f, 0}, {0.2f, 3, 20});
    Block(e, s, "WallW", {-15, 1.5f, 0}, {0.2f, 3, 20});
    Block(e, s, "Desk", {11, 0.5f, -7}, {3, 1, 1});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            SceneObject* unit = e.CreateObject("Shelf", s);
            // Units are 4.5 m apart along x and 4 m apart along z: row 1, column 2 goes to (-2, 0,
            // -2), and the rows fall at z = -6, -2, 2 and 6.
            unit->transform().SetPosition({-11.0f + col * 4.5f, 0, -6.0f + row * 4.0f});
            Transform* u = &unit->transform();
            Block(e, u, "Base", {0, 0.1f, 0}, {2.4f, 0.2f, 0.6f});
            Block(e, u, "SideL", {-1.2f, 1, 0}, {0.05f, 2, 0.6f});
            Block(e, u, "SideR", {1.2f, 1, 0}, {0.05f, 2, 0.6f});
            for (int b = 0; b < 3; ++b) Block(e, u, "Board", {0, 0.6f + b * 0.6f, 0}, {2.4f, 0.04f, 0.6f});
        }
}

Vec3 RandomSpot(RandomSource& r) {
    // Aisles between the rows of units.
    float x = r.Range(-13.0f, 13.0f);
    // The integer draw picks an aisle, not a free z: 2 gives z = 0, midway between the unit rows
    // at -2 and 2. Changing the row spacing in BuildStore means changing these numbers too.
    float z = -8.0f + 4.0f * float(r.Range(0, 5));
    return {x, 0, z};
}
}  // namespace

static void BM_NavMeshBuild_Store30x20_20Shelves(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    BuildStore(engine);
    NavigationWorld& nav = *NavigationWorld::Of(engine);
    for (auto _ : state) {
        nav.Build(engine.activeScene(), false);
        benchmark::DoNotOptimize(nav.HasMesh());
    }
}
BENCHMARK(BM_NavMeshBuild_Store30x20_20Shelves)->Unit(benchmark::kMillisecond);

// One frame of navigation and movement for 50 agents, each sent somewhere new on arrival.
static void BM_FiftyAgentsWalking(benchmark::State& state) {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    BuildStore(engine);
    NavigationWorld& nav = *NavigationWorld::Of(engine);
    nav.Build(engine.activeScene(), false);
    // A fixed seed, so every run draws the same starts and first destinations; an extra draw
    // anywhere shifts all those after it.
    RandomSource rnd(5);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        SceneObject* o = engine.CreateObject("Customer");
        o->transform().SetPosition(RandomSpot(rnd));
        auto* a = o->AddComponent<NavMeshAgent>();
        a->radius = 0.3f;
        a->speed = 2.0f;
        a->SetDestination(RandomSpot(rnd));
        agents.push_back(a);
    }
    // Warm up: everyone under way.
    for (int i = 0; i < 100; ++i) nav.UpdateAgents(0.02f);
    int arrivals = 0;
    for (auto _ : state) {
        // The check comes before the update, so an agent that arrives in this frame is sent on in
        // the next one. Its SetDestination call is timed as well.
        for (NavMeshAgent* a : agents)
            if (a->arrived()) {
                a->SetDestination(RandomSpot(rnd));
                ++arrivals;
            }
        nav.UpdateAgents(0.02f);
    }
    // A total over all iterations, so it grows with the length of the run and is not a per-frame
    // rate.
    state.counters["arrivals"] = arrivals;
}
BENCHMARK(BM_FiftyAgentsWalking)->Unit(benchmark::kMicrosecond);
