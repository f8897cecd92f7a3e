// Ordering on the real store: the purchase panel's checks in their order, the queue
// limit per level, the delivery of a full box, the lock by level, and where the HUD
// queue sits on screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/core/ShopLevelData.h"
#include "game/ui/BuyButton.h"
#include "game/ui/ShopManager.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/RealStoreTest.h"

using namespace platform;
using nlohmann::json;

// The level itself is the index into the table, held between 0 and the last entry. With {1, 1, 2,
// 4}, level 2 reads entry 2 and gets 2, level 250 stops at entry 3 and gets 4, and -3 reads entry
// 0 and gets 1.
TEST(ShopLevelDataTest, LimitPerLevelKeepsTheLastEntryPastTheTable) {
    ShopLevelData table;
    for (int limit : {1, 1, 2, 4}) table.purchaseque.push_back(PurchaseQueue{limit});
    struct Case {
        int level, limit;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {250, 4}, {0, 1}, {-3, 1}};
    for (const Case& c : cases) EXPECT_EQ(table.LimitForLevel(c.level), c.limit) << "level " << c.level;
    // With no entry to fall back on the result is empty, which callers must tell apart from a
    // limit of 0.
    table.purchaseque.clear();
    EXPECT_FALSE(table.LimitForLevel(1).has_value());
}

TEST(BuyButtonTest, BoxPriceIsNineUnitsToTheCentInTheGeneralFormat) {
    struct Case {
        float unitCost;
        const char* caption;
    };
    // Nine times 0.333 is 2.997, which rounds to 3.00 and prints without its zeros as "3$". The
    // last case needs seven significant digits: the usual six would print 11111.1.
    const Case cases[] = {{1.5f, "13.5$"}, {3.0f, "27$"}, {0.9f, "8.1$"}, {0.45f, "4.05$"},
                          {0.333f, "3$"},  {0.0f, "0$"},  {1234.5678f, "11111.11$"}};
    for (const Case& c : cases) {
        float price = BuyButton::BoxPrice(c.unitCost);
        EXPECT_EQ(BuyButton::PriceText(price), c.caption) << c.unitCost;
    }
}

namespace {

// Runs against the real store through scripted steps, the way a player would tap and buy. State is
// read back partly from the live objects and partly from the scenario dump. Object pointers belong
// to the current engine, so they must be looked up again after Start.
class OrdersTest : public testsupport::RealStoreTest {
protected:
    // The save file has to be in place before Start, which loads the level, the points and the
    // tutorial task from it.
    void SetUp() override {
        // A player past the tutorial: its hints would cover the ones these tests read.
        WriteFileAtomically(dir.file("gamedata.json"),
                            R"({"shopLevel": 1, "currentShopPoints": 0, "tutorialtasknumber": 5})");
        Start();
    }
    // A fresh engine on the same data folder: a later run of the game.
    void Start() {
        ASSERT_TRUE(StartStore(5));
        Frames(1);
    }
    // Hands back a step's failure and its message instead of failing the test, so a test can
    // expect a step to be refused.
    bool Try(const std::string& step, std::string* why = nullptr) {
        std::string error;
        bool ok = runner->Step(json::parse(step), error);
        if (why) *why = error;
        return ok;
    }
    // Money lives in the player preferences and not in the game manager, so a balance set here
    // applies to the next purchase at once.
    void SetMoney(float m) { PlayerPrefs::SetFloat(Prefs::Pref::PREF_MONEY_COUNT, m); }
    float Money() { return Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT); }
    GameManager* GM() { return GameManager::instance; }
    bool Shown(const std::string& path) { return Obj(path)->activeInHierarchy(); }
    std::string TextOf(const std::string& path) { return Obj(path)->GetComponent<Text>()->text; }
    size_t Waiting() { return Dump()["waitingOrders"].size(); }
    size_t Boxes() { return Dump()["boxes"].size(); }
    BuyButton* Entry(const std::string& product) {
        // The true argument takes in entries that are not active, so a product is found while the
        // panel is closed. The first entry with the name wins.
        for (BuyButton* b : engine->activeScene().FindComponents<BuyButton>(true))
            if (b->ProductName() == product) return b;
        ADD_FAILURE() << "no entry for " << product;
        return nullptr;
    }
    std::string TabSprite(int i) {
        return Obj("HUD/PurchasePanel/Tabs/Tab[" + std::to_string(i) + "]")->GetComponent<Image>()->spriteName;
    }
};

