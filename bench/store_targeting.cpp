// The player's targeting in a store of 48 shelf units (6 sections each) and 40 boxes:
// one ray cast and the target's highlight and HUD updates per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/core/GameManager.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/interaction/ShelfManager.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {
std::string BenchDir() {
    // The call succeeds when the directory is already there, so one Store after another can be
    // built on the same path.
    auto d = std::filesystem::temp_directory_path() / "minimart-bench-store";
    std::filesystem::create_directories(d);
    return d.string();
}

// Building a Store does all the costly setup. Google Benchmark may call a benchmark function
// several times while it settles on an iteration count, and each call builds its own Store outside
// the timed loop.
struct Store {
    StandardEngine engine{EngineConfig{.seed = 3, .dataDir = BenchDir()}};
    PlayerInteract* player = nullptr;
    Store() {
        Log::SetMinimumStderrLevel(LogLevel::Error);
        engine.CreateObject("GameManager")->AddComponent<GameManager>();
        UIManager* ui = engine.CreateObject("HUD")->AddComponent<UIManager>();
        for (auto* field : {&ui->_interractButton, &ui->priceButton, &ui->hintPanel, &ui->boxInfoPanel})
            *field = engine.CreateObject("Widget");
        SceneObject* floor = engine.CreateObject("Floor");
        floor->AddComponent<BoxCollider>()->size = {24, 0.2f, 16};
        for (int u = 0; u < 48; ++u) {
            SceneObject* unit = engine.CreateObject("Shelf");
            unit->AddComponent<ShelfManager>();
            // Eight units to a row, six rows: unit 47 has column 7 and row 5, which puts it at x
            // 9.6, z 6.0.
            unit->transform().SetPosition({-10.0f + float(u % 8) * 2.8f, 0, -6.0f + float(u / 8) * 2.4f});
            for (int s = 0; s < 6; ++s) {
                SceneObject* sec = engine.CreateObject("Section", &unit->transform());
                sec->layer = 6;
                // Sections are stacked 0.35 apart and are 0.3 high, so their heights run from 0.3
                // to 2.05 without overlapping.
                sec->transform().SetLocalPosition({0, 0.3f + 0.35f * float(s), 0});
                sec->AddComponent<BoxCollider>()->size = {1.6f, 0.3f, 0.5f};
                auto* c = sec->AddComponent<InteractableObjects>();
                c->type = enums::Type::Shelf;
                c->highLight = engine.CreateObject("Glow", &sec->transform());
                SceneObject* product = engine.CreateObject("Apple", &sec->transform());
                c->productPlacedShelf.push_back(product);
            }
        }
        for (int b = 0; b < 40; ++b) {
            SceneObject* box = engine.CreateObject("Box");
            box->layer = 6;
            // The boxes stand in one row at z 7, beyond the last shelf row at z 6; a step of 0.55
            // for a width of 0.5 keeps them apart.
            box->transform().SetPosition({-11.0f + float(b) * 0.55f, 0.3f, 7});
            box->AddComponent<BoxCollider>()->size = {0.5f, 0.4f, 0.5f};
            box->AddComponent<InteractableObjects>()->productName = "Apple";
        }
        SceneObject* body = engine.CreateObject("Player");
        SceneObject* cam = engine.CreateObject("Camera", &body->transform());
        cam->transform().SetLocalPosition({0, 1.6f, 0});
        cam->AddComponent<Camera>();
        player = body->AddComponent<PlayerInteract>();
        player->cam = cam->GetComponent<Camera>();
        // Bit 6 matches the layer given to the sections and boxes above; change both together, or
        // the ray finds no target.
        player->targetLayer = 1 << 6;
        player->rayDistance = 2.6f;
        // The first unit is 1.2 away along z, within the ray's 2.6, while the next row at z -3.6
        // is 3.6 away and out of reach.
        body->transform().SetPosition({-10, 0, -7.2f});
        // One frame runs here so that first-frame work stays out of the measurements.
        engine.Step(0.02f);
    }
};

// Sweeps the view across a shelf unit: the target changes now and then, like a player's look.
void BM_TargetingPerFrame(benchmark::State& state) {
    Store store;
    Transform& cam = store.player->cam->transform();
    int i = 0;
    for (auto _ : state) {
        // The yaw climbs one degree per iteration from -30 to 29, then starts again: i = 59 gives
        // 29 and i = 60 gives -30.
        float yaw = -30.0f + float(i++ % 60);
        cam.SetLocalEulerAngles({20, yaw, 0});
        // Update is called directly, without an engine step, so only the targeting and the camera
        // turn are timed.
        store.player->Update();
    }
}
BENCHMARK(BM_TargetingPerFrame);

// A whole headless frame of the same store with the targeting in it.
void BM_StoreFrame(benchmark::State& state) {
    Store store;
    Transform& cam = store.player->cam->transform();
    int i = 0;
    for (auto _ : state) {
        cam.SetLocalEulerAngles({20, -30.0f + float(i++ % 60), 0});
        store.engine.Step(0.02f);
    }
}
BENCHMARK(BM_StoreFrame);
}  // namespace
