// The books in the real store: a scripted day whose every movement adds up to the balance,
// the report at night (and one missed by quitting, at the next start), and the Books panel.
#include <map>

#include "RealStoreBooks.h"

using nlohmann::json;

namespace {

// A day of orders, a cash sale with a dollar too much change, a card sale, free cash and
// the level-2 reward: the movements in the file add up to the balance, cent for cent, and
// each kind is kept with its details.
TEST_F(RealStoreBooks, EveryMovementOfAScriptedDayAddsUpToTheBalanceToTheCent) {
    std::ifstream in(std::string(MINIMART_TEST_DATA) + "/books_day.json");
    Play(json::parse(in));
    json ledger = File("ledger.json");
    json settings = File("settings.json");
    ASSERT_TRUE(ledger.is_object());
    ASSERT_EQ(ledger["days"].size(), 1u);
    const json& day = ledger["days"][0];
    long long sum = 0;
    std::map<std::string, int> kinds;
    for (const json& m : day["movements"]) {
        sum += m["amount"].get<long long>();
        kinds[m["kind"].get<std::string>()] += 1;
    }
    long long balance = Cents(settings["floats"]["PREF_MONEY_COUNT"].get<double>());
    EXPECT_EQ(day["openingBalance"].get<long long>(), 30000);
    EXPECT_EQ(day["openingBalance"].get<long long>() + sum, balance);
    EXPECT_EQ(balance, 63570);
    EXPECT_EQ(kinds, (std::map<std::string, int>{
                         {"freeCash", 1}, {"order", 2}, {"reward", 1}, {"sale", 2}, {"shelf", 1}}));
    EXPECT_EQ(day["customers"], 2);
    EXPECT_EQ(day["deliveries"], 2);
    EXPECT_DOUBLE_EQ(day["points"].get<double>(), 100.0);
    for (const json& m : day["movements"]) {
        std::string kind = m["kind"];
        if (kind == "sale" && m["method"] == "cash") {
            EXPECT_EQ(m["overChange"], 100);
            EXPECT_EQ(m["total"].get<long long>() - m["overChange"].get<long long>(),
                      m["amount"].get<long long>());
        }
        if (kind == "sale") {
            long long basket = 0;
            for (const json& p : m["products"]) basket += p["price"].get<long long>();
            EXPECT_EQ(basket, m["total"].get<long long>()) << m.dump();
            EXPECT_FALSE(m["products"].empty());
            EXPECT_GT(m["products"][0]["cost"].get<long long>(), 0);
            EXPECT_FALSE(m["time"].get<std::string>().empty());
        }
        if (kind == "order") {
            EXPECT_EQ(m, json({{"kind", "order"},
                               {"time", m["time"]},
                               {"hour", m["hour"]},
                               {"amount", -900},
                               {"item", "Chips"}}));
        }
        if (kind == "reward") {
            EXPECT_EQ(m["level"], 2);
        }
        if (kind == "shelf") {
            EXPECT_EQ(m["amount"], -20000);
        }
    }
}

// A level reached while the progress loads pays its reward into the books like any other.
TEST_F(RealStoreBooks, ARewardPaidWhileTheStoreLoadsIsInTheBooks) {
    engine->CommitSaves();
    engine->saveWriter().Flush();
    platform::WriteFileAtomically(dir.file("gamedata.json"),
                                  R"({"shopLevel": 1, "currentShopPoints": 100, "tutorialtasknumber": 5})");
    Start();
    Play(R"J([{"wait": 0.2}, {"expect": {"shopLevel": 2, "money": 800}}])J");
    json day = File("ledger.json")["days"][0];
    json settings = File("settings.json");
    ASSERT_EQ(day["movements"].size(), 1u);
    EXPECT_EQ(day["movements"][0]["kind"], "reward");
    EXPECT_EQ(day["openingBalance"].get<long long>() + day["movements"][0]["amount"].get<long long>(),
              Cents(settings["floats"]["PREF_MONEY_COUNT"].get<double>()));
}

// Night falls on an empty store: the report comes up, Enter closes it, play goes on. A
// report left open when the game quits comes up at the next start, on the next day.
TEST_F(RealStoreBooks, TheReportComesUpAtNightAndAMissedOneAtTheNextStart) {
    Play(R"J([{"expect": {"report": false, "ledger": {"day": 1}}},
             {"expectObject": "HUD/ClockPanel/DayPanel/DayText", "text": "Day 1"},
             {"hour": 21.99},
             {"wait": 2},
             {"expect": {"report": true, "ledger": {"day": 1, "days": [{"day": 1, "ended": true}]}}},
             {"expectObject": "HUD/DayReport/Title", "text": "Day 1 closed"},
             {"expectObject": "HUD/DayReport/CustomersValue", "text": "0"},
             {"key": "Return"},
             {"expect": {"report": false, "ledger": {"days": [{"day": 1, "reportShown": true}]}}},
             {"hour": 6.99},
             {"wait": 2},
             {"expect": {"report": false, "ledger": {"day": 2}}},
             {"expectObject": "HUD/ClockPanel/DayPanel/DayText", "text": "Day 2"},
             {"hour": 22.5},
             {"wait": 0.5},
             {"expect": {"report": true}}])J");
    // Quit with the report of day 2 up: it waits for the next start.
    Start();
    Play(R"J([{"wait": 0.2},
             {"expect": {"report": true, "ledger": {"day": 3}}},
             {"expectObject": "HUD/DayReport/Title", "text": "Day 2 closed"},
             {"pad": "a"},
             {"expect": {"report": false}}])J");
    json ledger = File("ledger.json");
    ASSERT_EQ(ledger["days"].size(), 3u);
    EXPECT_EQ(ledger["days"][1]["reportShown"], true);
    EXPECT_EQ(ledger["days"][2]["ended"], false);
}

// The pause menu opens the Books; the table lists the catalogue with the player's prices
// and margins, pages with the keys, and Escape goes back to the pause menu.
TEST_F(RealStoreBooks, TheBooksPanelOpensFromThePauseMenuAndWorksByKeys) {
    Play(R"J([{"key": "Escape"},
             {"tap": "HUD/PausePanel/Box/Buttons/BooksButton"},
             {"expectObject": "HUD/Books", "active": true},
             {"expectObject": "HUD/PausePanel/Box", "active": false},
             {"expectObject": "HUD/Books/Row0/Cells/Name", "text": "Cereal"},
             {"expectObject": "HUD/Books/Row0/Cells/Cost", "text": "2.00"},
             {"expectObject": "HUD/Books/Row0/Cells/Price", "text": "3.00"},
             {"expectObject": "HUD/Books/Row0/Cells/Sold", "text": "0"},
             {"expectObject": "HUD/Books/Row0/Cells/Margin", "text": "1.00$  (33%)"},
             {"expectObject": "HUD/Books/Page", "text": "Page 1 / 2"},
             {"key": "Up"},
             {"key": "Right"},
             {"key": "Return"},
             {"expectObject": "HUD/Books/Page", "text": "Page 2 / 2"},
             {"key": "Escape"},
             {"expectObject": "HUD/Books", "active": false},
             {"expectObject": "HUD/PausePanel/Box", "active": true},
             {"expectObject": "HUD/PausePanel", "active": true}])J");
}

}  // namespace
