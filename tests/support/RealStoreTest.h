#pragma once
// The real store scene on a data folder of the test's own, with the scenario runner's steps
// and lookups by path: what the store tests that play it as a player would share.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/flow/ScenarioDump.h"
#include "game/flow/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

namespace testsupport {

class RealStoreTest : public ::testing::Test {
protected:
    TempDir dir;  // the data folder: what a test writes there first is what the store loads
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<scenario::Runner> runner;

    // The store started with `seed`, steps of 0.02 s; false when its scene did not load.
    bool StartStore(uint32_t seed) {
        engine = std::make_unique<platform::StandardEngine>(
            platform::EngineConfig{.seed = seed, .contentDir = MINIMART_CONTENT_DIR, .dataDir = dir.str()});
        if (!engine->LoadScene("NewGamePlay")) return false;
        runner = std::make_unique<scenario::Runner>(*engine, 0.02f, dir.str());
        return true;
    }
    // One scenario step, as JSON or as its text; the test fails with the step named.
    void Do(const nlohmann::json& step) {
        std::string error;
        ASSERT_TRUE(runner->Step(step, error)) << step.dump() << ": " << error;
    }
    void Do(const char* step) { Do(nlohmann::json::parse(step)); }
    void Do(const std::string& step) { Do(nlohmann::json::parse(step)); }
    platform::SceneObject* Obj(const std::string& path) {
        platform::SceneObject* o = scenario::FindObject(*engine, path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
};

}  // namespace testsupport
