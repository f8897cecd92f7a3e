// The street over many in-game days: the real store, headless, open all day with one
// empty shelf unit, so its customers come, find nothing and leave, and those from the
// far pavement cross the zebra while the three cars drive their loop and give way.
// Nobody plays; the figures are what a player would live with.
//   incidents          customers taken by a car in the whole soak
//   incidents_per_day  the same per in-game day (the aim: at most one in three days)
//   crossings          customers who walked onto the zebra
//   waits              frames a customer spent waiting at the kerb for a car
//   pool_end           customers the store holds at the end (pooled and in play)
//   pool_authored      customers it was made with
//   days               in-game days soaked (the benchmark's first argument)
// The second argument, when not negative, is the share (percent) of customers who look
// before they step out, instead of the street's own: at 0 nobody looks, which shows what
// the cars alone make of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "game/core/GameManager.h"
#include "game/customers/TrafficVehicle.h"
#include "game/customers/ZebraCrossing.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/AtomicFile.h"
#include "platform/weather/WeatherClock.h"
#include "StoreFixtures.h"

using namespace platform;

static void BM_StreetSoak(benchmark::State& state) {
    Log::SetStderr(false);
    const int days = int(state.range(0));
    const float dt = 0.02f;
    for (auto _ : state) {
        std::string dir = benchfixtures::ScratchDir("minimart-street-soak");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // One small grocery unit, empty: every visit is a walk in and out again.
        WriteFileAtomically(dir + "/shelvesData.json",
                            R"({"shelfData":[{"position":{"x":-6,"y":0,"z":15.6},"rotation":{"x":0,"y":180,"z":0},)"
                            R"("shelfId":0,"interactableObjects":[{"productName":"","productCount":0},)"
                            R"({"productName":"","productCount":0},{"productName":"","productCount":0}]}]})");
        WriteFileAtomically(dir + "/gamedata.json",
                            R"({"shopLevel":1,"currentShopPoints":0,"tutorialtasknumber":99})");
        StandardEngine engine(EngineConfig{.seed = 7, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir});
        if (!engine.LoadScene("NewGamePlay")) {
            state.SkipWithError("no store scene");
            return;
        }
        engine.Step(dt);
        GameManager* gm = GameManager::instance;
        WeatherClock* clock = WeatherClock::instance;
        if (!gm || !clock || gm->shelfes.empty()) {
            state.SkipWithError("the store did not load its controller, clock or unit");
            return;
        }
        gm->storeState = enums::StoreState::open;
        if (state.range(1) >= 0)
            if (auto* z = engine.activeScene().FindComponent<ZebraCrossing>()) z->lookChance = float(state.range(1)) / 100;
        auto cars = engine.activeScene().FindComponents<TrafficVehicle>();
        ZebraCrossing* zebra = engine.activeScene().FindComponent<ZebraCrossing>();
        // Who is on the zebra this frame, to count each walk across once.
        std::set<SceneObject*> onCrossing;
        int crossings = 0;
        long waits = 0;
        float start = clock->timeOfDayHours();
        int wraps = 0;
        float last = start;
        while (true) {
            engine.Step(dt);
            float h = clock->timeOfDayHours();
            if (h < last) ++wraps;
            last = h;
            if (float(wraps) + (h - start) / 24.0f >= float(days)) break;
            if (!zebra) continue;
            std::set<SceneObject*> now;
            for (auto& r : gm->customers) {
                if (!r) continue;
                if (zebra->Inside(r->transform().position())) {
                    now.insert(r.Get());
                    if (!onCrossing.count(r.Get())) ++crossings;
                }
            }
            onCrossing = std::move(now);
            waits += zebra->waiting();
        }
        int incidents = 0;
        for (TrafficVehicle* car : cars) incidents += car->bodiesLeft();
        int pool = 0;
        for (auto* list : {&gm->customersObjectPooling, &gm->customers})
            for (auto& r : *list) pool += bool(r);
        state.counters["days"] = days;
        state.counters["incidents"] = incidents;
        state.counters["incidents_per_day"] = double(incidents) / days;
        state.counters["crossings"] = crossings;
        state.counters["waits"] = double(waits);
        state.counters["pool_end"] = pool;
        state.counters["pool_authored"] = gm->authoredCustomerCount();
        std::filesystem::remove_all(dir);
    }
}
// Ten days is the soak the street is judged by; one day is there for a quick look, thirty
// for a rate of incidents too rare to show in ten.
BENCHMARK(BM_StreetSoak)
    ->Args({1, -1})
    ->Args({10, -1})
    ->Args({10, 0})
    ->Args({30, -1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
