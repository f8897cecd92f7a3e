// The menu's Continue and New game, on the real store and menu.
#include "RealStoreBooks.h"

using nlohmann::json;

namespace {

// The menu offers Continue while a store exists, with its day, balance and level; New game
// asks first, then puts the old store away in a dated folder (never deleted) and opens a
// fresh one. The player's own settings stay.
TEST_F(RealStoreBooks, NewGameKeepsTheOldStoreInADatedFolderAndStartsAFreshOne) {
    Play(R"J([{"setMoney": 1234.5}, {"hour": 22.5}, {"wait": 0.5}, {"key": "Return"}, {"hour": 8}, {"wait": 0.2},
              {"expect": {"ledger": {"day": 2}}}])J");
    engine->settings().SetFloat("Music", 0.25f);
    ASSERT_TRUE(engine->LoadScene("menu"));
    Play(R"J([{"wait": 0.2},
             {"expectObject": "MenuCanvas/Main/Side/PlayButton/Label", "text": "Continue"},
             {"expectObject": "MenuCanvas/Main/Store/Summary", "text": "Day 2  -  1234.50$  -  Level 1"},
             {"tap": "MenuCanvas/Main/Store/NewGameButton"},
             {"expectObject": "MenuCanvas/NewGameConfirm", "active": true},
             {"key": "Escape"},
             {"expectObject": "MenuCanvas/NewGameConfirm", "active": false},
             {"tap": "MenuCanvas/Main/Store/NewGameButton"},
             {"tap": "MenuCanvas/NewGameConfirm/Box/StartButton"},
             {"wait": 4},
             {"expect": {"scene": "NewGamePlay", "money": 300, "shopLevel": 1, "ledger": {"day": 1, "days": [{"day": 1}]}}}])J");
    std::vector<std::filesystem::path> old;
    for (auto& e : std::filesystem::directory_iterator(dir.file("old-stores"))) old.push_back(e.path());
    ASSERT_EQ(old.size(), 1u);
    json kept = json::parse(std::ifstream(old[0] / "ledger.json"));
    EXPECT_EQ(kept["day"], 2);
    for (const char* f : {"gamedata.json", "boxdata.json", "settings.json"})
        EXPECT_TRUE(std::filesystem::exists(old[0] / f)) << f;
    json settings = File("settings.json");
    EXPECT_FLOAT_EQ(settings["floats"]["Music"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(settings["floats"]["PREF_MONEY_COUNT"].get<float>(), 300.0f);
    json keptSettings = json::parse(std::ifstream(old[0] / "settings.json"));
    EXPECT_FLOAT_EQ(keptSettings["floats"]["PREF_MONEY_COUNT"].get<float>(), 1234.5f);
    // Back in the menu, the fresh store is the one to continue.
    ASSERT_TRUE(engine->LoadScene("menu"));
    Play(R"J([{"wait": 0.2}, {"expectObject": "MenuCanvas/Main/Store/Summary", "text": "Day 1  -  300.00$  -  Level 1"}])J");
}

}  // namespace
