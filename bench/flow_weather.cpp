// The scene flow and the weather on this machine:
//  - cold start to the menu's first frame (engine, splash, managers, menu; no window),
//  - the store's activation once the loading bar is full (build, wake, first frame),
//  - the store at 1280x720 under this machine's OpenGL, dry and in full rain.
//   bench_flow_weather --benchmark_filter=Rain
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <memory>

#include "BenchWindow.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

using namespace platform;

namespace {
std::string DataDir(const char* name) {
    std::string dir = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(dir);
    return dir;
}


void StoreFrames(benchmark::State& state, const char* weather) {
    benchwindow::Window& w = benchwindow::The();
    if (!w.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::string dir = DataDir("minimart-bench-weather");
    {
        auto engine = std::make_unique<StandardEngine>(
            EngineConfig{.dataDir = dir, .forcedStartHour = 12, .forcedWeather = weather});
        RenderSystem* rs = RenderSystem::Of(*engine);
        rs->SetScreenSize({1280, 720});
        if (!rs->AttachGL() || !engine->LoadScene("NewGamePlay")) {
            state.SkipWithError("the store did not load");
            return;
        }
        // Long enough for the rain to fill the street (lifetime 1.25 s).
        for (int i = 0; i < 180; ++i) engine->Step(1.0f / 60);
        glFinish();
        for (auto _ : state) {
            engine->Step(1.0f / 60);
            w.gl.Swap();
            glFinish();
        }
        int particles = 0;
        for (ParticleSystem* p : rs->particles) particles += p->particleCount();
        state.counters["particles"] = particles;
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        rs->DetachGL();
    }
    std::filesystem::remove_all(dir);
}
}  // namespace

static void BM_ColdStartToMenu(benchmark::State& state) {
    Log::SetStderr(false);
    std::string dir = DataDir("minimart-bench-flow");
    for (auto _ : state) {
        StandardEngine engine(EngineConfig{.dataDir = dir});
        engine.LoadScene("Splash");
        engine.Step(0.02f);
        // The splash moves on at once when told to (a key): the cost is the loads, not the card.
        engine.LoadScene("menu");
        engine.Step(0.02f);
        benchmark::DoNotOptimize(engine.activeScene().name);
    }
    std::filesystem::remove_all(dir);
}

static void BM_MenuToStoreActivation(benchmark::State& state) {
    Log::SetStderr(false);
    std::string dir = DataDir("minimart-bench-flow");
    StandardEngine engine(EngineConfig{.dataDir = dir});
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadScene("menu");
        engine.Step(0.02f);
        state.ResumeTiming();
        // What happens between the full bar and the first playable frame.
        engine.LoadScene("NewGamePlay");
        engine.Step(0.02f);
    }
    std::filesystem::remove_all(dir);
}

static void BM_StoreFrameDry(benchmark::State& state) { StoreFrames(state, "Sunny"); }
static void BM_StoreFrameRain(benchmark::State& state) { StoreFrames(state, "Rain"); }

BENCHMARK(BM_ColdStartToMenu)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_MenuToStoreActivation)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_StoreFrameDry)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_StoreFrameRain)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
