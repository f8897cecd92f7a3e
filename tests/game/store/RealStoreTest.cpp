/*
 * Plays each JSON scenario of a folder against the full store scene, and skips when the store's
 * content is absent. A failed scenario is reported with its message and the remaining files still
 * run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/scenario/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

// The scenario files under tests/game/scenarios, each a first run of the real store.
// MINIMART_TEST_CONTENT points them at another content folder (a content branch in the works).
TEST(RealStore, ScenarioFilesPass) {
    // An empty variable counts as unset.
    const char* over = std::getenv("MINIMART_TEST_CONTENT");
    std::string content = over && *over ? over : std::string(MINIMART_CONTENT_DIR);
    if (!platform::FileExists(content + "/templates/ProductLIst.json"))
        GTEST_SKIP() << "the store's content (catalogue, shelf units, HUD) is not in " << content << " yet";
    fs::path dir = fs::path(MINIMART_TEST_DATA).parent_path().parent_path() / "scenarios";
    int played = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // A data folder and engine for each file, so no save carries over and the order of the
        // files does not matter.
        testsupport::TempDir data;
        platform::StandardEngine engine(
            platform::EngineConfig{.seed = 11, .contentDir = content, .dataDir = data.str()});
        ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
        scenario::Runner runner(engine, 0.02f, data.str());
        std::ifstream in(entry.path());
        scenario::Result r = runner.Run(nlohmann::json::parse(in));
        EXPECT_TRUE(r.ok) << r.message;
        ++played;
    }
    // A folder without scenarios must fail rather than pass with nothing played.
    EXPECT_GT(played, 0);
}
