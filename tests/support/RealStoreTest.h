#pragma once
// The real store scene on a data folder of the test's own, with the scenario runner's steps
// and lookups by path: what the store tests that play it as a player would share.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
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
    float frameTime = 0.02f;  // of every frame the test and the runner's steps step

    // The store started with `seed` and frames of `dt` seconds; false when its scene did not
    // load. Called again, it is the next start of the game on the same data folder.
    bool StartStore(uint32_t seed, float dt = 0.02f) { return StartStore(platform::EngineConfig{.seed = seed}, dt); }
    // The same on a configuration of the test's (a seed, a forced hour or weather): the
    // content and this test's data folder are filled in.
    bool StartStore(platform::EngineConfig config, float dt = 0.02f) {
        runner.reset();
        engine.reset();
        frameTime = dt;
        config.contentDir = MINIMART_CONTENT_DIR;
        config.dataDir = dir.str();
        engine = std::make_unique<platform::StandardEngine>(config);
        if (!engine->LoadScene("NewGamePlay")) return false;
        runner = std::make_unique<scenario::Runner>(*engine, frameTime, dir.str());
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(frameTime);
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
    nlohmann::ordered_json Dump() { return scenario::BuildDump(*engine); }
};

}  // namespace testsupport
