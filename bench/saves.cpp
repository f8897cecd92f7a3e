// Saving as the game does it: a stocking step with its end-of-frame commit (the game
// loop's part), the writer's part of a two-file commit against a raw durable write of the
// same bytes, and loading a store of 1000 boxes and 100 shelf units.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "FullUnits.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"
#include "tests/support/StockingStore.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The full store, with its files on the disk before the timing starts.
void Fill(testsupport::StockingStore& s, int units, int boxes) {
    benchstore::Fill(s, units, boxes);
    s.engine->saveWriter().Flush();
}

}  // namespace

// The game loop's part of a stocking step: the step itself (the records of both files
// copied) and the end-of-frame commit that hands them to the writer thread, which is idle
// before it as between two steps in the game (place_ms and commit_ms: the two parts).
static void BM_StockingStepWithCommit(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    s.options.backgroundSaves = true;
    Fill(s, 12, 20);
    InteractableObjects* sec = benchstore::ReadyToStock(s);
    s.engine->saveWriter().Flush();
    std::vector<double> ms, pm, cm;
    for (auto _ : state) {
        s.player->placeProducts = true;
        size_t before = sec->productPlacedShelf.size();
        auto t0 = Clock::now();
        s.player->PlaceProducts();
        auto tm = Clock::now();
        s.engine->CommitSaves();
        auto t1 = Clock::now();
        pm.push_back(Ms(t0, tm));
        cm.push_back(Ms(tm, t1));
        state.SetIterationTime(Ms(t0, t1) / 1000);
        ms.push_back(Ms(t0, t1));
        if (sec->productPlacedShelf.size() != before + 1) {
            state.SkipWithError("the step placed nothing");
            break;
        }
        s.engine->saveWriter().Flush();  // the disk's part is the next benchmark's
        s.player->placeProducts = false;
        s.player->TakeBackPlacedProducts();
        s.Frames(1);
        s.engine->saveWriter().Flush();
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["place_ms"] = Median(pm);
    state.counters["commit_ms"] = Median(cm);
}
BENCHMARK(BM_StockingStepWithCommit)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The writer's part of that commit (two temporaries, the journal, the renames, the folder
// fsync) against the same two files each replaced durably on its own (temporary, fsync,
// rename) and the folder fsynced once.
static void BM_CommitAgainstRawWrite(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    Fill(s, 12, 20);
    std::string shelves, boxes;
    ReadFile(s.ShelvesFile(), shelves);
    ReadFile(s.BoxesFile(), boxes);
    testsupport::TempDir dir;
    std::string a = dir.file("shelvesData.json"), b = dir.file("boxdata.json");
    SaveWriter writer(true, dir.str());
    std::vector<double> commit, raw;
    for (auto _ : state) {
        auto t0 = Clock::now();
        writer.Write(a, shelves);
        writer.Write(b, boxes);
        writer.Commit();
        writer.Flush();
        auto t1 = Clock::now();
        WriteFileAtomically(a, shelves, FileSync::Durable);
        WriteFileAtomically(b, boxes, FileSync::Durable);
        SyncFolder(dir.str());
        auto t2 = Clock::now();
        state.SetIterationTime(Ms(t0, t1) / 1000);
        commit.push_back(Ms(t0, t1));
        raw.push_back(Ms(t1, t2));
    }
    state.counters["commit_median_ms"] = Median(commit);
    state.counters["raw_median_ms"] = Median(raw);
    state.counters["ratio"] = Median(commit) / Median(raw);
    state.counters["bytes"] = double(shelves.size() + boxes.size());
}
BENCHMARK(BM_CommitAgainstRawWrite)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The first frame of a store whose files hold 1000 boxes and 100 shelf units: the files
// read, every unit and box made and filled, the boxes stacked at the delivery point.
static void BM_Load1000Boxes100Units(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    Fill(s, 100, 2);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back({{"position", {{"x", 0}, {"y", 0}, {"z", 0}}},
                        {"rotation", {{"x", 0}, {"y", 0}, {"z", 0}}},
                        {"productName", "Cola"},
                        {"productCount", 9}});
    s.WriteText(s.BoxesFile(), nlohmann::json{{"boxData", list}}.dump(4));
    std::vector<double> ms;
    for (auto _ : state) {
        s.Build();
        auto t0 = Clock::now();
        s.engine->Step(0.02f);
        s.engine->Step(0.02f);  // and the first physics step with every box in place
        auto t1 = Clock::now();
        state.SetIterationTime(Ms(t0, t1) / 1000);
        ms.push_back(Ms(t0, t1));
        if (s.gm->shelfes.size() != 100 || s.Boxes().size() != 1000)
            state.SkipWithError("the store did not load whole");
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_Load1000Boxes100Units)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The first frame of a store whose boxes file (Arg 0) or shelves file (Arg 1) is 50 MB, far
// beyond any store: the file is read and parsed whole, and what a store holds (2,000 boxes,
// 500 units) is made. The start must stay well under 5 s.
static void BM_LoadA50MBSave(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::StockingStore s;
    s.Start();
    const bool shelves = state.range(0) == 1;
    std::string text = shelves ? "{\"shelfData\": [" : "{\"boxData\": [";
    const std::string box =
        R"({"position": {"x": 1.25, "y": 0.5, "z": -3.5}, "rotation": {"x": 0, "y": 90, "z": 0}, )"
        R"("productName": "Cola", "productCount": 9})";
    const std::string unit =
        R"({"position": {"x": 1.25, "y": 0, "z": -3.5}, "rotation": {"x": 0, "y": 90, "z": 0}, "shelfId": 0, )"
        R"("interactableObjects": [{"productName": "Cola", "productCount": 4}, {"productName": "Chips", "productCount": 4}]})";
    size_t records = 0;
    while (text.size() < 50u * 1024 * 1024) {
        if (records++) text += ",";
        text += shelves ? unit : box;
    }
    text += "]}";
    s.WriteText(shelves ? s.ShelvesFile() : s.BoxesFile(), text);
    std::vector<double> ms;
    for (auto _ : state) {
        s.Build();
        auto t0 = Clock::now();
        s.engine->Step(0.02f);
        auto t1 = Clock::now();
        state.SetIterationTime(Ms(t0, t1) / 1000);
        ms.push_back(Ms(t0, t1));
        if ((shelves ? s.gm->shelfes.size() : s.Boxes().size()) != (shelves ? 500u : 2000u))
            state.SkipWithError("the store did not load what it holds");
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["records"] = double(records);
    state.counters["megabytes"] = double(text.size()) / (1024 * 1024);
}
BENCHMARK(BM_LoadA50MBSave)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The settings text of a store of a million keys (a 50 MB settings file, made up or
// damaged): what a frame that changes a setting costs the game loop.
static void BM_SettingsSnapshotOfAMillionKeys(benchmark::State& state) {
    Log::SetStderr(false);
    testsupport::TempDir dir;
    Settings settings(dir.file("settings.json"));
    for (int i = 0; i < 1000000; ++i)
        settings.SetFloat("Product" + std::to_string(i) + "PREF_PICKED_PRICE", 1.25f);
    std::vector<double> ms;
    std::string text;
    for (auto _ : state) {
        settings.SetFloat("PREF_MONEY_COUNT", float(ms.size()));
        auto t0 = Clock::now();
        settings.TakeSnapshot(text);
        auto t1 = Clock::now();
        state.SetIterationTime(Ms(t0, t1) / 1000);
        ms.push_back(Ms(t0, t1));
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["megabytes"] = double(text.size()) / (1024 * 1024);
}
BENCHMARK(BM_SettingsSnapshotOfAMillionKeys)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
