#pragma once
// The real store started on a data folder of its own, with a scenario runner: the books'
// tests play steps, start the game again on the same folder, and read the files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/flow/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"
#include "support/TempDir.h"

class RealStoreBooks : public ::testing::Test {
protected:
    using json = nlohmann::json;
    testsupport::TempDir data;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<scenario::Runner> runner;

    void SetUp() override {
        if (!platform::FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "no store content";
        Start();
    }
    // The game started (again) on the same data folder.
    void Start() {
        runner.reset();
        engine.reset();
        engine =
            std::make_unique<platform::StandardEngine>(platform::EngineConfig{.seed = 11, .dataDir = data.str()});
        ASSERT_TRUE(engine->LoadScene("NewGamePlay"));
        runner = std::make_unique<scenario::Runner>(*engine, 0.02f, data.str());
    }
    void Play(const json& steps) {
        scenario::Result r = runner->Run(steps);
        ASSERT_TRUE(r.ok) << "step " << r.failedStep << ": " << r.message;
    }
    void Play(const char* steps) { Play(json::parse(steps)); }
    json File(const std::string& name) {
        engine->CommitSaves();
        engine->saveWriter().Flush();
        std::string text;
        if (!platform::ReadFile(data.file(name), text)) return nullptr;
        return json::parse(text);
    }
    static long long Cents(double dollars) { return std::llround(dollars * 100); }
};
