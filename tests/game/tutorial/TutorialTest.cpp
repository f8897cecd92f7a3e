/*
 * Plays the tutorial, the level rewards and the HUD messages in the full store, and checks both
 * what is on screen and what the progress file holds. A test begins a run with Start, or with
 * StartWith when it needs a given task, level or points, then acts through scripted commands or
 * direct manager calls and lets time pass with Seconds. The data folder outlives a run, so a
 * second Start in the same test loads what the first one saved. Managers are reached through their
 * static instances and looked up again after each new start.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "game/core/GameManager.h"
#include "game/core/Pref.h"
#include "game/interaction/InteractableObjects.h"
#include "game/interaction/PlayerInteract.h"
#include "game/ui/RwradManager.h"
#include "game/ui/TutorialManager.h"
#include "game/ui/UIManager.h"
#include "platform/ads/AdService.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/SaveWriter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/RealStoreTest.h"

using namespace platform;
using nlohmann::json;

// The real store, headless, on a data folder of its own; Start() again is the next run.
class TutorialTest : public testsupport::RealStoreTest {
protected:
    void Start() {
        ASSERT_TRUE(StartStore(11));
        Frames(1);
    }
    // A later run that finds this progress file.
    void StartWith(int task, int level = 1, float points = 0) {
        // Written before Start, because the run takes its progress from this file as it loads.
        // StartWith(2), for example, gives task 2 in a level 1 shop with no points.
        WriteFileAtomically(
            dir.file("gamedata.json"),
            json{{"shopLevel", level}, {"currentShopPoints", points}, {"tutorialtasknumber", task}}.dump());
        Start();
    }
    // Rounds to the nearest whole frame. With frames of 0.02 s, 3.9 s is 195 frames, and the added
    // half keeps a quotient just under 195 from being cut to 194.
    void Seconds(float s) { Frames(int(s / frameTime + 0.5f)); }
    TutorialManager* Tut() { return GameManager::instance->tutorialManager.Get(); }
    // True only if the object and all its parents are active, so a child of a hidden panel counts
    // as not shown. Tests that need the object's own switch read activeSelf instead.
    bool Shown(const std::string& path) { return Obj(path)->activeInHierarchy(); }
    std::string Hint() { return Obj("HUD/HintPanel/HintText")->GetComponent<Text>()->text; }
    bool HintShown() { return Shown("HUD/HintPanel"); }
    // The scene path of the target the line leads to, or an empty string without a drawer or a
    // target, so that a comparison fails instead of a null being followed.
    std::string GuideTarget() {
        CollectableSpawner* d = CollectableSpawner::instance;
        return d && d->activeInstance ? d->activeInstance->gameObject().Path() : std::string();
    }
    // Reads the number back from disk rather than from the manager, so it shows what the next run
    // would load. A missing file gives -100, which matches no task a test expects.
    int SavedTask() {
        std::string text;
        if (!ReadFile(dir.file("gamedata.json"), text)) return -100;
        return json::parse(text)["tutorialtasknumber"].get<int>();
    }
    // StartWith sets no money, so the reward tests note the amount first and compare against that.
    float Money() { return Prefs::Pref::GetPrefsFloat(Prefs::Pref::PREF_MONEY_COUNT); }
};

TEST_F(TutorialTest, ANewGameStartsAtTaskZeroAndBuyingTheShelfMovesOnToOrdering) {
    Start();
    TutorialManager* t = Tut();
    ASSERT_NE(t, nullptr);
    // Tasks are numbered 0 to 4, and a stored 5 means that the tutorial is over, which is how
    // StartWith(5) is used below.
    ASSERT_EQ(t->TaskCount(), 5);
    EXPECT_EQ(t->currenttask, 0);
    EXPECT_EQ(SavedTask(), 0);
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/BuyShelf");
    EXPECT_TRUE(Shown("Tutorial/Markers/BuyShelf"));
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(Hint(), t->tasks[0].hint);
    Seconds(1);
    // The line leads from the player, on the pavement, to the first shelf spot.
    const auto& line = CollectableSpawner::instance->Path->positions;
    ASSERT_GE(line.size(), 2u);
    EXPECT_NEAR(line.back().x, -3.0f, 0.2f);
    EXPECT_NEAR(line.back().z, 14.2f, 0.2f);

    // With the second above, 5 seconds have gone by, so the first task's 4-second hint is over and
    // the hint checked below belongs to the next task.
    Seconds(4);
    Do(R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})");
    Do(R"({"tap": "BuyShelfButton"})");
    EXPECT_EQ(t->currenttask, 1);
    EXPECT_EQ(SavedTask(), 1);
    EXPECT_FALSE(Shown("Tutorial/Targets/BuyShelf"));
    EXPECT_FALSE(Shown("Tutorial/Markers/BuyShelf"));
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/OrderBox");
    EXPECT_TRUE(Shown("HUD/ScreenSavor/TutorialShopArrow"));
    EXPECT_EQ(Hint(), t->tasks[1].hint);
    // The new hint lasts 4 seconds: it is still up at 3.9 and gone at 4.1.
    Seconds(3.9f);
    EXPECT_TRUE(HintShown());
    Seconds(0.2f);
    EXPECT_FALSE(HintShown());
}

TEST_F(TutorialTest, PickingUpABoxLeadsToTheFirstShelfUnitAndEmptyingItLeadsToTheCounter) {
    StartWith(2);
    TutorialManager* t = Tut();
    // A shelf bought outside its task leaves the tutorial where it is.
    Do(R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})");
    Do(R"({"tap": "BuyShelfButton"})");
    EXPECT_EQ(t->currenttask, 2);
    ShelfManager* unit = GameManager::instance->shelfes.at(0).Get();
    Collectable* authored = t->tasks[3].pathTarget.Get();
    // The bought unit carries a Collectable of its own. If it were the authored one, the redirect
    // checked below would prove nothing.
    ASSERT_NE(unit->collectable.Get(), authored);
    Do(R"({"approach": "Store/BackRoom/DeliveryPoint/Box[1]", "distance": 1.4})");
    Do(R"({"tap": "InteractButton"})");
    EXPECT_EQ(t->currenttask, 3);
    // Moving on to task 3 replaced its pathTarget with the unit's own Collectable, so the line
    // leads to the shelf that was really bought and the authored target stays off.
    EXPECT_EQ(t->tasks[3].pathTarget.Get(), unit->collectable.Get());
    EXPECT_EQ(GuideTarget(), unit->collectable->gameObject().Path());
    EXPECT_FALSE(authored->gameObject().activeSelf());
    EXPECT_EQ(SavedTask(), 3);

    // Stock every product of the box.
    Seconds(0.6f);
    Do(R"({"approach": "GrossraySmall/Model/Section[1]", "distance": 1.3})");
    // Held down rather than tapped: stocking goes on while the button is pressed, and 2.4 seconds
    // have to be enough to empty the box.
    Do(R"({"press": "InteractButton"})");
    Seconds(2.4f);
    // Releases the button only if it is still held, so the press does not run on into the checks.
    if (auto* b = Obj("HUD/InteractButton")->GetComponent<Button>(); b->isPressed()) b->ActionRelease(true);
    PlayerInteract* p = engine->activeScene().FindComponent<PlayerInteract>();
    // The emptied box is still in the player's hands, so its count can be read from there.
    auto* box = p->pickedObject->GetComponent<InteractableObjects>();
    EXPECT_EQ(box->productCount, 0);
    EXPECT_EQ(t->currenttask, 4);
    EXPECT_FALSE(unit->collectable->gameObject().activeSelf());
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/ServeCustomer");
    EXPECT_EQ(Hint(), t->tasks[4].hint);
    EXPECT_EQ(SavedTask(), 4);
}

TEST_F(TutorialTest, AnOrderAdvancesOnlyDuringTheOrderingTask) {
    Start();
    // Has to cover two orders and the shelf between them.
    Do(R"({"setMoney": 2000})");
    Do(R"({"tap": "ShopButton"})");
    Do(R"({"buy": "Chips"})");
    // The order went through while task 0 was current, so neither the running number nor the saved
    // one may move. The same order at task 1 below does move them.
    EXPECT_EQ(Tut()->currenttask, 0);
    EXPECT_EQ(SavedTask(), 0);
    Do(R"({"tap": "HUD/PurchasePanel/CloseButton"})");
    Do(R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})");
    Do(R"({"tap": "BuyShelfButton"})");
    ASSERT_EQ(Tut()->currenttask, 1);
    Do(R"({"tap": "ShopButton"})");
    Do(R"({"buy": "Chips"})");
    EXPECT_EQ(Tut()->currenttask, 2);
    EXPECT_EQ(SavedTask(), 2);
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/PickUpBox");
    EXPECT_FALSE(Shown("HUD/ScreenSavor/TutorialShopArrow"));
    EXPECT_TRUE(Shown("Tutorial/Markers/PickUpBox"));
}

// Without a shelf unit the redirect keeps the authored target.
TEST_F(TutorialTest, APickUpWithoutAShelfUnitKeepsTheAuthoredTarget) {
    StartWith(2);
    // Noted before the pick-up, since that is the step at which a shelf unit's Collectable would
    // take its place.
    Collectable* authored = Tut()->tasks[3].pathTarget.Get();
    Do(R"({"approach": "Store/BackRoom/DeliveryPoint/Box[1]", "distance": 1.4})");
    Do(R"({"tap": "InteractButton"})");
    EXPECT_EQ(Tut()->currenttask, 3);
    EXPECT_EQ(Tut()->tasks[3].pathTarget.Get(), authored);
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/StockShelf");
}

TEST_F(TutorialTest, TheLastTaskClosesTheTutorialAndTheNextRunShowsNothing) {
    StartWith(4);
    AdService* ads = AdService::Of(*engine);
    ASSERT_NE(ads, nullptr);
    // Consent and zero spacing leave only the delay after the closing hint to hold the
    // interstitial back.
    ads->GiveConsent();
    ads->interstitialSpacing = 0;  // the first interstitial of the run
    Seconds(5);
    // Called directly in place of serving a customer. From task 4 it brings the number to 5, equal
    // to TaskCount, and that ends the tutorial.
    Tut()->NextTarget();
    EXPECT_EQ(Tut()->currenttask, 5);
    EXPECT_EQ(SavedTask(), 5);
    EXPECT_EQ(Hint(), TutorialManager::kClosingHint);
    EXPECT_TRUE(HintShown());
    EXPECT_FALSE(Shown("Tutorial/GuidePath"));
    EXPECT_FALSE(Shown("Tutorial/GuidePath/Line"));
    EXPECT_FALSE(Shown("Tutorial/Markers/ServeCustomer"));
    // The interstitial waits about 3 seconds after the tutorial closes: there is no card at 2.9
    // and there is one at 3.1.
    Seconds(2.9f);
    EXPECT_EQ(ads->card(), AdCard::None);
    Seconds(0.2f);
    EXPECT_EQ(ads->card(), AdCard::Interstitial);
    // Further calls find no task to end.
    LogCapture log;
    // The number must stop at 5 and not run past the end of the task list. The call leaves only a
    // warning.
    Tut()->NextTarget();
    EXPECT_EQ(Tut()->currenttask, 5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "nothing to advance"));

    // The next run, in the same folder, loads the 5 saved above.
    Start();
    EXPECT_EQ(Tut()->currenttask, 5);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(Shown("Tutorial/GuidePath"));
    for (const auto& task : Tut()->tasks) {
        // Reads each object's own switch, because a hidden parent would make Shown false even for
        // a target left on.
        EXPECT_FALSE(task.pathTarget->gameObject().activeSelf());
        EXPECT_FALSE(task.indicator->activeSelf());
    }
    // A shelf unit bought afterwards shows no guide line.
    Do(R"({"approach": "Store/ShelfSpots/ShelfSpot[0]", "distance": 1.5})");
    Do(R"({"tap": "BuyShelfButton"})");
    EXPECT_FALSE(Shown("Tutorial/GuidePath"));
    EXPECT_EQ(SavedTask(), 5);
}

TEST_F(TutorialTest, EachTaskResumesAtLoadWithItsTargetMarkerAndHint) {
    // In task order, so the index is the task number.
    const char* targets[] = {"BuyShelf", "OrderBox", "PickUpBox", "StockShelf", "ServeCustomer"};
    for (int task = 0; task < 5; ++task) {
        SCOPED_TRACE(task);
        StartWith(task);
        // Looked up inside the loop, because each pass starts a new run.
        TutorialManager* t = Tut();
        EXPECT_EQ(t->currenttask, task);
        EXPECT_EQ(GuideTarget(), std::string("Tutorial/Targets/") + targets[task]);
        EXPECT_TRUE(t->tasks[size_t(task)].indicator->activeInHierarchy());
        EXPECT_TRUE(HintShown());
        // Task 4 has a separate hint when it is resumed at load. Reached in play, as in the
        // stocking test above, it shows the one from its own entry.
        EXPECT_EQ(Hint(),
                  task == 4 ? std::string(TutorialManager::kResumeCounterHint) : t->tasks[size_t(task)].hint);
        // Only this task's target and marker are up.
        for (int other = 0; other < 5; ++other) {
            if (other == task) continue;
            EXPECT_FALSE(t->tasks[size_t(other)].pathTarget->gameObject().activeSelf()) << other;
        }
    }
}

TEST_F(TutorialTest, ANegativeStoredTaskLoadsAsTheFirst) {
    // Set up before the start, since the warning comes while the progress is loading.
    LogCapture log;
    StartWith(-3);
    EXPECT_EQ(Tut()->currenttask, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "tutorial task -3"));
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/BuyShelf");
    // The corrected number is also written back, so the file no longer holds -3.
    EXPECT_EQ(SavedTask(), 0);
}

TEST_F(TutorialTest, ATaskWithoutATargetOrMarkerStillShowsItsHint) {
    Start();
    TutorialManager* t = Tut();
    // Cleared while task 0 is still current, so that the next advance is the one that meets the
    // empty references.
    t->tasks[1].pathTarget = Ref<Collectable>();
    t->tasks[1].indicator = Ref<SceneObject>();
    LogCapture log;
    t->NextTarget();
    EXPECT_EQ(t->currenttask, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no guide target"));
    EXPECT_EQ(Hint(), t->tasks[1].hint);
    // The line keeps leading where it led.
    EXPECT_EQ(GuideTarget(), "Tutorial/Targets/BuyShelf");
}

// --- level rewards -------------------------------------------------------------

TEST_F(TutorialTest, ReachingLevelTwoPaysFiveHundredOnceAndCollectClosesThePanel) {
    // Task 5 keeps the tutorial out of the way, so the money and panels seen here come from the
    // level alone.
    StartWith(5);
    GameManager* gm = GameManager::instance;
    float before = Money();
    // Takes the shop from level 1 to level 2.
    gm->IncreaseShopPoints(100);
    ASSERT_EQ(gm->shopLevel, 2);
    Seconds(1);
    gm->IncreaseShopPoints(10);  // the display is asked for again while it is up
    Seconds(1);
    EXPECT_FLOAT_EQ(Money(), before + 500);
    EXPECT_TRUE(Shown("HUD/ShopLevelUp/CashReward"));
    EXPECT_FALSE(Shown("HUD/ShopLevelUp/LicenceReward"));
    EXPECT_EQ(Obj("HUD/ShopLevelUp/CashReward/Amount")->GetComponent<Text>()->text, "You Got $500");
    Do(R"({"tap": "HUD/ShopLevelUp/CollectButton"})");
    EXPECT_FALSE(Shown("HUD/ShopLevelUp"));
    // The panel above it is already hidden, so Shown would be false in any case. Its own switch
    // tells that Collect put the reward away too.
    EXPECT_FALSE(Obj("HUD/ShopLevelUp/CashReward")->activeSelf());
    EXPECT_FLOAT_EQ(Money(), before + 500);
}

// Levels reached while a reward is on screen come one by one after Collect, each on its
// own panel and paid once, the licence level with its panel and no money.
TEST_F(TutorialTest, LevelsReachedWhileARewardIsUpComeEachOnItsOwnPanelAfterCollect) {
    StartWith(5, 3, 0);  // the next levels: 4 (money), 5 (the licence), 6 (money)
    GameManager* gm = GameManager::instance;
    RwradManager* r = Obj("HUD/ShopLevelUp")->GetComponent<RwradManager>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->levelRewards.size(), 9u);
    // The table starts at level 2, so a level's entry is at level - 2: index 3 is level 5, and the
    // nine entries end at level 10.
    ASSERT_TRUE(r->levelRewards[3].lisenceUpgraded);
    float before = Money();
    // Each gain raises the shop by one level, from 3 to 4, 5 and 6. Nothing is collected in
    // between, so the last two wait behind the panel for level 4.
    for (float points : {300.0f, 400.0f, 500.0f}) {
        gm->IncreaseShopPoints(points);
        Seconds(0.5f);
    }
    ASSERT_EQ(gm->shopLevel, 6);
    struct Panel {
        int level;
        bool licence;
        // The running total paid by the time this panel is up, not the panel's own reward. The
        // licence adds nothing, so level 5 repeats the total of level 4.
        float paidSoFar;
    };
    const float r4 = float(r->levelRewards[2].rewardAmount), r6 = float(r->levelRewards[4].rewardAmount);
    const Panel panels[] = {{4, false, r4}, {5, true, r4}, {6, false, r4 + r6}};
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.level);
        EXPECT_EQ(r->ShownLevel(), p.level);
        EXPECT_TRUE(Shown("HUD/ShopLevelUp"));
        EXPECT_EQ(Shown("HUD/ShopLevelUp/LicenceReward"), p.licence);
        EXPECT_EQ(Shown("HUD/ShopLevelUp/CashReward"), !p.licence);
        if (!p.licence) {
            // The text gives the panel's own reward, so the earlier payment is taken off the
            // total: at level 6, r4 + r6 - r4 leaves r6.
            EXPECT_EQ(Obj("HUD/ShopLevelUp/CashReward/Amount")->GetComponent<Text>()->text,
                      "You Got $" + std::to_string(int(p.paidSoFar - (p.level == 6 ? r4 : 0))));
        }
        Seconds(1);
        // Rewards are paid as their panels come up and not when the levels are reached: with level
        // 6 already gained, only r4 has been paid while the level 4 panel is up. The second of
        // waiting would show a repeated payment.
        EXPECT_FLOAT_EQ(Money(), before + p.paidSoFar);
        // Brings up the next waiting level, and after the third closes the display.
        Do(R"({"tap": "HUD/ShopLevelUp/CollectButton"})");
    }
    EXPECT_FALSE(Shown("HUD/ShopLevelUp"));
    EXPECT_FLOAT_EQ(Money(), before + r4 + r6);
    // Points that bring no new level leave the display down.
    gm->IncreaseShopPoints(10);
    Seconds(0.5f);
    EXPECT_FALSE(Shown("HUD/ShopLevelUp"));
}

TEST_F(TutorialTest, ALevelBeyondTheTableGrantsNothing) {
    StartWith(5, 10, 0);
    GameManager* gm = GameManager::instance;
    float before = Money();
    LogCapture log;
    // Goes from level 10 to 11, whose index would be 9, one past the table's last. The panel still
    // opens, but with no cash part and no payment.
    gm->IncreaseShopPoints(1000);
    Seconds(0.5f);
    EXPECT_EQ(gm->shopLevel, 11);
    EXPECT_TRUE(Shown("HUD/ShopLevelUp"));
    EXPECT_FLOAT_EQ(Money(), before);
    EXPECT_FALSE(Shown("HUD/ShopLevelUp/CashReward"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no reward for shop level 11"));
}

// While the tutorial runs, the current task stays readable under the level panel after its
// 4-second hint has gone, follows each task, and goes with the tutorial.
TEST_F(TutorialTest, TheTaskLineKeepsTheCurrentTaskInView) {
    Start();
    TutorialManager* t = Tut();
    auto taskLine = [&] { return Obj("HUD/LeftColumn/TaskLine/Text")->GetComponent<Text>()->text; };
    EXPECT_TRUE(Shown("HUD/LeftColumn/TaskLine"));
    EXPECT_EQ(taskLine(), t->tasks[0].hint);
    // Past the hint's 4 seconds, so from here on only the task line shows the text.
    Seconds(4.5f);
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(Shown("HUD/LeftColumn/TaskLine"));
    EXPECT_EQ(taskLine(), t->tasks[0].hint);
    for (int task = 1; task < t->TaskCount(); ++task) {
        t->NextTarget();
        EXPECT_EQ(taskLine(), t->tasks[size_t(task)].hint) << task;
    }
    // The call after the last task ends the tutorial, and the run started below loads that ended
    // state.
    t->NextTarget();
    EXPECT_FALSE(Shown("HUD/LeftColumn/TaskLine"));
    Start();
    EXPECT_FALSE(Shown("HUD/LeftColumn/TaskLine"));
}

// A later start finds the store closed and says, once, that the sign board opens it,
// after the tutorial's own hint of the start; the very first run opens it and says nothing.
TEST_F(TutorialTest, ALaterStartSaysOnceThatTheBoardOpensTheStore) {
    // Counts how often the hint comes up, not how many frames it stays: off, on, on, off, on
    // counts 2. It checks after every single frame, so no short showing is missed.
    auto seen = [&](float seconds) {
        int shows = 0;
        bool was = false;
        for (int i = 0; i < int(seconds / 0.02f); ++i) {
            engine->Step(0.02f);
            bool now = HintShown() && Hint() == InteractableObjects::kBoardOpensHint;
            shows += now && !was;
            was = now;
        }
        return shows;
    };
    Start();
    EXPECT_EQ(seen(12), 0);
    // With task 5 there is no tutorial hint before the message. With task 2 that hint comes first,
    // and 20 seconds leave room for both.
    for (int task : {5, 2}) {
        SCOPED_TRACE(task);
        StartWith(task);
        EXPECT_EQ(seen(20), 1);
    }
    // Opened before the word comes: nothing to say.
    StartWith(5);
    // Opens the store directly, right after the start and before the message is due.
    Obj("Store/Board")->GetComponent<InteractableObjects>()->BoardInteract();
    EXPECT_EQ(seen(6), 0);
}

// The hint panel comes above every panel a player opens, and under the pause menu.
TEST_F(TutorialTest, HintsAreDrawnAbovePanelsButUnderThePauseMenu) {
    Start();
    UIManager::instance->ShowHintPanel(std::string("Your order is on its way"), true);
    const char* panels[] = {"HUD/PurchasePanel/Window", "HUD/PricePanel",  "HUD/ShopLevelUp",
                            "HUD/CashierChange",        "HUD/CashierCard", "HUD/ShelfBuyPanel",
                            "HUD/BoxInfoPanel",         "HUD/PausePanel",  "HUD/Options/Box"};
    // Window and Box are children of these two, and nothing under an inactive parent is drawn, so
    // the parents are switched on as well.
    Obj("HUD/PurchasePanel")->SetActive(true);
    Obj("HUD/Options")->SetActive(true);
    for (const char* p : panels) Obj(p)->SetActive(true);
    engine->Step(0.02f);
    const UIDrawList& list = UISystem::Of(*engine)->drawList();
    // The place of the object's first item in the draw list. Items further on are drawn later and
    // so lie on top. Only items of the object itself match, not those of its children, so a path
    // must name something that draws.
    auto first = [&](const char* path) {
        uint64_t id = Obj(path)->InstanceId();
        for (size_t i = 0; i < list.items.size(); ++i)
            if (list.items[i].objectId == id) return int(i);
        // Records the failure and lets the test go on, so the other panels are still compared.
        ADD_FAILURE() << path << " is not drawn";
        return -1;
    };
    // The dividing place: the two pause menu panels must come after it and the others before it.
    int hint = first("HUD/HintPanel");
    for (const char* p : panels) {
        bool pauseMenu = std::string(p) == "HUD/PausePanel" || std::string(p) == "HUD/Options/Box";
        if (pauseMenu)
            EXPECT_GT(first(p), hint) << p;
        else
            EXPECT_LT(first(p), hint) << p;
    }
}

// Saving that fails is said in a place of its own, which hints neither hide nor share,
// for as long as it fails; once a save goes through, the message goes.
TEST_F(TutorialTest, TheSaveProblemStaysInItsOwnPlaceUntilSavingWorks) {
    Start();
    SaveWriter& writer = engine->saveWriter();
    // A short pause between retries, so that a recovered save goes through within the waiting loop
    // at the end.
    writer.SetRetryPause(0.05);
    bool failing = true;
    // The hook reads `failing` by reference at each call, so clearing the flag later lets writes
    // succeed without a new hook. ENOSPC is the system's error for a full disk, which the message
    // checked below puts into words, and 0 lets the write go ahead.
    writer.SetFaultHook([&](const std::string&, const std::string&) { return failing ? ENOSPC : 0; });
    GameManager::instance->SaveGameData();
    // The result of a save is not there as soon as SaveGameData returns, so frames run until the
    // writer reports a problem, for at most 200 rounds.
    for (int i = 0; i < 200 && writer.CurrentStatus().message.empty(); ++i) Seconds(0.02f);
    // Gives the HUD a few frames to take up the writer's status.
    Seconds(0.1f);
    ASSERT_TRUE(Shown("HUD/SaveProblem"));
    EXPECT_EQ(Obj("HUD/SaveProblem/Text")->GetComponent<Text>()->text, "Progress cannot be saved: disk full");
    UIManager::instance->ShowHintPanel(std::string("This shelf is full"), true);
    UIManager::instance->ShowHintPanel(std::string("Your order is on its way"), 4.0f);
    // Outlasts the 4-second hint, so the message is checked after hints have both come and gone.
    Seconds(6);
    EXPECT_TRUE(Shown("HUD/SaveProblem"));
    // Brings the rectangles up to date before they are compared.
    UISystem::Of(*engine)->Layout();
    Vec4 a = Obj("HUD/SaveProblem")->GetComponent<RectTransform>()->screenRect;
    Vec4 b = Obj("HUD/HintPanel")->GetComponent<RectTransform>()->screenRect;
    // x and y are a corner, z and w the width and height. The two are apart if one starts at or
    // beyond the other's end on either axis: with a.y 0, a.w 40 and b.y 50, the second test holds.
    EXPECT_TRUE(a.y >= b.y + b.w || b.y >= a.y + a.w || a.x >= b.x + b.z || b.x >= a.x + a.z);
    failing = false;
    GameManager::instance->SaveGameData();
    // Waits for the writer's message to clear, again with a limit, so a save that never recovers
    // fails the last check instead of hanging the test.
    for (int i = 0; i < 300 && !writer.CurrentStatus().message.empty(); ++i) Seconds(0.02f);
    Seconds(0.1f);
    EXPECT_FALSE(Shown("HUD/SaveProblem"));
}
