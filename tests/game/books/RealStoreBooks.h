#pragma once
// The real store started on a data folder of its own, with a scenario runner: the books'
// tests play steps, start the game again on the same folder, and read the files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/storage/Settings.h"
#include "support/RealStoreTest.h"

class RealStoreBooks : public testsupport::RealStoreTest {
protected:
    using json = nlohmann::json;

    void SetUp() override {
        if (!platform::FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
            GTEST_SKIP() << "no store content";
        Start();
    }
    // The game started (again) on the same data folder.
    void Start() { ASSERT_TRUE(StartStore(11)); }
    void Play(const json& steps) {
        scenario::Result r = runner->Run(steps);
        ASSERT_TRUE(r.ok) << "step " << r.failedStep << ": " << r.message;
    }
    void Play(const char* steps) { Play(json::parse(steps)); }
    json File(const std::string& name) {
        engine->CommitSaves();
        engine->saveWriter().Flush();
        std::string text;
        if (!platform::ReadFile(dir.file(name), text)) return nullptr;
        return json::parse(text);
    }
    static long long Cents(double dollars) { return std::llround(dollars * 100); }
};