const char* kPage0 = "HUD/PurchasePanel/Pages/Page[0]";
const char* kPage1 = "HUD/PurchasePanel/Pages/Page[1]";

}  // namespace

TEST_F(OrdersTest, AnEqualBalanceIsRefusedAndTheMoneyPageShown) {
    Do(R"({"tap": "ShopButton"})");
    EXPECT_EQ(TabSprite(0), "TabSelected");
    EXPECT_EQ(TabSprite(1), "TabCashUnselected");
    ASSERT_FLOAT_EQ(Entry("Chips")->productPrice, 9.0f);
    // Exactly the price of a box of Chips. The balance must be greater than the price, not just
    // equal to it.
    SetMoney(9);
    Do(R"({"buy": "Chips"})");
    EXPECT_FLOAT_EQ(Money(), 9.0f);
    EXPECT_EQ(Waiting(), 0u);
    // The refusal itself has switched from the product page to the money page, and the tab sprites
    // have to follow.
    EXPECT_TRUE(Shown(kPage1));
    EXPECT_FALSE(Shown(kPage0));
    EXPECT_EQ(TabSprite(0), "TabUnselected");
    EXPECT_EQ(TabSprite(1), "TabCashSelected");
    EXPECT_FALSE(Shown("HUD/HintPanel"));  // short of money: the page, no hint
    // A cent more is enough.
    SetMoney(9.01f);
    // The refused purchase left the money page open, so the product page is brought back before
    // buying again.
    Do(R"({"tap": "HUD/PurchasePanel/Tabs/Tab[0]"})");
    Do(R"({"buy": "Chips"})");
    // 9.01 less 9 is not exact in a float, hence the tolerance.
    EXPECT_NEAR(Money(), 0.01f, 1e-4f);
    ASSERT_EQ(Waiting(), 1u);
    EXPECT_EQ(Dump()["waitingOrders"][0]["product"], "Chips");
}

