// Recording a sale in the books, as the game does it: the real store, headless, open with six
// stocked units and its customers shopping, saving through the writer thread, with the books of
// a long game behind it (200 days of 60 sales of two products each). A frame is one engine step
// with its end-of-frame commit.
//   BM_StoreFrame           a frame of the store with nothing recorded
//   BM_StoreFrameWithSale   the same frame with a sale recorded in it (basket and payment), so
//                           the frame's commit carries the whole books to the writer thread
//   BM_RecordSale/N         the recording alone, today already holding N sales: the basket, the
//                           sale, the snapshot handed over
// Compare the first two medians: the difference is what a sale costs a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "StoreFixtures.h"
#include "game/core/GameManager.h"
#include "game/core/Ledger.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

std::string FreshDir() {
    std::random_device rd;
    auto d = std::filesystem::temp_directory_path() / ("minimart-bench-books-" + std::to_string(rd()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

// The books of a long game: every day ended and its report seen, today open.
void WriteHistory(const std::string& dir, int days, int sales) {
    std::vector<std::shared_ptr<const LedgerDay>> all;
    long long balance = 30000;
    for (int d = 1; d <= days; ++d) {
        auto day = std::make_shared<LedgerDay>();
        day->day = d;
        day->openingBalance = balance;
        day->customers = sales;
        day->ended = day->reportShown = d < days;
        for (int s = 0; s < sales; ++s) {
            auto m = std::make_shared<LedgerMovement>();
            m->kind = LedgerMovement::Kind::sale;
            m->time = std::to_string(8 + s / 5) + ":" + std::to_string(10 + s % 5 * 10);
            m->hour = 8 + s / 5;
            m->card = s % 2 == 0;
            m->products = {{"Chips", 170, 100}, {"Cola", 250, 100}};
            m->total = m->amount = 420;
            balance += m->amount;
            day->movements.push_back(std::move(m));
        }
        all.push_back(std::move(day));
    }
    WriteFileAtomically(dir + "/" + Ledger::FileName, Ledger::Serialize(all));
}

struct Store {
    std::string dir = FreshDir();
    std::unique_ptr<Engine> engine;
    Ledger* books = nullptr;

    Store() {
        Log::SetStderr(false);
        WriteHistory(dir, 200, 60);
        benchfixtures::WriteChipsUnits(dir);
        EngineConfig cfg{.seed = 5, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir};
        cfg.backgroundSaves = true;  // as the game saves
        engine = std::make_unique<StandardEngine>(cfg);
        if (!engine->LoadScene("NewGamePlay")) return;
        // Ten seconds of the open store: customers in and shopping.
        for (int i = 0; i < 500; ++i) engine->Step(0.02f);
        engine->saveWriter().Flush();
        books = GameManager::Books();
    }
    ~Store() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Sale() {
        books->Scanned("Chips", 170, 100);
        books->Scanned("Cola", 250, 100);
        books->RecordSale(false, 420, 420, 0);
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Frames(benchmark::State& state, bool sale) {
    Store s;
    if (!s.books) {
        state.SkipWithError("no store");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (sale) s.Sale();
        s.engine->Step(0.02f);
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        ms.push_back(t * 1000);
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["movements"] = double(s.books->Today()->movements.size());
    state.counters["customers"] = double(GameManager::instance->customers.size());
}

}  // namespace

static void BM_StoreFrame(benchmark::State& state) {
    Frames(state, false);
}
BENCHMARK(BM_StoreFrame)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

static void BM_StoreFrameWithSale(benchmark::State& state) {
    Frames(state, true);
}
BENCHMARK(BM_StoreFrameWithSale)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// range(0): the sales today already holds (a day of the store sees some tens).
static void BM_RecordSale(benchmark::State& state) {
    Store s;
    if (!s.books) {
        state.SkipWithError("no store");
        return;
    }
    while (s.books->Today()->movements.size() < size_t(state.range(0))) s.Sale();
    s.engine->CommitSaves();
    s.engine->saveWriter().Flush();
    for (auto _ : state) {
        s.Sale();
        // The frame's commit hands the snapshot over; the writer thread makes the text.
        s.engine->CommitSaves();
    }
    state.counters["movements"] = double(s.books->Today()->movements.size());
}
BENCHMARK(BM_RecordSale)->Arg(60)->Arg(1000)->Iterations(200)->Unit(benchmark::kMicrosecond);
