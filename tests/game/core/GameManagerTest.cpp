/*
 * Checks how the store controller moves customers between a pool of inactive objects and the list
 * of those in the store, and how it keeps the clock, day and night, closing and the saved balance.
 * Tests that need customers call Build first and then step the engine once before pulling. After
 * that they call the controller's methods directly, so each result comes from that call and not
 * from a frame's timing. The controller is also reachable through a static instance that outlives
 * a single round, so tests building several stores must reset it. The last test loads the real
 * scene twice over one data directory.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/customers/NpcCustomer.h"
#include "game/interaction/ShelfManager.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/weather/WeatherClock.h"
#include "support/TempDir.h"

using namespace platform;
using Prefs::Pref;

// A store with a controller, one shelf unit, three spawn points, the exit and a pool.
class GameManagerTest : public ::testing::Test {
protected:
    // Declared before the engine, whose initializer reads dir.str(). Members are destroyed in
    // reverse order, so the engine is also gone before the directory.
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.seed = 5, .dataDir = dir.str()}};
    GameManager* gm = nullptr;
    ShelfManager* unit = nullptr;

    // Wires a fresh store into gm and unit but does not step the engine; the caller does that.
    // Pooled customers are named by index, so a pool of 3 holds A, B and C in that order, and
    // tests can tell them apart by name.
    void Build(int poolSize) {
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        SceneObject* shelf = engine.CreateObject("Shelf");
        unit = shelf->AddComponent<ShelfManager>();
        SceneObject* stand = engine.CreateObject("Stand", &shelf->transform());
        stand->transform().SetPosition({3, 0, 4});
        unit->shelfPositions.push_back(&stand->transform());
        gm->shelfes.push_back(unit);
        for (int i = 0; i < 3; ++i) {
            SceneObject* p = engine.CreateObject("SpawnPoint");
            p->transform().SetPosition({float(10 + i), 0, -10});
            gm->customerSpawnPose.push_back(&p->transform());
        }
        SceneObject* exit = engine.CreateObject("ExitPoint");
        exit->transform().SetPosition({-14, 0, -11});
        gm->killNPC = &exit->transform();
        for (int i = 0; i < poolSize; ++i) {
            SceneObject* c = engine.CreateObject(std::string(1, char('A' + i)));
            // Pooled customers start inactive, so the activeSelf check after a pull shows that the
            // pull switched them on.
            c->SetActive(false);
            c->AddComponent<NpcCustomer>();
            gm->customersObjectPooling.push_back(c);
        }
    }
    std::vector<std::string> Names(const std::vector<Ref<SceneObject>>& list) {
        std::vector<std::string> out;
        for (auto& r : list) out.push_back(r->name);
        return out;
    }
};

TEST_F(GameManagerTest, PoolOfOneSendsItsOnlyCustomer) {
    Build(1);
    engine.Step(0.02f);
    gm->CustomersPull();
    ASSERT_EQ(gm->customers.size(), 1u);
    SceneObject* c = gm->customers[0];
    EXPECT_TRUE(c->activeSelf());
    EXPECT_TRUE(gm->customersObjectPooling.empty());
    auto* npc = c->GetComponent<NpcCustomer>();
    EXPECT_EQ(npc->customerState, enums::CustomerState::Shoping);
    EXPECT_FLOAT_EQ(npc->_money, 100.0f);
    EXPECT_EQ(npc->target, Vec3(3, 0, 4));  // first standing point of the unit
    // The spawn points lie at x 10, 11 and 12, so this holds whichever one was drawn.
    EXPECT_GE(c->transform().position().x, 10);
    gm->CustomersPull();  // empty pool: nothing
    EXPECT_EQ(gm->customers.size(), 1u);
}

// The last pool entry is held back while others remain. From A, B, C the first two pulls give A
// and B in either order, then C goes as the only one left. The draw is random, so twenty seeds are
// tried.
TEST_F(GameManagerTest, TheLastPooledCustomerWaitsItsTurn) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        engine.random().Seed(seed);
        gm = nullptr;
        // An instance already set is not replaced by a later controller, so it is cleared before
        // the next Build.
        GameManager::instance = nullptr;
        Build(3);
        engine.Step(0.02f);
        gm->CustomersPull();
        gm->CustomersPull();
        auto first = Names(gm->customers);
        EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), (std::set<std::string>{"A", "B"}));
        gm->CustomersPull();
        EXPECT_EQ(gm->customers.back()->name, "C");

        // A returning customer goes to the end of the pool and is not picked next.
        SceneObject* a = engine.activeScene().Find("A");
        SceneObject* b = engine.activeScene().Find("B");
        gm->CustomersPush(a);
        gm->CustomersPush(b);
        // A and B join the back in the order they were pushed. B is now last, so the next pull can
        // only give A.
        EXPECT_EQ(Names(gm->customersObjectPooling), (std::vector<std::string>{"A", "B"}));
        EXPECT_FALSE(a->activeSelf());
        gm->CustomersPull();
        EXPECT_EQ(gm->customers.back()->name, "A");
        // Pushing an already pooled one only deactivates it.
        gm->CustomersPush(b);
        // The pull left only B in the pool; a second entry for it would make this 2.
        EXPECT_EQ(gm->customersObjectPooling.size(), 1u);
        // The next round looks up A and B by name, so this round's objects must be gone first. The
        // step lets the destruction take effect.
        for (auto* r : engine.activeScene().Roots()) Destroy(r);
        engine.Step(0.02f);
    }
}

// The timer is compared before the frame's time is added, and must exceed the delay. With a delay
// of 2, the fifth call sees 2.0 and only adds; the sixth sees 2.5 and fires. Firing resets to 0
// without adding, so the next one is frame 12, not 11.
TEST_F(GameManagerTest, TimerAttemptsEverySixthHalfSecondFrame) {
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->delayTimeToGenerateCustomer = 2;
    int attempts = 0;
    std::vector<float> seen;
    std::vector<int> fired;
    for (int frame = 1; frame <= 12; ++frame) {
        // Set by hand because no engine step runs here to supply a frame time.
        engine.time().deltaTime = 0.5f;
        seen.push_back(gm->timer);
        gm->TimerDelay([&] {
            ++attempts;
            fired.push_back(frame);
        });
    }
    EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 6),
              (std::vector<float>{0, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}));
    EXPECT_EQ(fired, (std::vector<int>{6, 12}));
    gm->TimerDelay(nullptr);  // an absent action is fine
}

// Each condition is set alone and undone before the next. The final pull succeeds, which shows
// that the conditions, not an empty pool, stopped the earlier three.
TEST_F(GameManagerTest, NoCustomerWhenClosedAtNightOrWithoutShelves) {
    Build(2);
    engine.Step(0.02f);
    gm->storeState = enums::StoreState::closed;
    gm->CustomersPull();
    gm->storeState = enums::StoreState::open;
    gm->timeOfDay = enums::TimeOfDayGame::night;
    gm->CustomersPull();
    gm->timeOfDay = enums::TimeOfDayGame::day;
    auto shelves = gm->shelfes;
    gm->shelfes.clear();
    gm->CustomersPull();
    EXPECT_TRUE(gm->customers.empty());
    gm->shelfes = shelves;
    gm->CustomersPull();
    EXPECT_EQ(gm->customers.size(), 1u);
}

// Day starts exactly at 7 and lasts through the whole of hour 21, so 21.9 is still day and 22 is
// night.
TEST_F(GameManagerTest, DayRunsFromSevenToTwentyOne) {
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* clock = engine.CreateObject("Weather")->AddComponent<WeatherClock>();
    gm->weatherSystem = clock;
    struct Case {
        float hour;
        enums::TimeOfDayGame want;
    } cases[] = {{6.99f, enums::TimeOfDayGame::night},
                 {7, enums::TimeOfDayGame::day},
                 {21.9f, enums::TimeOfDayGame::day},
                 {22, enums::TimeOfDayGame::night},
                 {0, enums::TimeOfDayGame::night}};
    for (auto c : cases) {
        clock->SetTimeOfDay(c.hour);
        gm->DayNightCycle();
        EXPECT_EQ(gm->timeOfDay, c.want) << c.hour;
    }
}

TEST_F(GameManagerTest, ClockTextShowsSixtyThenWraps) {
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* ui = engine.CreateObject("HUD")->AddComponent<UIManager>();
    auto* clock = engine.CreateObject("Clock")->AddComponent<Text>();
    ui->clock = clock;
    engine.time().deltaTime = 0.2f;
    gm->clockHours = 23;
    gm->clockTimer = 59.9f;
    gm->CloclCycle();
    // 59.9 + 0.2 gives 60.1, and the text is written before the hour rolls over.
    EXPECT_EQ(clock->text, "23:60");
    gm->CloclCycle();
    EXPECT_EQ(clock->text, "00:00");  // 60.1 is past the hour: reset, advance, wrap
    gm->clockHours = 5;
    gm->clockTimer = 3.7f;
    gm->CloclCycle();
    // 3.7 + 0.2 gives 3.9, shown as 03: the fraction is cut off, not rounded, and both parts are
    // padded to two digits.
    EXPECT_EQ(clock->text, "05:03");
}

TEST_F(GameManagerTest, ClosingSendsEmptyHandedCustomersOut) {
    Build(4);
    engine.Step(0.02f);
    gm->customerSpawnPose.resize(1);
    for (int i = 0; i < 3; ++i) gm->CustomersPull();
    ASSERT_EQ(gm->customers.size(), 3u);
    SceneObject* product = engine.CreateObject("Milk");
    // The middle customer holds the product, so the ones before and after it must both still be
    // sent out.
    auto* holder = gm->customers[1]->GetComponent<NpcCustomer>();
    holder->boughtProducts.push_back(product);
    gm->storeState = enums::StoreState::closed;
    // Setting storeState alone is not enough here; this call is what redirects the customers.
    gm->OnStoreClosed();
    for (size_t i = 0; i < 3; ++i) {
        auto* npc = gm->customers[i]->GetComponent<NpcCustomer>();
        if (npc == holder) {
            EXPECT_EQ(npc->customerState, enums::CustomerState::Shoping);
        } else {
            EXPECT_EQ(npc->customerState, enums::CustomerState::Leave);
            EXPECT_EQ(npc->target, gm->KillNPC());
        }
    }
}

TEST_F(GameManagerTest, FirstStartGivesThreeHundredAndLaterStartsKeepTheBalance) {
    gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT), 300.0f);
    EXPECT_EQ(gm->savePath, dir.str() + "/shelvesData.json");
    EXPECT_EQ(gm->savedatapath, dir.str() + "/gamedata.json");
    EXPECT_EQ(gm->saveBoxdataPath, dir.str() + "/boxdata.json");
    // Brings the balance to exactly 0, to show that the starting sum depends on whether a value is
    // stored, not on whether it is zero.
    Pref::DecreaseFloatPref(Pref::PREF_MONEY_COUNT, 300);
    Pref::InisializePrefFloat(Pref::PREF_MONEY_COUNT, 300);  // a stored 0 stays 0
    EXPECT_FLOAT_EQ(Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT), 0.0f);
    // A missing key counts as 0, and the result may go negative.
    Pref::DecreaseFloatPref("absent", 2.5f);
    EXPECT_FLOAT_EQ(Pref::GetPrefsFloat("absent"), -2.5f);
    // A second controller does not take over.
    auto* second = engine.CreateObject("Second")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance, gm);
    (void)second;
}

// The directory outlives both engines, so the second run starts from what the first one stored.
// Reading 123.5 there also shows that start-up did not put the 300 back.
TEST(GameSceneTest, HeadlessStoreRunsAndPersistsTheBalance) {
    testsupport::TempDir dir;
    for (int run = 0; run < 2; ++run) {
        StandardEngine engine(EngineConfig{.dataDir = dir.str()});
        ASSERT_TRUE(engine.LoadScene("NewGamePlay"));
        // 120 steps of 0.02 make 2.4 seconds, after which all eight customers are still in the
        // pool.
        for (int i = 0; i < 120; ++i) engine.Step(0.02f);
        ASSERT_NE(GameManager::instance, nullptr);
        EXPECT_EQ(GameManager::instance->customersObjectPooling.size(), 8u);
        if (run == 0)
            PlayerPrefs::SetFloat(Pref::PREF_MONEY_COUNT, 123.5f);
        else
            EXPECT_FLOAT_EQ(Pref::GetPrefsFloat(Pref::PREF_MONEY_COUNT), 123.5f);
    }
}