TEST_F(OrdersTest, TheQueueTakesOneOrderMoreThanTheLevelsLimit) {
    struct Case {
        int level;
        size_t accepted;
    };
    // The store's table: level 1 takes 1 (+1), level 2 takes 2, the last entry (6) past it.
    const Case cases[] = {{1, 2}, {2, 3}, {60, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // A fresh run empties the queue, since waiting orders are not saved. Level and money are
        // set after it because they must apply to the new run.
        Start();
        GM()->shopLevel = c.level;
        SetMoney(1000);
        Do(R"({"tap": "ShopButton"})");
        for (size_t i = 0; i < c.accepted; ++i) Do(R"({"buy": "Chips"})");
        EXPECT_EQ(Waiting(), c.accepted);
        EXPECT_FALSE(Shown("HUD/HintPanel"));
        Do(R"({"buy": "Chips"})");
        EXPECT_EQ(Waiting(), c.accepted);
        // The refused order costs nothing: at level 1 two boxes at 9 leave 982 of 1000.
        EXPECT_FLOAT_EQ(Money(), 1000.0f - 9.0f * float(c.accepted));
        EXPECT_TRUE(Shown("HUD/HintPanel"));
        EXPECT_EQ(TextOf("HUD/HintPanel/HintText"), BuyButton::QueueFullHint);
        // The hint hides itself by now, with no tap needed.
        Do(R"({"wait": 2.1})");
        EXPECT_FALSE(Shown("HUD/HintPanel"));
    }
    // An empty table sets no limit.
    Start();
    // Kept so that the table can be put back at the end of the test and is not left empty.
    std::vector<PurchaseQueue> table = GM()->shopLevelData->purchaseque;
    GM()->shopLevelData->purchaseque.clear();
    SetMoney(1000);
    Do(R"({"tap": "ShopButton"})");
    // Twelve is well past 7, the most that the last entry of the table would let through.
    for (int i = 0; i < 12; ++i) Do(R"({"buy": "Chips"})");
    EXPECT_EQ(Waiting(), 12u);
    GM()->shopLevelData->purchaseque = table;
}

TEST_F(OrdersTest, AnOrderMovesTheTutorialOnOnlyFromItsOrderingTask) {
    TutorialManager* tutorial = GM()->tutorialManager.Get();
    ASSERT_NE(tutorial, nullptr);
    SetMoney(1000);
    // Three orders are placed without waiting for deliveries. Level 1 would refuse the third, and
    // the tutorial check would then prove nothing.
    GM()->shopLevel = 60;
    Do(R"({"tap": "ShopButton"})");
    struct Case {
        int before, after;
    };
    // Only task 1 moves on. The cases on either side of it, 0 and 3, must stay where they are
    // though the order goes through.
    for (const Case& c : {Case{1, 2}, Case{0, 0}, Case{3, 3}}) {
        tutorial->currenttask = c.before;
        Do(R"({"buy": "Chips"})");
        EXPECT_EQ(tutorial->currenttask, c.after) << "task " << c.before;
    }
}

TEST_F(OrdersTest, ADeliveryBringsAFullSavedBoxAndThirtyPointsAndSurvivesARestart) {
    SetMoney(100);
    Do(R"({"tap": "ShopButton"})");
    Do(R"({"buy": "Chips"})");
    // Sets the two orders one second apart, so their deliveries can be told apart later. Both fit
    // in the queue at level 1.
    Do(R"({"wait": 1})");
    Do(R"({"buy": "Chips"})");
    Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    ASSERT_EQ(Waiting(), 2u);
    const size_t before = Boxes();
    Do(R"({"wait": 118.9})");  // the first order is 119.9 s old
    EXPECT_EQ(Boxes(), before);
    EXPECT_EQ(Waiting(), 2u);
    // The first order is now 120.1 s old and has passed its 120 s, while the second is only 119.1
    // s old and still waits.
    Do(R"({"wait": 0.2})");
    EXPECT_EQ(Boxes(), before + 1);
    EXPECT_EQ(Waiting(), 1u);
    EXPECT_FLOAT_EQ(GM()->currentShopPoints, 30.0f);
    // The second order reaches 120.1 s as well. Each delivery adds its own 30 points.
    Do(R"({"wait": 1.0})");
    EXPECT_EQ(Boxes(), before + 2);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_FLOAT_EQ(GM()->currentShopPoints, 60.0f);
    EXPECT_TRUE(Entry("Chips")->button->interactable);
    // Two boxes at 9 were paid for when ordered: 100 - 18 = 82. Delivery takes no more.
    EXPECT_FLOAT_EQ(Money(), 82.0f);

    // New boxes are added at the end of the list, so the last one is the second delivery.
    InteractableObjects* box = GM()->Deliveredboxes.back().Get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->transform().parent(), GM()->generateProcutPose.Get());
    EXPECT_EQ(box->productName, "Chips");
    // The expected count is taken from the box's own slots, so the test holds if the template gets
    // more or fewer of them.
    const int places = int(box->productsPlaceHolderBox.size());
    EXPECT_GT(places, 0);
    EXPECT_EQ(box->productCount, places);
    EXPECT_EQ(box->productPlacedBox.size(), size_t(places));  // filled by its own start-up

    std::string text;
    ASSERT_TRUE(ReadFile(dir.file("boxdata.json"), text));
    json saved = json::parse(text)["boxData"];
    ASSERT_EQ(saved.size(), before + 2);
    // Starts at the first new record; the ones before it belong to boxes that were there before
    // the orders.
    for (size_t i = before; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i]["productName"], "Chips");
        EXPECT_EQ(saved[i]["productCount"], places);
    }
    ASSERT_TRUE(ReadFile(dir.file("gamedata.json"), text));
    EXPECT_FLOAT_EQ(json::parse(text)["currentShopPoints"].get<float>(), 60.0f);

    // Loads the store again from the files just checked, to show that the saved boxes come back
    // with name and count.
    Start();
    auto boxes = Dump()["boxes"];
    ASSERT_EQ(boxes.size(), before + 2);
    EXPECT_EQ(boxes.back()["productName"], "Chips");
    EXPECT_EQ(boxes.back()["productCount"], places);
}

