// Costs of the engine core: routines, per-frame components, cloning, a headless store frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {
class Spinner : public Behaviour<Spinner> {
public:
    float angle = 0;
    void Update() override { angle += Time::deltaTime(); }
    Routine Wait() {
        for (;;) co_await WaitForSeconds(1000.0f);
    }
};

std::string BenchDir() {
    auto d = std::filesystem::temp_directory_path() / "minimart-bench";
    std::filesystem::create_directories(d);
    return d.string();
}
}  // namespace
MINIMART_COMPONENT(Spinner)

// 10,000 live routines waiting: the cost of one frame's routine step.
static void BM_TenThousandRoutines(benchmark::State& state) {
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    Spinner* s = engine.CreateObject("S")->AddComponent<Spinner>();
    for (int i = 0; i < 10000; ++i) s->StartCoroutine(s->Wait());
    for (auto _ : state) engine.routines().RunDue(engine.time().timeTicks, engine.time().unscaledTicks, 1);
}
BENCHMARK(BM_TenThousandRoutines)->Unit(benchmark::kMicrosecond);

// 10,000 objects each with a per-frame component: a whole engine frame.
static void BM_TenThousandUpdatingObjects(benchmark::State& state) {
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    for (int i = 0; i < 10000; ++i) engine.CreateObject("O")->AddComponent<Spinner>();
    engine.Step(0.02f);
    for (auto _ : state) engine.Step(0.02f);
}
BENCHMARK(BM_TenThousandUpdatingObjects)->Unit(benchmark::kMicrosecond);

// Cloning a 50-object template (with a component on each object), then freeing it.
static void BM_Clone50ObjectTemplate(benchmark::State& state) {
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    SceneObject* root = engine.CreateObject("Shelf");
    root->AddComponent<Spinner>();
    for (int i = 0; i < 49; ++i) engine.CreateObject("Slot", &root->transform())->AddComponent<Spinner>();
    for (auto _ : state) {
        SceneObject* copy = engine.Instantiate(*root);
        state.PauseTiming();
        Destroy(copy);
        engine.Step(0.02f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Clone50ObjectTemplate)->Unit(benchmark::kMicrosecond);

// One headless frame of the store scene.
static void BM_HeadlessStoreFrame(benchmark::State& state) {
    Log::SetStderr(false);
    StandardEngine engine(EngineConfig{.dataDir = BenchDir()});
    engine.LoadScene("NewGamePlay");
    engine.Step(0.02f);
    for (auto _ : state) engine.Step(0.02f);
}
BENCHMARK(BM_HeadlessStoreFrame)->Unit(benchmark::kMicrosecond);
