/*
 * Gives each test its own data folder, a running engine and short helpers to act on the scene and
 * read it. Do sends one JSON step to the runner, Frames only steps the engine, and the rest look
 * up objects and state. Start may be called again within a test to play a later run.
 */
#pragma once
// The small test store (data/content/scenes/TestStore.json) loaded headless, with
// the scenario runner to move the player about.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/scenario/ScenarioDump.h"
#include "game/scenario/ScenarioRunner.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/Settings.h"
#include "support/TempDir.h"

class StoreFixture : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the runner and the engine that use the folder.
    testsupport::TempDir dir;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<scenario::Runner> runner;
    float frameTime = 0.02f;  // of every frame the test and the runner's steps step; set before SetUp

    void SetUp() override { Start(); }

    // A fresh engine on the same data folder: a later run of the game.
    void Start() {
        // The runner refers to the engine, so it goes first. The old engine is gone before the new
        // one opens the same folder. Pointers taken from the old scene are invalid afterwards.
        runner.reset();
        engine.reset();
        engine = std::make_unique<platform::StandardEngine>(platform::EngineConfig{
            .seed = 7, .contentDir = std::string(MINIMART_TEST_DATA) + "/content", .dataDir = dir.str()});
        ASSERT_TRUE(engine->LoadScene("TestStore"));
        runner = std::make_unique<scenario::Runner>(*engine, frameTime, dir.str());
        engine->Step(frameTime);
    }
    // A failed step ends only this helper; the test itself goes on.
    void Do(const std::string& stepJson) {
        std::string error;
        ASSERT_TRUE(runner->Step(nlohmann::json::parse(stepJson), error)) << stepJson << ": " << error;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(frameTime);
    }
    // The path must exist: a missing object is reported here, but the helpers below use the result
    // directly.
    platform::SceneObject* Obj(const std::string& path) {
        platform::SceneObject* o = scenario::FindObject(*engine, path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    InteractableObjects* Inter(const std::string& path) {
        return Obj(path)->GetComponent<InteractableObjects>();
    }
    std::string TextOf(const std::string& path) { return Obj(path)->GetComponent<platform::Text>()->text; }
    bool Shown(const std::string& path) { return Obj(path)->activeInHierarchy(); }
    PlayerInteract* Player() { return engine->activeScene().FindComponent<PlayerInteract>(); }
    GameManager* GM() { return GameManager::instance; }
    UIManager* UI() { return UIManager::instance; }
    float Money() { return Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT); }
};
