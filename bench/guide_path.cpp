// The guide line in the real store: one path query on the store's navigation mesh and
// the line rebuilt through its corners, as the drawer does every frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "game/core/CollectableSpawner.h"
#include "game/core/GameManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

using namespace platform;

namespace {

std::string FreshDir() {
    auto d = std::filesystem::temp_directory_path() / "minimart-bench-guide";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

// The store on a first run: the line leads to the first shelf spot (task 0).
std::unique_ptr<Engine> Store() {
    Log::SetMinimumStderrLevel(LogLevel::Error);
    auto e =
        std::make_unique<StandardEngine>(EngineConfig{.contentDir = MINIMART_CONTENT_DIR, .dataDir = FreshDir()});
    if (!e->LoadScene("NewGamePlay")) return nullptr;
    e->Step(0.02f);
    return e;
}

// Player spots the line is drawn from: the pavement, the door, the aisles, the back room.
const Vec3 kFrom[] = {
    {2.4f, 0, -4.8f}, {3.0f, 0, 1.5f}, {-6.0f, 0, 8.0f}, {6.0f, 0, 12.0f}, {-4.0f, 0, 19.5f}};

void Run(benchmark::State& state, const char* target) {
    auto engine = Store();
    CollectableSpawner* drawer = CollectableSpawner::instance;
    SceneObject* to = engine ? engine->activeScene().FindPath(target) : nullptr;
    if (!drawer || !drawer->player || !to) {
        state.SkipWithError("the store has no guide line drawer or no such target");
        return;
    }
    to->SetActive(true);
    drawer->activeInstance = to->GetComponent<Collectable>();
    Transform& player = *drawer->player;
    NavMeshPath path;
    size_t i = 0, points = 0;
    for (auto _ : state) {
        player.SetPosition(kFrom[i++ % std::size(kFrom)]);
        benchmark::DoNotOptimize(drawer->UpdatePath(path));
        points += size_t(drawer->Path->positionCount());
    }
    state.counters["points"] = benchmark::Counter(double(points), benchmark::Counter::kAvgIterations);
}

}  // namespace

static void BM_GuideLine_ToFirstShelfSpot(benchmark::State& state) {
    Run(state, "Tutorial/Targets/BuyShelf");
}
BENCHMARK(BM_GuideLine_ToFirstShelfSpot)->Unit(benchmark::kMicrosecond);

static void BM_GuideLine_ToTheBackRoom(benchmark::State& state) {
    Run(state, "Tutorial/Targets/PickUpBox");
}
BENCHMARK(BM_GuideLine_ToTheBackRoom)->Unit(benchmark::kMicrosecond);

static void BM_GuideLine_ToTheCounter(benchmark::State& state) {
    Run(state, "Tutorial/Targets/ServeCustomer");
}
BENCHMARK(BM_GuideLine_ToTheCounter)->Unit(benchmark::kMicrosecond);
