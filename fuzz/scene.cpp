// Fuzzes the scene and template loader with the game's own components and templates:
// any document builds what it can and reports the rest, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "tests/support/TempDir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TempDir* dir = new testsupport::TempDir();
    static platform::Engine* engine = [] {
        platform::Log::SetStderr(false);
        return new platform::StandardEngine(platform::EngineConfig{.dataDir = dir->str()});
    }();
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;  // the loader's callers report JSON errors before it
    {
        platform::Scene scene(engine, "Fuzz", false);
        platform::SceneFileLoader loader(*engine, scene, "fuzz scene");
        loader.LoadScene(doc);
    }
    {
        platform::Scene scene(engine, "FuzzTemplate", false);
        platform::SceneFileLoader loader(*engine, scene, "fuzz template");
        loader.LoadObjectTree(doc, nullptr);
    }
    return 0;
}