TEST_F(OrdersTest, AnOrderIsNotSavedSoQuittingDuringTheWaitDiscardsIt) {
    Do(R"({"tap": "ShopButton"})");
    Do(R"({"buy": "Chips"})");
    // Counted while the order is still waiting, so a box that turned up after the restart would
    // show as one more.
    const size_t before = Boxes();
    Start();
    // The starting 300 less 9 for the box.
    EXPECT_FLOAT_EQ(Money(), 291.0f);  // the money stays spent
    EXPECT_EQ(Waiting(), 0u);
    // Longer than the 120 s a delivery takes, so an order that had survived the restart would have
    // arrived.
    Do(R"({"wait": 121})");
    EXPECT_EQ(Boxes(), before);
}

TEST_F(OrdersTest, ALockedProductShowsItsLevelAndCannotBeOrdered) {
    // Rice is ordered from level 3 on.
    ASSERT_EQ(Entry("Rice")->unlockedAtLevel, 3);
    // The lock label of the third entry on the first page, which is the one for Rice.
    const std::string lock = "HUD/PurchasePanel/Pages/Page[0]/Grid/BuyEntry[2]/Lock";
    struct Case {
        int level;
        bool locked;
    };
    // The level named on the lock is itself enough: 2 is locked, 3 is already open.
    for (const Case& c : {Case{2, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GM()->shopLevel = c.level;
        // The lock is worked out when the page is shown, so the level is set first and the panel
        // is closed at the end of each round.
        Do(R"({"tap": "ShopButton"})");
        EXPECT_EQ(Shown(lock), c.locked);
        if (c.locked) {
            EXPECT_EQ(TextOf(lock), "Unlock At Lvl 3");
        }
        EXPECT_EQ(Entry("Rice")->button->interactable, !c.locked);
        std::string why;
        // Ordering a locked product must fail as a step, and the message is printed if the outcome
        // is not the expected one.
        EXPECT_EQ(Try(R"({"buy": "Rice"})", &why), !c.locked) << why;
        Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    }
    // A level reached while the page is shown counts from the next time it is shown.
    Start();
    GM()->shopLevel = 2;
    Do(R"({"tap": "ShopButton"})");
    GM()->shopLevel = 3;
    EXPECT_TRUE(Shown(lock));
    // Going to another tab and back shows the page again, which is what brings the lock up to
    // date.
    Do(R"({"tap": "HUD/PurchasePanel/Tabs/Tab[2]"})");
    Do(R"({"tap": "HUD/PurchasePanel/Tabs/Tab[0]"})");
    EXPECT_FALSE(Shown(lock));
}

TEST_F(OrdersTest, AProductWithoutATemplateIsRefusedBeforeAnyMoneyMoves) {
    // Takes away the template but leaves the entry in the panel, so the purchase can still be
    // tried.
    std::erase_if(GM()->product, [](const Ref<SceneObject>& t) { return t && t->name == "Chips"; });
    Do(R"({"tap": "ShopButton"})");
    LogCapture log;
    Do(R"({"buy": "Chips"})");
    // The starting balance is untouched: the template is looked up before the price is taken, or
    // the player would pay for a box that can never come.
    EXPECT_FLOAT_EQ(Money(), 300.0f);
    EXPECT_EQ(Waiting(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Chips\""));
}

TEST_F(OrdersTest, PagesSwitchByIndexAndAnIndexOutsideTheListChangesNothing) {
    Do(R"({"tap": "ShopButton"})");
    ShopManager* shop = GM()->shopManager.Get();
    ASSERT_NE(shop, nullptr);
    LogCapture log;
    // The pages run from 0 to 3, so 4 is the first index past the end and -1 the first one below
    // it. Neither may hide the current page.
    for (int bad : {4, -1}) {
        shop->SelectCatagory(bad);
        EXPECT_EQ(shop->currentCatagory, 0);
        EXPECT_TRUE(Shown(kPage0));
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no category 4"));
    shop->SelectCatagory(3);
    EXPECT_TRUE(Shown("HUD/PurchasePanel/Pages/Page[3]"));
    EXPECT_FALSE(Shown(kPage0));
    // Closed and opened again: category 0.
    Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    // Closing leaves the category as it was. It is opening the panel that sets it back to 0.
    EXPECT_EQ(shop->currentCatagory, 3);
    Do(R"({"tap": "ShopButton"})");
    EXPECT_EQ(shop->currentCatagory, 0);
    EXPECT_TRUE(Shown(kPage0));
    EXPECT_FALSE(Shown("HUD/PurchasePanel/Pages/Page[3]"));
}

TEST_F(OrdersTest, AShelfTooDearOpensThePurchasePanelAtTheMoneyPage) {
    // No shelf may be waiting to be placed yet, so that what follows comes from the price alone.
    ASSERT_FALSE(GM()->shelfToSpawn);
    UIManager::instance->ClickBuyShelfBtn();
    EXPECT_TRUE(Shown("HUD/PurchasePanel"));
    EXPECT_TRUE(Shown(kPage1));
    EXPECT_FALSE(Shown(kPage0));
    EXPECT_TRUE(Shown("HUD/PurchasePanel/Pages/Page[1]/FreeCashCard/WatchAdButton"));
}

TEST_F(OrdersTest, TheLongestQueueStaysClearOfTheRestOfTheHud) {
    // At level 60 the last entry of the table applies, a limit of 6, which lets 7 orders wait: the
    // longest queue the store allows.
    GM()->shopLevel = 60;
    SetMoney(1000);
    Do(R"({"tap": "ShopButton"})");
    for (int i = 0; i < 7; ++i) Do(R"({"buy": "Chips"})");
    Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    ASSERT_EQ(Waiting(), 7u);
    // Everything that can be on screen beside the queue during play.
    const char* others[] = {"HUD/MoneyPanel",        "HUD/ClockPanel",      "HUD/ScreenSavor/LevelPanel",
                            "HUD/ScreenSavor/PauseButton", "HUD/ScreenSavor/ShopButton", "HUD/Joystick",
                            "HUD/InteractButton",    "HUD/ThrowButton",     "HUD/TakeBackButton",
                            "HUD/LeaveDeskButton",   "HUD/PriceButton",     "HUD/OpenShopButton",
                            "HUD/HintPanel",         "HUD/BoxInfoPanel"};
    // Some of these show only in certain situations. All are switched on together, so the queue is
    // held against every one of them at once.
    for (const char* o : others) Obj(o)->SetActive(true);
    // A rectangle is x, y, width, height. The comparisons are strict, so two that merely share an
    // edge do not overlap: one from 0 to 10 and one starting at 10 are clear of each other.
    auto overlap = [](const Vec4& a, const Vec4& b) {
        return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
    };
    for (glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        RenderSystem::Of(*engine)->SetScreenSize(screen);
        // The rectangles are worked out by the layout, so it has to run after the size is set and
        // before any of them is read.
        UISystem::Of(*engine)->Layout();
        std::vector<Vec4> rows;
        for (Transform* row : GM()->rectWaitingProduct->children())
            rows.push_back(row->gameObject().GetComponent<RectTransform>()->screenRect);
        ASSERT_EQ(rows.size(), 7u);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Vec4& r = rows[i];
            // A row must lie wholly on the screen; the four checks take its left, top, right and
            // bottom edges in pixels.
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.z, float(screen.x));
            EXPECT_LE(r.y + r.w, float(screen.y));
            // Starting at i + 1 compares each pair of rows once and never a row with itself, 21
            // pairs for 7 rows.
            for (size_t j = i + 1; j < rows.size(); ++j) EXPECT_FALSE(overlap(r, rows[j])) << i << " " << j;
            for (const char* o : others)
                EXPECT_FALSE(overlap(r, Obj(o)->GetComponent<RectTransform>()->screenRect)) << "row " << i << " " << o;
        }
    }
}
