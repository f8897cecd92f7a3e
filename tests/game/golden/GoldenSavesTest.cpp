// Saves as this game writes them today (a first start, a store whose tutorial is done, a
// grown store of seven units), kept under data/: each loads into the real store whole, with
// nothing warned about, set aside or rewritten, so a change that breaks old saves fails here.
// Each folder's expect.json lists what the store must show once loaded, and warnings.txt the
// warnings its load gives (a box emptied onto the shelves is written with no products and
// skipped at the next start, as it always was); any other warning or error fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>

#include "game/scenario/ScenarioRunner.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
std::map<std::string, std::string> SaveFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // (the scenario's own dumps are a folder, and the journal is the writer's)
        if (!e.is_regular_file() || name == "expect.json" || name == "warnings.txt" || name == "minimart.log" || name == "save.journal")
            continue;
        std::string text;
        platform::ReadFile(e.path().string(), text);
        out[name] = text;
    }
    return out;
}

std::string Lines(const platform::LogCapture& log, platform::LogLevel level) {
    std::string out;
    for (const auto& e : log.entries())
        if (e.level == level) out += e.message + "\n";
    return out;
}
}  // namespace

TEST(GoldenSaves, TodaysSaveFilesLoadWholeAndUntouched) {
    int loaded = 0;
    for (const auto& golden : fs::directory_iterator(MINIMART_TEST_DATA)) {
        if (!golden.is_directory()) continue;
        SCOPED_TRACE(golden.path().filename().string());
        testsupport::TempDir data;
        const auto files = SaveFiles(golden.path());
        ASSERT_FALSE(files.empty());
        for (const auto& [name, text] : files) std::ofstream(data.str() + "/" + name) << text;
        {
            platform::LogCapture log;
            platform::StandardEngine engine(platform::EngineConfig{
                .seed = 11, .contentDir = std::string(MINIMART_CONTENT_DIR), .dataDir = data.str()});
            ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
            scenario::Runner runner(engine, 0.02f, data.str());
            std::ifstream in(golden.path() / "expect.json");
            scenario::Result r = runner.Run(nlohmann::json::parse(in));
            EXPECT_TRUE(r.ok) << r.message;
            EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << Lines(log, platform::LogLevel::Error);
            std::string expected;
            platform::ReadFile((golden.path() / "warnings.txt").string(), expected);  // none when missing
            EXPECT_EQ(Lines(log, platform::LogLevel::Warning), expected);
        }
        // Nothing set aside, and what the load did not change is as it was: the three save
        // files are rewritten only when what they hold changes.
        auto after = SaveFiles(data.str());
        // A store from before the books gets them at its first load: one day, opened at its balance.
        if (!files.count("ledger.json")) {
            ASSERT_TRUE(after.count("ledger.json")) << "no books after the load";
            auto books = nlohmann::json::parse(after["ledger.json"]);
            auto settings = nlohmann::json::parse(files.at("settings.json"));
            ASSERT_EQ(books["days"].size(), 1u);
            EXPECT_EQ(books["days"][0]["openingBalance"].get<long long>(),
                      std::llround(settings["floats"].value("PREF_MONEY_COUNT", 0.0) * 100));
            EXPECT_TRUE(books["days"][0]["movements"].empty());
        }
        for (const auto& [name, text] : after) {
            if (name == "settings.json") continue;  // a later start closes the store, and says so there
            if (name == "ledger.json" && !files.count(name)) continue;  // checked above
            auto it = files.find(name);
            ASSERT_NE(it, files.end()) << "a new file " << name << " in the data folder";
            EXPECT_EQ(text, it->second) << name << " was rewritten by the load";
        }
        ++loaded;
    }
    EXPECT_EQ(loaded, 3);
}
