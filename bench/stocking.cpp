// Stocking and the save files: one stocking step (a product from the held box to a
// section, both save files written) on a store of 12 full shelf units and 20 boxes;
// and loading a store of 100 shelf units and 200 boxes (the three files read, every
// unit and box made and filled), as the first frame of the store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "FullUnits.h"
#include "platform/core/Log.h"
#include "tests/support/StockingStore.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

static void BM_StockingStep(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    benchstore::Fill(s, 12, 20);
    InteractableObjects* sec = benchstore::ReadyToStock(s);
    std::vector<double> ms;
    for (auto _ : state) {
        s.player->placeProducts = true;
        size_t before = sec->productPlacedShelf.size();
        auto t0 = Clock::now();
        s.player->PlaceProducts();
        double d = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(d);
        ms.push_back(d * 1000);
        if (sec->productPlacedShelf.size() != before + 1) {
            state.SkipWithError("the step placed nothing");
            break;
        }
        // The take-back that frees the slot again is not measured.
        s.player->placeProducts = false;
        s.player->TakeBackPlacedProducts();
        s.Frames(1);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["shelf_file_bytes"] = double(std::filesystem::file_size(s.ShelvesFile()));
    state.counters["box_file_bytes"] = double(std::filesystem::file_size(s.BoxesFile()));
}
BENCHMARK(BM_StockingStep)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

static void BM_LoadStore(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    benchstore::Fill(s, 100, 200);
    std::vector<double> ms;
    for (auto _ : state) {
        s.Build();
        auto t0 = Clock::now();
        s.engine->Step(0.02f);  // the start-up sequence and every container's rebuild
        double d = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(d);
        ms.push_back(d * 1000);
        if (s.gm->shelfes.size() != 100 || s.Boxes().size() != 200)
            state.SkipWithError("the store did not load whole");
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_LoadStore)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
