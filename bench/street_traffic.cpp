// Headless frames of the real store with its traffic, and with ragdoll bodies
// (11 jointed bodies each) thrown onto the road: what a body costs while it falls.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "game/customers/RagdollDeath.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

static void BM_StoreFrameWithRagdolls(benchmark::State& state) {
    Log::SetStderr(false);
    auto dir = std::filesystem::temp_directory_path() / "minimart-street-bench";
    std::filesystem::remove_all(dir);
    StandardEngine engine(EngineConfig{.dataDir = dir.string()});
    engine.LoadScene("NewGamePlay");
    SceneObject* prefab = engine.templates().Get("CustomerRagdoll");
    const int count = int(state.range(0));
    std::vector<Ref<SceneObject>> bodies;
    // Thrown again every 3 s, so the figure is that of bodies in the air and coming to rest.
    auto throwAll = [&] {
        for (auto& b : bodies)
            if (b) Destroy(b.Get());
        bodies.clear();
        for (int i = 0; i < count; ++i) {
            SceneObject* b = Instantiate(*prefab, Vec3(-20.0f + 2.5f * float(i), 0, -8.3f), Quat(1, 0, 0, 0));
            b->GetComponent<RagdollDeath>()->StopAllCoroutines();  // kept for the measurement
            for (Rigidbody* rb : b->GetComponentsInChildren<Rigidbody>()) rb->SetVelocity({6, 3, 0});
            bodies.push_back(b);
        }
    };
    for (int i = 0; i < 50; ++i) engine.Step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        if (count && frame % 150 == 0) throwAll();
        engine.Step(0.02f);
        ++frame;
    }
    state.counters["bodies"] = double(count * 11);
}
BENCHMARK(BM_StoreFrameWithRagdolls)->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond)->Iterations(1500);
