// Frame times of the real store while stocking runs: a shelf unit bought and a starting
// box held at one of its sections, then, for every frame measured, the interact button is
// held (a product every 0.2 s, each step writing both save files) until the box is
// empty, and the products are taken back one per frame (two writes each) to go again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace platform;

// Each iteration plays a scripted set-up in a fresh store, then steps a fixed number of frames
// while a small two-state loop fills the section from the box and empties it again. The set-up and
// the teardown run with the timer paused. Each frame's own time goes into ms, from which the
// percentiles are worked out after the loop, while the benchmark's reported time covers the whole
// run of frames.
static void BM_StockingFrameTimes(benchmark::State& state) {
    Log::SetStderr(false);
    auto dir = std::filesystem::temp_directory_path() / "minimart-stocking-harness";
    const int frames = int(state.range(0));
    std::vector<double> ms;
    int placed = 0, takenBack = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        ms.clear();
        {
            EngineConfig cfg{.dataDir = dir.string()};
            cfg.backgroundSaves = true;  // as the game runs
            StandardEngine engine(cfg);
            engine.LoadScene("NewGamePlay");
            scenario::Runner runner(engine, 0.02f, dir.string());
            std::string error;
            // The order matters: the unit must be bought before its section can be approached, and
            // the box picked up before the player turns to that section.
            for (const char* step :
                 {R"({"wait": 0.1})", R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})",
                  R"({"tap": "BuyShelfButton"})",
                  R"({"approach": "Store/BackRoom/DeliveryPoint/Box[1]", "distance": 1.4})",
                  R"({"tap": "InteractButton"})", R"({"wait": 0.6})",
                  R"({"approach": "GrossraySmall/Model/Section[1]", "distance": 1.0})"}) {
                if (!runner.Step(nlohmann::json::parse(step), error)) {
                    state.SkipWithError(("set-up failed: " + error).c_str());
                    return;
                }
            }
            PlayerInteract* player = engine.activeScene().FindComponent<PlayerInteract>();
            // The box is the object in the player's hand and the section the one he is looking at;
            // the loop below reads its state from these two.
            auto* box =
                player->pickedObject ? player->pickedObject->GetComponent<InteractableObjects>() : nullptr;
            auto* section =
                player->newtarget ? player->newtarget->GetComponent<InteractableObjects>() : nullptr;
            if (!box || !section) {
                state.SkipWithError("no box in hand or no section in view");
                return;
            }
            state.ResumeTiming();
            bool stocking = false;
            for (int i = 0; i < frames; ++i) {
                // The clock starts before the button and take-back calls, so their save writes
                // count in the frame.
                auto t0 = std::chrono::steady_clock::now();
                // A full box starts a stocking run and an empty one ends it. In between no branch
                // is taken and the button stays held; at one product every 0.2 s and 0.02 s a
                // step, that is about ten frames per product. After the release, each frame takes
                // back one product until the box is full again.
                if (!stocking && box->productPlacedBox.size() == box->productsPlaceHolderBox.size()) {
                    player->OnPressdownIntractbtn();
                    stocking = true;
                } else if (stocking && box->productPlacedBox.empty()) {
                    player->OnUnPressIntractbtn();
                    stocking = false;
                } else if (!stocking) {
                    player->TakeBackPlacedProducts();
                    ++takenBack;
                }
                // Read after any take-back, so that only what the step itself adds counts as
                // placed.
                size_t before = section->productPlacedShelf.size();
                engine.Step(0.02f);
                if (section->productPlacedShelf.size() > before) ++placed;
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
            // Paused inside the block, because the engine is destroyed at its closing brace. The
            // folder is removed only after that.
            state.PauseTiming();
        }
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    if (ms.empty()) return;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2];
    // With 3000 sorted samples this is index 2970, which leaves 29 samples above it.
    state.counters["p99_ms"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_ms"] = sorted.back();
    // A count of frames, not a share: those longer than one refresh at 60 Hz.
    state.counters["over_16.7ms"] =
        double(std::count_if(sorted.begin(), sorted.end(), [](double v) { return v > 16.7; }));
    state.counters["products_placed"] = placed;
    state.counters["taken_back"] = takenBack;
}
// 3000 frames of 0.02 s are one minute of play; a single iteration is enough, as the samples are
// the frames within it.
BENCHMARK(BM_StockingFrameTimes)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);
