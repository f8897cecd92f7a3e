// The store's main scenarios at the frame times a player's machine gives, not only the 0.02 s
// every other test steps: 30, 60 and 144 frames a second, and 60 with one frame of 0.25 s (a
// hitch; the window itself feeds frames of up to 0.1 s). Each file's own expectations must hold.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include "platform/storage/AtomicFile.h"
#include "support/RealStoreTest.h"

using nlohmann::json;

namespace {

struct Play {
    const char* name;
    const char* file;  // under tests/game/scenarios
    // Where the hitch falls: in the `occurrence`-th step equal to `hitchIn`.
    const char* hitchIn;
    int occurrence;
};

struct FrameTime {
    const char* name;
    float dt;
    float hitch;  // seconds of one frame, or 0 for none
};

const Play kPlays[] = {
    {"Stocking", "first_shelf.json", R"({"wait": 1.0})", 1},     // the hold on the section
    {"Ordering", "order_and_stock.json", R"({"wait": 60})", 1},  // the delivery's countdown
    {"CashSale", "first_sales.json", R"({"waitFor": "counter", "timeout": 100})", 1},
    {"CardSale", "first_sales.json", R"({"waitFor": "counter", "timeout": 100})", 2},
};

const FrameTime kFrameTimes[] = {
    {"At30Hz", 1 / 30.0f, 0},
    {"At60Hz", 1 / 60.0f, 0},
    {"At144Hz", 1 / 144.0f, 0},
    {"At60HzWithAHitch", 1 / 60.0f, 0.25f},
};

class StoreAtFrameTimes : public testsupport::RealStoreTest,
                          public ::testing::WithParamInterface<std::tuple<Play, FrameTime>> {};

// The steps of a scenario file, with a hitch before the step named.
json Steps(const Play& play, const FrameTime& ft) {
    std::ifstream in(std::string(MINIMART_TEST_DATA) + "/../../scenarios/" + play.file);
    json steps = json::parse(in);
    if (ft.hitch <= 0) return steps;
    const json at = json::parse(play.hitchIn);
    int seen = 0;
    for (auto it = steps.begin(); it != steps.end(); ++it)
        if (*it == at && ++seen == play.occurrence) {
            steps.insert(it, json{{"hitch", ft.hitch}});
            return steps;
        }
    ADD_FAILURE() << play.file << " has no step " << play.hitchIn << " #" << play.occurrence;
    return steps;
}

}  // namespace

TEST_P(StoreAtFrameTimes, TheScenarioPasses) {
    const auto& [play, ft] = GetParam();
    if (!platform::FileExists(std::string(MINIMART_CONTENT_DIR) + "/templates/ProductLIst.json"))
        GTEST_SKIP() << "the store's content is not in place";
    ASSERT_TRUE(StartStore(11, ft.dt));
    scenario::Result r = runner->Run(Steps(play, ft));
    EXPECT_TRUE(r.ok) << play.file << ": " << r.message;
}

INSTANTIATE_TEST_SUITE_P(Store, StoreAtFrameTimes,
                         ::testing::Combine(::testing::ValuesIn(kPlays), ::testing::ValuesIn(kFrameTimes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });
