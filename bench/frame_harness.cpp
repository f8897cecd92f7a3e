// The frame-time harness: runs the store headless for many frames and reports the
// load frame, then the median, 99th percentile and worst of the frames after it. Set MINIMART_HARNESS_SCENE to measure another scene.
// BM_GrownStoreFrameTimes does the same for the stores of the frame-time table, each
// built from save files (see StoreFixtures.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "StoreFixtures.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

static void BM_StoreFrameTimes(benchmark::State& state) {
    Log::SetStderr(false);
    const char* scene = std::getenv("MINIMART_HARNESS_SCENE");
    auto dir = std::filesystem::temp_directory_path() / "minimart-harness";
    std::filesystem::remove_all(dir);
    const int frames = int(state.range(0));
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (auto _ : state) {
        state.PauseTiming();
        ms.clear();
        {
            EngineConfig cfg{.dataDir = dir.string()};
            cfg.backgroundSaves = true;  // as the game runs
            StandardEngine engine(cfg);
            engine.LoadScene(scene && *scene ? scene : "NewGamePlay");
            state.ResumeTiming();
            for (int i = 0; i < frames; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                engine.Step(0.02f);
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            state.PauseTiming();
        }
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    // The first frame runs every Start (the sound tables decode there): it is the load, shown apart.
    state.counters["first_frame_ms"] = ms.front();
    ms.erase(ms.begin());
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["worst_ms"] = ms.back();
    state.counters["over_16.7ms"] = double(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
}
BENCHMARK(BM_StoreFrameTimes)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_GrownStoreFrameTimes(benchmark::State& state) {
    Log::SetStderr(false);
    const auto& store = benchfixtures::kStores[state.range(0)];
    auto dir = benchfixtures::ScratchDir("minimart-harness-grown");
    // MINIMART_HARNESS_FRAMES: more frames, for a profiler to see the frame and not the load.
    const char* framesEnv = std::getenv("MINIMART_HARNESS_FRAMES");
    const int frames = framesEnv && std::atoi(framesEnv) > 0 ? std::atoi(framesEnv) : 600;
    std::vector<double> ms;
    double awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        benchfixtures::WriteStoreSaves(dir, store.units, store.boxes);
        ms.clear();
        {
            EngineConfig cfg{.dataDir = dir};
            cfg.backgroundSaves = true;
            StandardEngine engine(cfg);
            engine.LoadScene("NewGamePlay");
            for (int i = 0; i < 60; ++i) engine.Step(0.02f);  // start-up and the boxes settling
            state.ResumeTiming();
            for (int i = 0; i < frames; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                engine.Step(0.02f);
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            state.PauseTiming();
            if (auto* world = PhysicsWorld::Of(engine)) awake = double(world->AwakeBodyCount());
        }
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    // Bodies still moving after the run: boxes that never settle cost the solver every step.
    state.counters["awake_bodies"] = awake;
    state.SetLabel(store.label);
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}
BENCHMARK(BM_GrownStoreFrameTimes)->DenseRange(0, int(std::size(benchfixtures::kStores)) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
