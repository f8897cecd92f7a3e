// The real store, headless, with customers shopping and queueing at the desk (nobody
// serves them, so the queue fills). A frame is one engine step: customers, desk,
// navigation crowd, physics, UI and the rest of the store.
//   BM_StoreFrame/0        the store open with its stocked units and no customer inside
//   BM_StoreFrame/N        N customers inside (8 are the store's own; more are clones)
//   BM_CustomerLogic/N     only the customers' and the desk's own steps, for N customers
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "StoreFixtures.h"
#include "game/core/GameManager.h"
#include "game/customers/NpcCustomer.h"
#include "game/interaction/InteractableObjects.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/AtomicFile.h"

using namespace platform;

namespace {

std::string FreshDir() {
    std::random_device rd;
    auto d = std::filesystem::temp_directory_path() / ("minimart-bench-customers-" + std::to_string(rd()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d.string();
}

struct Store {
    std::string dir = FreshDir();
    std::unique_ptr<Engine> engine;

    explicit Store(int customers) {
        Log::SetStderr(false);
        benchfixtures::WriteChipsUnits(dir);
        engine = std::make_unique<StandardEngine>(
            EngineConfig{.seed = 5, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir});
        if (!engine->LoadScene("NewGamePlay")) return;
        engine->Step(0.02f);
        GameManager* gm = GameManager::instance;
        gm->delayTimeToGenerateCustomer = 1e9f;  // the benchmark sends them in
        // More customers than the store's eight: clones of them, pooled the same way.
        std::vector<Ref<SceneObject>> looks = gm->customersObjectPooling;
        for (int i = int(looks.size()); i < customers; ++i) {
            SceneObject* c = Instantiate(*looks[size_t(i) % looks.size()]);
            c->SetActive(false);
            gm->customersObjectPooling.push_back(c);
        }
        for (int i = 0; i < customers; ++i) {
            gm->CustomersPull();
            engine->Step(0.02f);
        }
        // Into the aisles, some at the units and some queueing.
        for (int i = 0; i < 1500; ++i) engine->Step(0.02f);
    }
    ~Store() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_StoreFrame(benchmark::State& state) {
    Store s(int(state.range(0)));
    for (auto _ : state) s.engine->Step(0.02f);
    GameManager* gm = GameManager::instance;
    InteractableObjects* desk = gm ? gm->cashierInteractableScript.Get() : nullptr;
    state.counters["inside"] = gm ? double(gm->customers.size()) : 0;
    state.counters["queued"] = desk ? double(desk->customersDesk.size()) : 0;
}
BENCHMARK(BM_StoreFrame)->Arg(0)->Arg(8)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CustomerLogic(benchmark::State& state) {
    Store s(int(state.range(0)));
    GameManager* gm = GameManager::instance;
    std::vector<NpcCustomer*> inside;
    for (auto& c : gm->customers)
        if (c) inside.push_back(c->GetComponent<NpcCustomer>());
    InteractableObjects* desk = gm->cashierInteractableScript.Get();
    for (auto _ : state) {
        for (NpcCustomer* c : inside) c->Update();
        desk->Update();
    }
    state.counters["inside"] = double(inside.size());
}
BENCHMARK(BM_CustomerLogic)->Arg(8)->Arg(200)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
