// Ordering on the real store scene: a headless frame with 20 orders waiting (their HUD
// rows count down and their delivery routines wait) against one with none, the rows'
// own per-frame work, and opening the purchase panel with all its pages laid out.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "game/core/GameManager.h"
#include "game/ui/BuyButton.h"
#include "game/ui/ProductWaitingSlider.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

using namespace platform;

namespace {
std::string BenchDir() {
    auto d = std::filesystem::temp_directory_path() / "minimart-bench-orders";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

struct Store {
    std::unique_ptr<Engine> engine;
    GameManager* gm = nullptr;
    explicit Store(int orders) {
        Log::SetMinimumStderrLevel(LogLevel::Error);
        engine = std::make_unique<StandardEngine>(EngineConfig{.seed = 3, .dataDir = BenchDir()});
        if (!engine->LoadScene("NewGamePlay")) return;
        RenderSystem::Of(*engine)->SetScreenSize({1920, 1080});
        engine->Step(0.02f);
        gm = GameManager::instance;
        // Long enough that nothing arrives while the benchmark runs.
        gm->timeWaitingDelivery = 1e6f;
        SceneObject* chips = gm->GetProductTemplate("Chips");
        BuyButton* entry = nullptr;
        for (BuyButton* b : engine->activeScene().FindComponents<BuyButton>(true))
            if (b->ProductName() == "Chips") entry = b;
        for (int i = 0; i < orders; ++i) {
            gm->GenerateBuyingProductQuiry(chips);
            gm->MakeDelivery(gm->timeWaitingDelivery, entry, chips, 9);
        }
        engine->Step(0.02f);
    }
};

void BM_StoreFrameWithOrdersWaiting(benchmark::State& state) {
    Store store(int(state.range(0)));
    if (!store.gm) return state.SkipWithError("the store did not load");
    for (auto _ : state) store.engine->Step(0.02f);
    state.counters["waiting"] = double(store.gm->WaitingOrderCount());
}
BENCHMARK(BM_StoreFrameWithOrdersWaiting)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// The HUD's share of it: the UI lays out every shown widget and builds its draw list
// each frame, rows included.
void BM_HudLayoutWithOrdersWaiting(benchmark::State& state) {
    Store store(int(state.range(0)));
    if (!store.gm) return state.SkipWithError("the store did not load");
    UISystem* ui = UISystem::Of(*store.engine);
    for (auto _ : state) {
        ui->Layout();
        ui->BuildDrawList();
    }
}
BENCHMARK(BM_HudLayoutWithOrdersWaiting)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// The rows' own work in a frame: each bar runs down by the frame's time.
void BM_WaitingRowsUpdate(benchmark::State& state) {
    Store store(20);
    if (!store.gm) return state.SkipWithError("the store did not load");
    std::vector<ProductWaitingSlider*> rows =
        store.engine->activeScene().FindComponents<ProductWaitingSlider>(false);
    for (auto _ : state)
        for (ProductWaitingSlider* r : rows) r->Update();
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_WaitingRowsUpdate)->Unit(benchmark::kMicrosecond);

// Opening the panel at its first page and laying out the whole HUD with it, as the next
// frame does before it draws.
void BM_OpenPurchasePanel(benchmark::State& state) {
    Store store(0);
    if (!store.gm) return state.SkipWithError("the store did not load");
    UIManager* ui = UIManager::instance;
    UISystem* layout = UISystem::Of(*store.engine);
    for (auto _ : state) {
        ui->OpenPurcahsePanel();
        layout->Layout();
        layout->BuildDrawList();
        state.PauseTiming();
        ui->ClosePurchasePanel();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPurchasePanel)->Unit(benchmark::kMicrosecond);

// A frame with the panel open: the store goes on behind it.
void BM_StoreFrameWithPanelOpen(benchmark::State& state) {
    Store store(2);
    if (!store.gm) return state.SkipWithError("the store did not load");
    UIManager::instance->OpenPurcahsePanel();
    UISystem* layout = UISystem::Of(*store.engine);
    for (auto _ : state) {
        store.engine->Step(0.02f);
        layout->BuildDrawList();
    }
}
BENCHMARK(BM_StoreFrameWithPanelOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
