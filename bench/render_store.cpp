// Frame time of the grown stores at 1280x720 (or MINIMART_BENCH_SIZE) on this machine's OpenGL (Mesa's software
// renderer under Xvfb when there is no display), each built from save files, with the
// Yard test scene and a frame that only clears and swaps measured in the same run as
// the references. Each frame is stepped, drawn into the window and swapped, as the game does.
//   bench_render_store --benchmark_filter=units48
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <sys/resource.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "BenchWindow.h"
#include "StoreFixtures.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/RenderSystem.h"

using namespace platform;

namespace {
// Pages the process touched for the first time (fresh memory from the kernel): buffers
// allocated and freed again every frame show here.
double PageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

// inside: the player stands in the doorway looking into the shop (the fittings, the lamps,
// the fridges), rather than on the pavement in front of it.
// settled: the loaded boxes are given the seconds they take to fall asleep first (frames that
// only clear, so it is quick), so the figure is the store a player sees once it stands still
// rather than the first seconds after loading, while the boxes still shift the still shadow map.
// hour: the weather clock starts there (negative: the scene's own hour); street: the player
// stands on the pavement turned to the road, the street lamps and their pools in view.
void Frames(benchmark::State& state, const char* scene, int units, int boxes, bool clearOnly, bool inside = false,
            bool settled = false, float hour = -1, bool street = false) {
    benchwindow::Window& w = benchwindow::The();
    if (!w.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::string dir = benchfixtures::ScratchDir("minimart-bench-render-store");
    std::filesystem::remove_all(dir);
    benchfixtures::WriteStoreSaves(dir, units, boxes);
    {
        auto engine = std::make_unique<StandardEngine>(EngineConfig{.dataDir = dir, .forcedStartHour = hour, .forcedWeather = "Sunny"});
        RenderSystem* rs = RenderSystem::Of(*engine);
        rs->SetScreenSize({w.width, w.height});
        bool loaded = rs->AttachGL() && engine->LoadScene(scene);
        if (!loaded) {
            state.SkipWithError("the scene did not load");
            return;
        }
        rs->gl()->options.clearOnly = clearOnly;
        rs->SetPresenter([&w] { w.gl.Swap(); });
        if (inside)
            if (auto* body = engine->activeScene().FindComponent<FirstPersonController>())
                body->transform().SetPosition(Vec3(3.0f, 0, 1.0f));
        if (street) {
            if (auto* body = engine->activeScene().FindComponent<FirstPersonController>())
                body->transform().SetPosition(Vec3(2.0f, 0, -2.0f));
            // Half round, as a drag would turn it (drags count in pixels of a 1080-line screen).
            if (auto* look = engine->activeScene().FindComponent<CameraLook>(true))
                look->Look(Vec2(150.0f / look->dragSensitivity * (float(w.height) / 1080.0f), 0));
        }
        if (settled) {
            rs->gl()->options.clearOnly = true;
            for (int i = 0; i < 8 * 60; ++i) engine->Step(1.0f / 60);
            rs->gl()->options.clearOnly = clearOnly;
            if (auto* world = PhysicsWorld::Of(*engine)) state.counters["awake_bodies"] = double(world->AwakeBodyCount());
        }
        // Boxes settle and the first frames upload meshes and textures.
        for (int i = 0; i < 60; ++i) engine->Step(1.0f / 60);
        glFinish();
        double cpu0 = benchwindow::CpuMs(CLOCK_PROCESS_CPUTIME_ID), main0 = benchwindow::CpuMs(CLOCK_THREAD_CPUTIME_ID), faults0 = PageFaults();
        int redraws0 = rs->gl()->staticShadowRedraws, patches0 = rs->gl()->staticShadowPatches;
        int movingLit0 = rs->gl()->movingShadowInstances;
        // Per frame, averaged: a frame that draws the still shadow map again counts its share.
        double draws = 0, objects = 0, culled = 0, triangles = 0, shadowTriangles = 0;
        for (auto _ : state) {
            // As the game's loop: the renderer swaps (on software GL, during the next step),
            // so the time per iteration is the rate at which frames reach the window, the
            // GPU's (here the CPU rasteriser's) work included.
            engine->Step(1.0f / 60);
            const RenderStats& st = rs->stats();
            draws += st.drawCalls, objects += st.objects, culled += st.culled;
            triangles += double(st.triangles), shadowTriangles += double(st.shadowTriangles);
        }
        rs->Present();
        glFinish();  // the last frame's rasterising counts in the CPU figures too
        double n = double(state.iterations());
        state.counters["all_threads_cpu_ms"] = (benchwindow::CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / n;
        state.counters["main_thread_cpu_ms"] = (benchwindow::CpuMs(CLOCK_THREAD_CPUTIME_ID) - main0) / n;
        state.counters["page_faults"] = (PageFaults() - faults0) / n;
        state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
        state.counters["drawCalls"] = draws / n;
        state.counters["objects"] = objects / n;  // renderers drawn (instances)
        state.counters["culled"] = culled / n;
        state.counters["triangles"] = triangles / n;
        state.counters["shadowTriangles"] = shadowTriangles / n;
        // Of the timed frames, the share that drew the still map again.
        state.counters["stillShadowRedraws"] = double(rs->gl()->staticShadowRedraws - redraws0) / n;
        // ... and the share that drew patches of it again (under boxes that came to rest or moved off).
        state.counters["stillShadowPatches"] = double(rs->gl()->staticShadowPatches - patches0) / n;
        // Lit instances a moving shadow can fall on, so drawn with the moving map's lookups.
        state.counters["movingShadowLit"] = double(rs->gl()->movingShadowInstances - movingLit0) / n;
        // Overdraw: fragments the opaque pass shaded per pixel of the screen, counted over a few
        // frames after the timed ones (reading the count back waits for each frame).
        rs->gl()->options.countFragments = true;
        double fragments = 0;
        for (int i = 0; i < 4; ++i) {
            engine->Step(1.0f / 60);
            fragments += double(rs->stats().litFragments);
        }
        rs->gl()->options.countFragments = false;
        state.counters["shaded_per_pixel"] = fragments / 4 / (double(w.width) * double(w.height));
        state.SetLabel(rs->gl()->rendererName);
        rs->DetachGL();
    }
    std::filesystem::remove_all(dir);
}
}  // namespace

static void BM_StoreFrame(benchmark::State& state) {
    const auto& s = benchfixtures::kStores[state.range(0)];
    Frames(state, "NewGamePlay", s.units, s.boxes, false);
}
static void BM_StoreFrameInside(benchmark::State& state) {
    const auto& s = benchfixtures::kStores[state.range(0)];
    Frames(state, "NewGamePlay", s.units, s.boxes, false, true);
}
static void BM_StoreFrameSettled(benchmark::State& state) {
    const auto& s = benchfixtures::kStores[state.range(0)];
    Frames(state, "NewGamePlay", s.units, s.boxes, false, false, true);
}
// The new store at 23:00: the street lamps lit with their pools, the signs shining.
static void BM_StoreFrameNight(benchmark::State& state) {
    Frames(state, "NewGamePlay", 0, 0, false, false, false, 23.0f, state.range(0) == 1);
}
static void BM_YardFrame(benchmark::State& state) {
    Frames(state, "Yard", 0, 0, false);
}
static void BM_ClearAndSwapFrame(benchmark::State& state) {
    Frames(state, "Yard", 0, 0, true);
}

static void StoreArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < int(std::size(benchfixtures::kStores)); ++i) b->Arg(i);
    b->ArgName("store");
}
BENCHMARK(BM_ClearAndSwapFrame)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_YardFrame)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_StoreFrame)->Apply(StoreArgs)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_StoreFrameSettled)->Apply(StoreArgs)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
BENCHMARK(BM_StoreFrameInside)->Apply(StoreArgs)->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
// 0: the player where the game starts him, facing the door; 1: on the pavement facing the road.
BENCHMARK(BM_StoreFrameNight)->Arg(0)->Arg(1)->ArgName("street")->Unit(benchmark::kMillisecond)->MinTime(1)->UseRealTime();
