/*
 * Tests the scenario runner itself: that whole files play through, that a dump describes the
 * store, and that a failing step is reported by number and reason. The first tests drive the
 * runner inside the process on the small store. The last one starts the game executable instead
 * and judges it by its exit code, its output and the dump it leaves in the data folder.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "StoreFixture.h"
#include "platform/storage/AtomicFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

// Every scenario file of the test store plays to its end.
TEST_F(StoreFixture, ScenarioFilesPass) {
    int played = 0;
    for (const auto& entry : fs::directory_iterator(std::string(MINIMART_TEST_DATA) + "/scenarios")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Each file plays a first run.
        engine->settings().DeleteAll();
        // The deletion has to reach the disk before Start, whose new engine reads the same folder.
        // Start also replaces the runner, so it must come before the run below.
        engine->settings().Flush();
        Start();
        std::ifstream in(entry.path());
        scenario::Result r = runner->Run(json::parse(in));
        EXPECT_TRUE(r.ok) << r.message;
        ++played;
    }
    EXPECT_GT(played, 0);
}

TEST_F(StoreFixture, DumpHoldsTheStore) {
    Do(R"({"approach": "Store/Box[0]", "distance": 1.2})");
    Do(R"({"dump": "box"})");
    std::string text;
    ASSERT_TRUE(platform::ReadFile(dir.file("dumps/box.json"), text));
    json d = json::parse(text);
    EXPECT_FLOAT_EQ(d["money"].get<float>(), 300.0f);
    EXPECT_EQ(d["storeState"], "open");
    EXPECT_EQ(d["player"]["newtarget"], "Store/Box[0]");
    // The loop checks only the entry it is looking for; the flag makes the test fail if that entry
    // is absent.
    bool sawSection = false;
    for (const json& s : d["shelves"])
        if (s["path"] == "Store/FruitShelf") {
            EXPECT_EQ(s["rackType"], "Fruit");
            ASSERT_EQ(s["sections"].size(), 2u);
            EXPECT_EQ(s["sections"][0]["path"], "Store/FruitShelf/Section[0]");
            EXPECT_EQ(s["sections"][0]["products"], json::array({"Apple"}));
            sawSection = true;
        }
    EXPECT_TRUE(sawSection);
    ASSERT_EQ(d["boxes"].size(), 3u);
    EXPECT_EQ(d["boxes"][0]["path"], "Store/Box[0]");
    EXPECT_EQ(d["boxes"][0]["productCount"], 3);
    EXPECT_EQ(d["boxes"][1]["path"], "Store/Box[1]");
    bool sawPanel = false;
    for (const json& h : d["hud"])
        if (h["path"] == "HUD/BoxInfoPanel/Count") {
            EXPECT_EQ(h["text"], "Count:3");
            EXPECT_EQ(h["active"], true);
            sawPanel = true;
        }
    EXPECT_TRUE(sawPanel);
    for (const json& i : d["interactables"]) {
        if (i["path"] == "Store/Desk") {
            EXPECT_EQ(i["kind"], "desk");
        }
    }
    // Every path in the dump is one the steps accept.
    for (const char* list : {"interactables", "boxes", "hud"})
        for (const json& i : d[list])
            EXPECT_NE(scenario::FindObject(*engine, i["path"]), nullptr) << i["path"];
}

// Steps count from 1, and 0 means the scenario was refused as a whole because it is not a list.
// The passing first steps in two cases show that the number is that of the failing step.
TEST_F(StoreFixture, FailingStepsAreNamed) {
    struct Case {
        const char* steps;
        int failed;
        const char* says;
    };
    const Case cases[] = {
        {R"([{"wait": 0.1}, {"approach": "Store/Nowhere"}])", 2, "no object at Store/Nowhere"},
        {R"([{"tap": "PriceButton"}])", 1, "is hidden"},
        {R"([{"expect": {"money": 12}}])", 1, "/money is"},
        {R"([{"expect": {"money": {"atLeast": 250, "atMost": 299}}}])", 1, "/money is 300"},
        {R"([{"expect": {"money": {"atLeast": 250}}}, {"expect": {"money": {"atMost": 299.5}}}])", 2,
         "/money is"},
        {R"([{"dance": 1}])", 1, "unknown step"},
        {R"([{"dump": "../escape"}])", 1, "dump name"},
        {R"([{"key": "NoSuchKey"}])", 1, "no key named"},
        {R"({"wait": 1})", 0, "a JSON list of steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        scenario::Result r = runner->Run(json::parse(c.steps));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failedStep, c.failed);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

// The game executable with --scenario, on the real store scene.
namespace {
// Returns the exit code of the game, or -1 if it could not be started or did not exit normally.
// What it prints, errors included, is appended to output.
int RunGame(const std::string& scenarioText, const std::string& dataDir, std::string& output) {
    std::string file = dataDir + "/scenario.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game opens it.
    std::ofstream(file) << scenarioText;
    std::string cmd = std::string(MINIMART_BINARY_DIR) + "/apps/minimart/minimart --headless --scenario " +
                      file + " --data-dir " + dataDir + " --seed 3 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    // Waits for the game to end; the status holds an exit code only after a normal exit.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(ScenarioCommandLine, PassesAndFailsWithTheStepNamed) {
    testsupport::TempDir dir;
    std::string out;
    EXPECT_EQ(
        RunGame(R"([{"wait": 0.5}, {"expect": {"money": 300, "scene": "NewGamePlay"}}, {"dump": "start"}])",
                dir.str(), out),
        0)
        << out;
    std::string text;
    ASSERT_TRUE(platform::ReadFile(dir.file("dumps/start.json"), text));
    json d = json::parse(text);
    for (const char* key :
         {"time", "money", "storeState", "shopLevel", "shopPoints", "tutorialTask", "interactables",
          "shelves", "boxes", "pendingShelf", "waitingOrders", "deskQueue", "customers", "hud"})
        EXPECT_TRUE(d.contains(key)) << key;
    // The half second waited plus about a frame; anything from 0.49 to 0.55 passes.
    EXPECT_NEAR(d["time"].get<double>(), 0.52, 0.03);

    // RunGame appends, so the text of the first run has to go.
    out.clear();
    EXPECT_EQ(RunGame(R"([{"wait": 0.1}, {"tap": "NoSuchButton"}])", dir.str(), out), 1);
    EXPECT_NE(out.find("step 2"), std::string::npos) << out;
}
