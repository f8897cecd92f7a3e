// Frame time of the showroom at 1280x720 on this machine's OpenGL (Mesa's software
// renderer under Xvfb when there is no display), against a frame that only clears.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <memory>

#include "BenchWindow.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"

using namespace platform;

namespace {
// Two benchmarks share one engine, built and warmed up on first use, and differ only in the
// renderer's clearOnly flag. Frames sets that flag, times each step together with its glFinish,
// then reads the counters and clears the flag again. When the window or the scene fails, ok stays
// false and Frames skips the run.
struct Stage {
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
    std::string dataDir = (std::filesystem::temp_directory_path() / "minimart-bench-render").string();
    bool ok = false;
    Stage() {
        if (!benchwindow::The().ok) return;
        engine = std::make_unique<StandardEngine>(EngineConfig{.dataDir = dataDir});
        rs = RenderSystem::Of(*engine);
        rs->SetScreenSize({1280, 720});
        if (!rs->AttachGL()) return;
        rs->gl()->options.offscreen = true;
        ok = engine->LoadScene("Showroom");
        // Half a second of game time (30 steps of 1/60 s) passes here, so the work of the first
        // frames stays out of the timing.
        for (int i = 0; i < 30; ++i) engine->Step(1.0f / 60);
    }
    ~Stage() {
        // The renderer lets go of GL while the engine that rs came from still exists; the folder
        // goes last, with an error code so that the destructor does not throw.
        if (rs) rs->DetachGL();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};
Stage& TheStage() {
    // The library may call a benchmark several times to reach its MinTime; the static keeps the
    // scene loaded between calls.
    static Stage s;
    return s;
}

void Frames(benchmark::State& state, bool clearOnly) {
    Stage& s = TheStage();
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    s.rs->gl()->options.clearOnly = clearOnly;
    for (auto _ : state) {
        s.engine->Step(1.0f / 60);
        glFinish();  // count the GPU's (here: the CPU rasteriser's) work too
    }
    // A rate is divided by the elapsed time: 600 frames in 3 s show as 200.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // These two counts are the last frame's, not an average.
    state.counters["drawCalls"] = s.rs->stats().drawCalls;
    state.counters["stateChanges"] = s.rs->stats().stateChanges;
    state.SetLabel(s.rs->gl()->rendererName);
    s.rs->gl()->options.clearOnly = false;
}
}  // namespace

static void BM_ShowroomFrame1280x720(benchmark::State& state) {
    Frames(state, false);
}
static void BM_ClearOnlyFrame1280x720(benchmark::State& state) {
    Frames(state, true);
}
BENCHMARK(BM_ShowroomFrame1280x720)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ClearOnlyFrame1280x720)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
